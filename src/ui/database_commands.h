#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QWidget;

namespace qvl {

class DatabaseStore;

// The window's commands that write, back up, create, open or replace the
// database, as the File menu and its keys, the toolbar, the Home page and a
// file dropped on the window give them. Each first commits the field being
// edited in the window as leaving it does, so that what is written or asked
// about holds it; a typo in the field stops the command with the field shown.
// The store then asks about unsaved changes before the database is replaced,
// and reports the outcome. A command of the shell that reaches one of these
// store operations goes through here, never to the store directly. Main
// thread only; a value made where it is needed.
class DatabaseCommands {
public:
    // `window`: any widget of the window whose field is committed (its
    // top-level window is used); null for the active window.
    DatabaseCommands(DatabaseStore& store, QWidget* window);

    // To the open file, or through Save As when the database has none.
    void save() const;
    void saveAs() const;
    void backUpNow() const;
    void backUpTo() const;
    void restoreFromBackup() const;
    void newDatabase() const;
    // The open panel.
    void openWithPanel() const;
    // A database (a recent one, a file handed over); an importable file
    // becomes the Import page's.
    void open(const QString& path) const;

    // The one commit point: commits the field being edited, as leaving it
    // does, then runs `command`. False, without running it, when the field
    // held a typo (told, and the field has the focus back).
    bool run(const std::function<void()>& command) const;
    // The same for a command that does not need the store.
    static bool run(QWidget* window, const std::function<void()>& command);

private:
    DatabaseStore& m_store;
    QPointer<QWidget> m_window;
};

// Every command of the window (a menu item and its key, a toolbar button, a
// key of the window itself) is connected to what it does here, and only
// here: `command` runs through the one commit point when `action` is
// triggered, so no command reads, writes, sends or replaces the database, or
// moves away from the page, while the field being edited still holds what
// was typed; a typo stops it. `window`: see DatabaseCommands. The action is
// marked as connected so (isWindowCommand), which lets a walk over the
// window's actions find one connected past it.
void connectWindowCommand(QAction* action, QWidget* window, std::function<void()> command);
bool isWindowCommand(const QAction* action);

} // namespace qvl
