#pragma once

// The field edit of one stored record, as the editors make it: an undoable
// step under the editor's name ("Edit Workout"), a run of typing in one field
// of the record one step. Main thread only.

#include "model/team_database.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"

#include <QString>
#include <QUuid>

namespace qvl {

// Applies `change` to the record `find` gives (a pointer into the database it
// is passed, const or not; null when the record is gone). Nothing is written
// when the record is gone or `change` leaves it as it was, so that a refresh
// or a repeated value never makes an undo step nor throws away the redo
// history. False only when the store refused the edit.
template <typename Find, typename Change>
bool editStoredRecord(StoreFace& store, const QString& actionName, const QUuid& id, Find find, Change change)
{
    const auto* stored = find(store.db());
    if (!stored)
        return true;
    auto edited = *stored;
    change(edited);
    if (edited == *stored)
        return true;
    const QString run = typingRunOf(id, *stored, edited);
    return store.mutate(
        actionName,
        [&](TeamDatabase& db) {
            if (auto* writable = find(db))
                change(*writable);
        },
        run);
}

} // namespace qvl
