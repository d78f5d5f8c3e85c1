/*
 * Keeps undo and redo as two lists of whole database snapshots, newest last, each paired with an
 * action name. Recording an edit stores the state before it and empties the redo list; a step
 * takes the newest snapshot off one list and puts the current state on the other. Entries that
 * recording pushes out go back to the caller. A change that undo must not take back is written
 * into the stored snapshots instead.
 */
#include "store/history/edit_history.h"

#include "model/preferences.h"
#include "platform/error.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <utility>

namespace qvl {

std::optional<QString> EditHistory::undoActionName() const
{
    if (m_undo.isEmpty())
        return std::nullopt;
    return m_undo.last().actionName;
}

std::optional<QString> EditHistory::redoActionName() const
{
    if (m_redo.isEmpty())
        return std::nullopt;
    return m_redo.last().actionName;
}

int EditHistory::depthFor(const TeamDatabase& database)
{
    // The limit itself still gets the larger depth: 40000 entries and results together give 60
    // steps, 40001 give 20.
    return database.entries.size() + database.results.size() > 40000 ? 20 : 60;
}

bool EditHistory::continuesRun(const QString& actionName, const QString& typingRun) const
{
    return !typingRun.isEmpty() && typingRun == m_typingRun && !m_undo.isEmpty() && m_redo.isEmpty()
        && m_undo.last().actionName == actionName;
}

QList<UndoEntry> EditHistory::record(const QString& actionName, const TeamDatabase& before, const QString& typingRun)
{
    QList<UndoEntry> dropped;
    // A continued run stores nothing, because the snapshot from its first edit already holds the
    // state to return to. Three edits with the same name and run leave one entry, and one undo
    // takes back all three.
    if (!continuesRun(actionName, typingRun)) {
        m_undo.append(UndoEntry{actionName, before});
        // The depth is taken from the database as it was before the edit.
        const int depth = depthFor(before);
        if (m_undo.size() > depth) {
            // More than one entry can go at once: with 60 stored and a depth now of 20, the append
            // makes 61 and the oldest 41 are dropped.
            const qsizetype excess = m_undo.size() - depth;
            dropped = m_undo.first(excess);
            m_undo.remove(0, excess);
        }
        dropped.append(std::exchange(m_redo, {}));
    }
    // Set even when empty, so that an edit without a run ends the one before it.
    m_typingRun = typingRun;
    return dropped;
}

std::optional<UndoEntry> EditHistory::step(bool forward, const TeamDatabase& current)
{
    QList<UndoEntry>& from = forward ? m_redo : m_undo;
    QList<UndoEntry>& to = forward ? m_undo : m_redo;
    if (from.isEmpty())
        return std::nullopt;
    UndoEntry entry = from.takeLast();
    to.append(UndoEntry{entry.actionName, current});
    // Without this, an undo followed by a redo would let the next keystroke join the old run and
    // leave no step of its own.
    m_typingRun.clear();
    return entry;
}

void EditHistory::carry(const TeamDatabase& before, const TeamDatabase& after)
{
    // Every step was taken from a database without this change; stepping to
    // one of them would silently throw it away.
    const bool name = before.name != after.name;
    const bool log = before.importLog != after.importLog;
    bool wholePreferences = false;
    QJsonObject setPreferences;
    QStringList clearedPreferences;
    if (!(before.preferences == after.preferences)) {
        try {
            const QJsonObject was = before.preferences.toJson().toObject();
            const QJsonObject is = after.preferences.toJson().toObject();
            for (auto it = is.constBegin(); it != is.constEnd(); ++it) {
                // A key missing from `was` yields an undefined value, which differs from any
                // stored one, so added keys are caught too.
                if (was.value(it.key()) != it.value())
                    setPreferences.insert(it.key(), it.value());
            }
            for (auto it = was.constBegin(); it != was.constEnd(); ++it) {
                if (!is.contains(it.key()))
                    clearedPreferences.append(it.key());
            }
            // Settings the JSON form cannot give back as they are go whole.
            wholePreferences = !(Preferences::fromJson(is) == after.preferences);
        } catch (const Error&) {
            wholePreferences = true;
        }
    }
    if (!name && !log && !wholePreferences && setPreferences.isEmpty() && clearedPreferences.isEmpty())
        return;
    changeEveryStep([&](TeamDatabase& step) {
        if (name)
            step.name = after.name;
        if (log)
            step.importLog = after.importLog;
        if (wholePreferences) {
            step.preferences = after.preferences;
        } else if (!setPreferences.isEmpty() || !clearedPreferences.isEmpty()) {
            try {
                // Only the changed keys are laid over the step's own settings, so its other
                // differences can still be undone.
                QJsonObject settings = step.preferences.toJson().toObject();
                for (auto it = setPreferences.constBegin(); it != setPreferences.constEnd(); ++it)
                    settings.insert(it.key(), it.value());
                for (const QString& key : std::as_const(clearedPreferences))
                    settings.remove(key);
                step.preferences = Preferences::fromJson(settings);
            } catch (const Error&) {
                step.preferences = after.preferences;
            }
        }
    });
}

void EditHistory::replace(QList<UndoEntry> undo, QList<UndoEntry> redo)
{
    m_typingRun.clear();
    m_undo = std::move(undo);
    m_redo = std::move(redo);
}

EditHistory::Steps EditHistory::takeAll()
{
    m_typingRun.clear();
    return Steps{std::exchange(m_undo, {}), std::exchange(m_redo, {})};
}

} // namespace qvl
