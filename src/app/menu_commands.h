#pragma once

#include "app/sidebar_sections.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;

namespace qvl {

class DatabaseCommands;
class MainWindow;
class QuorvelApp;

// The main window's menu bar: File, Edit, View, Go, Tools, Window and Help,
// each opened with Alt and its underlined first letter; F10 opens the bar at
// File. Each item calls one operation of the application's store,
// navigation state or interface scale, once the field being edited is
// committed (a typo in it stops the item); the items hold no state. Every item
// is enabled except Undo and Redo with nothing to undo or redo, Open Recent
// with no recent databases, and the three roster merge items, which follow
// the merge actions the page on show publishes (RosterMergeActionsKey). The
// Undo and Redo titles name the next edit to be undone or redone, and Open
// Recent lists the recent databases, both brought up to date whenever they
// may have changed. Shortcuts are Ctrl where the Command key was; the
// program's own menus add no item that the desktop reserves.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    // Fills the window's menu bar; the window owns the menus.
    MenuCommands(QuorvelApp& app, MainWindow& window);

    QMenu* fileMenu() const { return m_file; }
    QMenu* openRecentMenu() const { return m_openRecent; }
    QMenu* editMenu() const { return m_edit; }
    QMenu* viewMenu() const { return m_view; }
    QMenu* goMenu() const { return m_go; }
    // Names the sync page's item for the backend in use.
    void refreshSyncPageTitle();
    QMenu* toolsMenu() const { return m_tools; }
    QMenu* windowMenu() const { return m_window; }
    QMenu* helpMenu() const { return m_help; }

    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    QAction* mergeAthletesAction() const { return m_mergeAthletes; }
    QAction* findDuplicatesAction() const { return m_findDuplicates; }
    QAction* mergeTeamsAction() const { return m_mergeTeams; }
    // F10: opens the menu bar.
    QAction* menuBarAction() const { return m_menuBarKey; }

    // Re-reads the undo and redo names, the recent databases and the roster
    // merge actions.
    void refresh();
    void refreshUndoTitles();
    void refreshOpenRecent();
    void refreshRosterMerge();

    // The "Save" item: to the open file, or through Save As when there is
    // none.
    void save();
    // "Actual Size": the page content back to 100 %, with the zoom
    // indicator.
    void actualSize();

protected:
    // Ctrl+Z and the redo keys in a text field of the main window undo and
    // redo the store's steps, as the items do, not the field's own typing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFile();
    void buildEdit();
    void buildView();
    void buildGo();
    void buildTools();
    void buildWindow();
    void buildHelp();
    QAction* addPage(QMenu* menu, const QString& title, SidebarItem page);
    // The one way an item is added: `command` runs through the commit point
    // of the field being edited (connectWindowCommand), so an item cannot
    // run past a value still in its field. Only the pasteboard items, which
    // act on that field itself, are added otherwise.
    QAction* addCommand(QMenu* menu, const QString& text, std::function<void()> command);
    // The window's database commands, the only road of the items to the
    // store's file operations.
    DatabaseCommands databaseCommands() const;
    QAction* addDatabaseCommand(QMenu* menu, const char* key, void (DatabaseCommands::*command)() const);
    void showAbout();

    QuorvelApp& m_app;
    QPointer<MainWindow> m_mainWindow;
    QMenu* m_file = nullptr;
    QMenu* m_openRecent = nullptr;
    QMenu* m_edit = nullptr;
    QMenu* m_view = nullptr;
    QMenu* m_go = nullptr;
    QMenu* m_tools = nullptr;
    QMenu* m_window = nullptr;
    QMenu* m_help = nullptr;
    QAction* m_syncPage = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_mergeAthletes = nullptr;
    QAction* m_findDuplicates = nullptr;
    QAction* m_mergeTeams = nullptr;
    QAction* m_menuBarKey = nullptr;
};

} // namespace qvl
