#pragma once

// The undo and redo history of the open database: whole database snapshots
// under the edit's name, and the run of typing the newest step holds.
//
// A snapshot shares the root lists of the database it was taken from until
// one of them is changed, so a step costs little more than what its edit
// touched. The history never touches the open database itself: the store
// hands it the database as it was and puts back what a step gives.
// Main thread only.

#include "model/team_database.h"
#include "store/history/undo_entry.h"

#include <QList>
#include <QString>

#include <optional>

namespace qvl {

class EditHistory {
public:
    const QList<UndoEntry>& undoStack() const { return m_undo; }
    const QList<UndoEntry>& redoStack() const { return m_redo; }
    std::optional<QString> undoActionName() const;
    std::optional<QString> redoActionName() const;

    // How many undo steps are kept for a database: 60; 20 once its entries
    // and results together exceed 40,000.
    static int depthFor(const TeamDatabase& database);

    // Whether an edit under `actionName` in the run of typing `typingRun`
    // goes on with the newest step instead of making one: the same name and
    // the same non-empty run, with nothing to redo.
    bool continuesRun(const QString& actionName, const QString& typingRun) const;
    // Records the edit about to replace `before`: a new step holding
    // `before`, unless the edit continues the run of typing (the newest step
    // then still holds the database as it was before the run began). The
    // history is trimmed to the depth of `before`, and a new step ends what
    // could be redone. Returns the steps no longer reachable, for the caller
    // to release where it costs nothing.
    [[nodiscard]] QList<UndoEntry> record(const QString& actionName, const TeamDatabase& before,
                                          const QString& typingRun);
    // The next keystroke, in the same field or not, starts a step of its own.
    void endTypingRun() { m_typingRun.clear(); }

    // Undo (`forward` false) or redo: the newest step of one stack, whose
    // database the caller puts in place, while `current` goes onto the other
    // stack under the same name (without trimming). The run of typing ends.
    // None when there is nothing to step to.
    std::optional<UndoEntry> step(bool forward, const TeamDatabase& current);

    // A change made without undo (the name, the settings, the import log)
    // from `before` to `after` is made in every step too, so that no undo or
    // redo takes it back. Only the settings that changed are carried: a
    // step's own setting stays the step's. The steps' records are never
    // touched.
    void carry(const TeamDatabase& before, const TeamDatabase& after);

    // Applies `change` to the database of every step, undo and redo.
    template <typename Change>
    void changeEveryStep(Change change)
    {
        for (UndoEntry& entry : m_undo)
            change(entry.database);
        for (UndoEntry& entry : m_redo)
            change(entry.database);
    }

    // Replaces the whole history; the run of typing ends.
    void replace(QList<UndoEntry> undo, QList<UndoEntry> redo);
    // Empties the history and hands its steps over.
    struct Steps {
        QList<UndoEntry> undo;
        QList<UndoEntry> redo;
    };
    [[nodiscard]] Steps takeAll();

private:
    QList<UndoEntry> m_undo;
    QList<UndoEntry> m_redo;
    // The run of typing the newest undo step holds; empty when the next
    // keystroke starts a step of its own.
    QString m_typingRun;
};

} // namespace qvl
