#pragma once

// The run of typing an edit belongs to (see `DatabaseStore::mutate`): the
// record's ID and where its JSON changes. Keystrokes in one field of one
// record give the same run, so that they make one undo step; an edit of
// another field or another record gives another run.

#include <QJsonValue>
#include <QString>
#include <QUuid>

namespace qvl {

// `scope` (the record's ID, or a name for a single value of the database),
// then the paths of the values that differ between the two JSON forms. Empty
// when nothing differs: such an edit continues no run.
QString typingRun(const QString& scope, const QJsonValue& before, const QJsonValue& after);
QString typingRun(const QUuid& recordID, const QJsonValue& before, const QJsonValue& after);

// The same for two forms of one record. Empty when a value cannot be written
// as JSON (the edit then makes a step of its own).
template <typename Record>
QString typingRunOf(const QUuid& recordID, const Record& before, const Record& after)
{
    try {
        return typingRun(recordID, before.toJson(), after.toJson());
    } catch (...) {
        return QString();
    }
}

} // namespace qvl
