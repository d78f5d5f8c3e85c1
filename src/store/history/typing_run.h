#pragma once

// The run of typing an edit belongs to (see `DatabaseStore::mutate`): the
// record's ID and where its JSON changes. Keystrokes in one field of one
// record give the same run, so that they make one undo step; an edit of
// another field or another record gives another run.

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

namespace qvl {

// `scope` (the record's ID, or a name for a single value of the database),
// then the paths of the values that differ between the two JSON forms. Empty
// when nothing differs: such an edit continues no run.
QString typingRun(const QString& scope, const QJsonValue& before, const QJsonValue& after);
QString typingRun(const QUuid& recordID, const QJsonValue& before, const QJsonValue& after);

// Appends to `out` the paths, under `path`, of the values that differ
// between the two JSON forms (what `typingRun` lists).
void appendTypingChanges(const QString& path, const QJsonValue& before, const QJsonValue& after, QStringList& out);
// `scope:` and the paths; empty for none.
QString typingRunText(const QString& scope, const QStringList& changed);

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

// The same for a record with one long list (a standard set's rows, a
// meet's events), named `key` in its JSON: the record without the list is
// compared as JSON, and the list item by item, only the items that differ
// written out. A keystroke then costs what it changed, not the whole record
// written twice. Paths name the same values as `typingRunOf`'s.
template <typename Record, typename List>
QString typingRunOfWithList(const QUuid& recordID, const Record& before, const Record& after, List Record::*list,
                            const QString& key)
{
    try {
        const List& a = before.*list;
        const List& b = after.*list;
        QStringList changed;
        {
            Record shellBefore = before;
            Record shellAfter = after;
            (shellBefore.*list).clear();
            (shellAfter.*list).clear();
            appendTypingChanges(QString(), shellBefore.toJson(), shellAfter.toJson(), changed);
        }
        // A list that grows or shrinks changes as a whole, as in the JSON.
        if (a.size() != b.size()) {
            changed.append(QLatin1Char('/') + key);
        } else {
            const QString prefix = QLatin1Char('/') + key + QLatin1Char('/');
            // One element in both (a shared list's node both still hold) is
            // equal without a look at its fields.
            for (size_t i = 0; i < size_t(a.size()); ++i)
                if (&a[i] != &b[i] && !(a[i] == b[i]))
                    appendTypingChanges(prefix + QString::number(i), a[i].toJson(), b[i].toJson(), changed);
        }
        return typingRunText(recordID.toString(QUuid::WithoutBraces), changed);
    } catch (...) {
        return QString();
    }
}

} // namespace qvl
