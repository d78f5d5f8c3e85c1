#pragma once

// What the record set and time-standard set editors share: the edited set
// looked up in the open database by ID on every call (so undo, redo and
// other pages' changes show at once), written back as undoable steps, and the shown rows of one gender in age, then event order.

#include "model/standard_events.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <utility>
#include <vector>

namespace qvl {

// `Sets` is the database's list the set lives in.
template <typename Set, QList<Set> TeamDatabase::*Sets>
class StoredSet {
public:
    // `standBy` is what `get` gives once the set is gone; it is never stored.
    StoredSet(StoreFace& store, const QUuid& id, QString editName, Set standBy = {})
        : m_store(store), m_id(id), m_editName(std::move(editName)), m_standBy(std::move(standBy))
    {
    }

    const QUuid& id() const { return m_id; }
    const Set* find() const { return findIn(m_store.db(), m_id); }
    const Set& get() const
    {
        const Set* stored = find();
        return stored ? *stored : m_standBy;
    }

    // Replaces the stored set as one undo step named `editName` ("Edit Record
    // Set"), a run of typing in one field one step; nothing when it is gone or
    // unchanged. A refused write is reported by the store.
    void write(const Set& set) const
    {
        const Set* stored = find();
        if (!stored || *stored == set)
            return;
        (void)m_store.mutate(
            m_editName,
            [&](TeamDatabase& db) {
                if (Set* writable = findIn(db, m_id))
                    *writable = set;
            },
            // A set may hold thousands of rows: only the rows that differ
            // are compared as JSON.
            typingRunOfWithList(m_id, *stored, set, &Set::rows, QStringLiteral("rows")));
    }

    // The position of the row `rowID` in the stored set's rows, -1 when it
    // holds none. `hint` is where the caller last saw it: a set may hold
    // thousands of rows, and a row is looked for only when it moved.
    qsizetype rowPosition(const QUuid& rowID, qsizetype hint = -1) const
    {
        const Set* stored = find();
        if (!stored)
            return -1;
        const auto& rows = stored->rows;
        const qsizetype count = qsizetype(rows.size());
        if (hint >= 0 && hint < count && rows[hint].id == rowID)
            return hint;
        for (qsizetype i = 0; i < count; ++i)
            if (rows[i].id == rowID)
                return i;
        return -1;
    }

    // Replaces the row at `position` (a row of the same ID) as one undo step
    // named as `write`'s, a run of typing in one field one step; nothing when
    // the set or the row is gone or the row is unchanged. Only the row is
    // compared and written: a keystroke in one cell costs the row, not the
    // set. `field` names the field typed in, under the row ("faster/0/3");
    // without it the run is the row's values that differ.
    template <typename Row>
    void writeRow(qsizetype position, Row row, const QString& field = {}) const
    {
        const Set* stored = find();
        if (!stored || position < 0 || position >= qsizetype(stored->rows.size()))
            return;
        const Row& before = stored->rows[position];
        if (before.id != row.id || before == row)
            return;
        const QString rowPath = QStringLiteral("/rows/") + QString::number(position);
        const QString scope = m_id.toString(QUuid::WithoutBraces);
        QString run;
        if (!field.isEmpty()) {
            run = typingRunText(scope, {rowPath + QLatin1Char('/') + field});
        } else {
            try {
                QStringList changed;
                appendTypingChanges(rowPath, before.toJson(), row.toJson(), changed);
                run = typingRunText(scope, changed);
            } catch (...) {
                // A value JSON cannot hold: the edit makes a step of its own.
            }
        }
        (void)m_store.mutate(
            m_editName,
            [&](TeamDatabase& db) {
                Set* writable = findIn(db, m_id);
                if (writable && position < qsizetype(writable->rows.size())
                    && std::as_const(writable->rows)[position].id == row.id)
                    replaceRow(writable->rows, position, std::move(row));
            },
            run);
    }

    // `change` applied to a copy of the set, written back as above; nothing
    // when the set is gone.
    template <typename F>
    void update(F change) const
    {
        Set edited = get();
        change(edited);
        write(edited);
    }

    // `change` applied to the stored set as one undo step named `actionName`;
    // false when the store refused the edit.
    template <typename F>
    [[nodiscard]] bool edit(const QString& actionName, F change) const
    {
        return m_store.mutate(actionName, [&](TeamDatabase& db) {
            if (Set* stored = findIn(db, m_id))
                change(*stored);
        });
    }

private:
    // A shared list's row is replaced without first copying the one it
    // replaces.
    template <typename Row>
    static void replaceRow(SharedList<Row>& rows, qsizetype position, Row row)
    {
        rows.replace(position, std::move(row));
    }
    template <typename Row>
    static void replaceRow(std::vector<Row>& rows, qsizetype position, Row row)
    {
        rows[size_t(position)] = std::move(row);
    }

    template <typename Database>
    static auto findIn(Database& db, const QUuid& id) -> decltype(&(db.*Sets)[0])
    {
        for (auto& set : db.*Sets)
            if (set.id == id)
                return &set;
        return nullptr;
    }

    StoreFace& m_store;
    QUuid m_id;
    QString m_editName;
    Set m_standBy;
};

// The positions in `all` of the rows of `gender`, by lower age, then event
// order; equal rows keep their stored order.
template <typename Rows>
std::vector<qsizetype> rowPositionsByAgeThenEvent(const Rows& all, Gender gender)
{
    std::vector<qsizetype> positions;
    const qsizetype count = qsizetype(all.size());
    for (qsizetype i = 0; i < count; ++i)
        if (all[i].gender == gender)
            positions.push_back(i);
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype i, qsizetype j) {
        const auto& a = all[i];
        const auto& b = all[j];
        if (a.lowAge != b.lowAge)
            return a.lowAge < b.lowAge;
        return eventOrderKey(a.stroke, a.distance, a.isRelay) < eventOrderKey(b.stroke, b.distance, b.isRelay);
    });
    return positions;
}

// The same rows themselves.
template <typename Rows, typename Row = typename Rows::value_type>
std::vector<const Row*> rowsByAgeThenEvent(const Rows& all, Gender gender)
{
    std::vector<const Row*> rows;
    for (const qsizetype i : rowPositionsByAgeThenEvent(all, gender))
        rows.push_back(&all[i]);
    return rows;
}

// Appends an open (0-109) row of `gender` for `event`.
template <typename Rows>
void appendOpenEventRow(Rows& rows, Gender gender, const EventKey& event)
{
    typename Rows::value_type row;
    row.gender = gender;
    row.stroke = event.stroke;
    row.distance = event.distance;
    row.isRelay = event.isRelay;
    row.lowAge = 0;
    row.highAge = 109;
    rows.push_back(std::move(row));
}

} // namespace qvl
