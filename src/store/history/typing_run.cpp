/*
 * Walks two JSON forms of a record side by side and turns the places where they differ into one
 * text, so that edits of the same fields give equal texts. The recursive walk gathers the paths,
 * `typingRunText` joins them behind the scope, and the `typingRun` overloads do both. Equal forms
 * give an empty text.
 */
#include "store/history/typing_run.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace qvl {

namespace typing_run {
namespace {

void collectChanges(const QString& path, const QJsonValue& before, const QJsonValue& after, QStringList& out)
{
    if (before == after)
        return;
    if (before.isObject() && after.isObject()) {
        const QJsonObject a = before.toObject();
        const QJsonObject b = after.toObject();
        // Keys found only in `after` are added, and a key missing on one side reads as undefined
        // there, so adding or removing a key counts as a change.
        QStringList keys = a.keys();
        for (const QString& key : b.keys()) {
            if (!a.contains(key))
                keys.append(key);
        }
        for (const QString& key : keys)
            collectChanges(path + QLatin1Char('/') + key, a.value(key), b.value(key), out);
        return;
    }
    // A list that keeps its length is followed into its items (a goal's
    // time, an event's name); one that grows or shrinks changes as a whole.
    if (before.isArray() && after.isArray() && before.toArray().size() == after.toArray().size()) {
        const QJsonArray a = before.toArray();
        const QJsonArray b = after.toArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            collectChanges(path + QLatin1Char('/') + QString::number(i), a.at(i), b.at(i), out);
        return;
    }
    // Reached for plain values and for two values of different kinds. With scope `X`, a name
    // changed from `Al` to `Ali` ends as `X:/name`.
    out.append(path);
}

} // namespace
} // namespace typing_run

void appendTypingChanges(const QString& path, const QJsonValue& before, const QJsonValue& after, QStringList& out)
{
    typing_run::collectChanges(path, before, after, out);
}

QString typingRunText(const QString& scope, const QStringList& changed)
{
    if (changed.isEmpty())
        return QString();
    return scope + QLatin1Char(':') + changed.join(QLatin1Char(','));
}

QString typingRun(const QString& scope, const QJsonValue& before, const QJsonValue& after)
{
    QStringList changed;
    typing_run::collectChanges(QString(), before, after, changed);
    return typingRunText(scope, changed);
}

QString typingRun(const QUuid& recordID, const QJsonValue& before, const QJsonValue& after)
{
    return typingRun(recordID.toString(QUuid::WithoutBraces), before, after);
}

} // namespace qvl
