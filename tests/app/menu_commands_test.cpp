/*
 * Drives the menu bar and the toolbar's page buttons of a launched app and compares what follows
 * in the store, the navigation state, the window and the presenter. A test calls `menus`, which
 * launches the app if none is running, then looks items up by a path such as "Go/Meets/Scoring"
 * and triggers them. The lookup goes through `app`, so a launch has to come first. It walks the
 * live menus on every call, so paths follow texts that change while the app runs.
 */
#include "app_fixture.h"
#include "store/document/document_files.h"

#include "app/main_toolbar.h"
#include "app/main_window.h"
#include "app/menu_commands.h"
#include "app/navigation_state.h"
#include "app/sidebar_column.h"
#include "ui/roster_merge_actions.h"

#include <QAction>
#include <QTest>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QClipboard>
#include <QLineEdit>
#include <QTableWidget>

namespace qvl {
namespace {

using S = SidebarItem;

// A menu bar title without its mnemonic mark.
QString barTitle(const QAction* top)
{
    // Only a leading mark is dropped, which is enough for titles such as "&File". Item texts are
    // not treated this way, so a path writes a shown ampersand doubled, as in "Go/Training/Pool &&
    // Groups".
    QString text = top->text();
    if (text.startsWith(QLatin1Char('&')))
        text.remove(0, 1);
    return text;
}

// The items of a menu and its submenus, as "Menu/Submenu/Item" → action.
void collect(QMenu* menu, const QString& prefix, std::vector<std::pair<QString, QAction*>>& out)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString path = prefix + QLatin1Char('/') + action->text();
        // An item that opens a submenu is not listed itself, only the items below it, and an empty
        // submenu adds nothing. Open Recent therefore has to be checked through its own menu
        // action.
        if (action->menu())
            collect(action->menu(), path, out);
        else
            out.emplace_back(path, action);
    }
}

class MenuCommandsTest : public test::AppFixture {
protected:
    MenuCommands& menus()
    {
        // Launches only when no app is running, so a test may call this as often as it likes. A
        // test that needs launch arguments calls `launch` itself first and gets the menus of that
        // app here.
        QuorvelApp& a = app ? *app : launch();
        return *a.menus();
    }

    // Gathered anew on each call, because items are renamed, added and removed while the app runs;
    // a list kept across an undo or a settings change could hold old paths.
    std::vector<std::pair<QString, QAction*>> allItems()
    {
        std::vector<std::pair<QString, QAction*>> out;
        for (QAction* top : app->mainWindow()->menuBar()->actions())
            collect(top->menu(), barTitle(top), out);
        return out;
    }

    QAction* item(const QString& path)
    {
        // The whole path has to match exactly, ellipsis and doubled ampersands included. A miss
        // records a failure and returns null but does not end the test.
        for (const auto& [p, action] : allItems()) {
            if (p == path)
                return action;
        }
        ADD_FAILURE() << "no item " << path.toStdString();
        return nullptr;
    }
};

// Compares the raw texts, marks included, so that one list covers the order, the spelling and the
// Alt letters.
TEST_F(MenuCommandsTest, TheMenuBarHoldsItsMenusInOrder)
{
    // Called for its effect alone: it launches the app that `app` points to from here on.
    menus();
    QStringList titles;
    for (QAction* top : app->mainWindow()->menuBar()->actions())
        titles.append(top->text());
    // Each opens with Alt and its first letter, and no two share one.
    EXPECT_EQ(
        titles,
        (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"), QStringLiteral("&Go"),
                     QStringLiteral("&Tools"), QStringLiteral("&Window"), QStringLiteral("&Help")}));
    // The sidebar's own show/hide command is the View menu's first item.
    EXPECT_EQ(menus().viewMenu()->actions().value(0), app->mainWindow()->toggleSidebarAction());
}

// Works in two directions: first every key of every item is gathered to find one used twice, then
// each listed path has to carry its expected key.
TEST_F(MenuCommandsTest, ShortcutsOfTheItems)
{
    menus();
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    const auto ctrlShift = [](Qt::Key key) { return QKeySequence(Qt::CTRL | Qt::SHIFT | key); };
    const std::pair<const char*, QKeySequence> expected[] = {
        {"File/New Database", ctrl(Qt::Key_N)},
        {"File/Open\u2026", ctrl(Qt::Key_O)},
        {"File/Save", ctrl(Qt::Key_S)},
        {"File/Save As\u2026", ctrlShift(Qt::Key_S)},
        {"File/Back Up Now", ctrlShift(Qt::Key_B)},
        {"File/Quit", ctrl(Qt::Key_Q)},
        {"Edit/Undo", ctrl(Qt::Key_Z)},
        {"Edit/Redo", ctrlShift(Qt::Key_Z)},
        {"Edit/Settings\u2026", ctrl(Qt::Key_Comma)},
        {"View/Zoom In", ctrl(Qt::Key_Plus)},
        {"View/Zoom Out", ctrl(Qt::Key_Minus)},
        {"View/Actual Size", ctrl(Qt::Key_0)},
        {"Go/Home", ctrl(Qt::Key_1)},
        {"Go/Athletes", ctrl(Qt::Key_2)},
        {"Go/Meets", ctrl(Qt::Key_3)},
        {"Go/Entries", ctrl(Qt::Key_4)},
        {"Go/Entries Grid", ctrl(Qt::Key_5)},
        {"Go/Results", ctrl(Qt::Key_6)},
        {"Go/Top Times", ctrl(Qt::Key_7)},
        {"Go/Attendance", ctrl(Qt::Key_8)},
        {"Go/Practice Calendar", ctrl(Qt::Key_9)},
        {"Go/Reports", ctrlShift(Qt::Key_R)},
        {"Go/Import", ctrlShift(Qt::Key_I)},
        {"Go/Export", ctrlShift(Qt::Key_E)},
        {"Tools/Stopwatch", ctrlShift(Qt::Key_T)},
        {"Window/Minimize", ctrl(Qt::Key_M)},
    };
    // Spans all menus, because Qt triggers neither of two active actions that share a shortcut in
    // one window. Reading `shortcuts` rather than `shortcut` brings in the alternative keys as
    // well.
    std::map<QKeySequence, QString> owners;
    for (const auto& [path, action] : allItems()) {
        for (const QKeySequence& key : action->shortcuts()) {
            EXPECT_FALSE(owners.count(key)) << key.toString().toStdString() << " twice: " << path.toStdString()
                                            << " and " << owners[key].toStdString();
            owners[key] = path;
        }
    }
    // Looks the item up by the sidebar action's key, which shows that this action sits in the View
    // menu under this text. A key that was never gathered would give an empty string and fail.
    EXPECT_EQ(owners[app->mainWindow()->toggleSidebarAction()->shortcut()], QStringLiteral("View/Hide Sidebar"));
    for (const auto& [path, key] : expected) {
        SCOPED_TRACE(path);
        QAction* action = item(QString::fromUtf8(path));
        ASSERT_NE(action, nullptr);
        // `shortcut` returns the first of an action's keys, so for Zoom In this pins Ctrl++ as the
        // main one and leaves Ctrl+= to the check after the loop.
        EXPECT_EQ(action->shortcut(), key);
    }
    // "+" needs Shift on most keyboards: Ctrl+= zooms in as well.
    EXPECT_TRUE(item(QStringLiteral("View/Zoom In"))->shortcuts().contains(ctrl(Qt::Key_Equal)));
}

// Walks one app through the states new, edited, undone, redone, file opened and file removed, and
// checks every item in each of them. An item that wrongly turns off in a single state is caught,
// with the state's name in the trace.
TEST_F(MenuCommandsTest, EveryItemIsEnabledButThoseWithNothingToDo)
{
    MenuCommands& m = menus();
    // Which of Undo, Redo and Open Recent have something to act on.
    const auto check = [&](const char* state, bool undo, bool redo, bool recent) {
        SCOPED_TRACE(state);
        for (const auto& [path, action] : allItems()) {
            bool enabled = true;
            // The merge items stay off in every state here, because no page on show has published
            // a merge action. They do not depend on the undo stacks or the open file.
            if (action == m.mergeAthletesAction() || action == m.findDuplicatesAction()
                || action == m.mergeTeamsAction())
                enabled = false;
            if (action == m.undoAction())
                enabled = undo;
            if (action == m.redoAction())
                enabled = redo;
            EXPECT_EQ(action->isEnabled(), enabled) << path.toStdString();
        }
        // The File menu reads the recent list again each time it opens.
        Q_EMIT m.fileMenu()->aboutToShow();
        // With no recent file left the submenu is turned off as a whole, so the state is read from
        // the action that opens it.
        EXPECT_EQ(m.openRecentMenu()->menuAction()->isEnabled(), recent);
    };
    check("new database, nothing to undo", false, false, false);
    EXPECT_TRUE(app->store().mutate(QStringLiteral("Add Team"), [](TeamDatabase& db) { db.name = QStringLiteral("A"); }));
    check("an edit to undo", true, false, false);
    app->store().undo();
    check("an edit to redo", false, true, false);
    app->store().redo();
    check("redone", true, false, false);
    // Opening a file empties both undo stacks and puts the file on the recent list, so the
    // expected flags change from true, false, false to false, false, true.
    const QString path = writeDatabase(QStringLiteral("Opened.rurozu"), database(QStringLiteral("Opened"), 2));
    app->store().files().openDatabase(path);
    check("an opened database", false, false, true);
    // A recent file that has gone leaves the submenu empty again.
    QFile::remove(path);
    check("its file removed", false, false, false);
}

// The keys go to the window, so it has to be active before the first one. After each menu the test
// waits until the popup is gone and the window active again, as an open popup would take the next
// key itself.
TEST_F(MenuCommandsTest, AltAndALetterOrF10OpenTheMenus)
{
    MenuCommands& m = menus();
    MainWindow* window = app->mainWindow();
    window->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));

    QTest::keyClick(window, Qt::Key_F10);
    ASSERT_TRUE(test::waitUntil([&] { return m.fileMenu()->isVisible(); }));
    // F10 goes to the first title of the bar, so it is the File menu that has to be both open and
    // marked as the active one.
    EXPECT_EQ(window->menuBar()->activeAction(), m.fileMenu()->menuAction());
    m.fileMenu()->close();
    ASSERT_TRUE(test::waitUntil([&] { return !m.fileMenu()->isVisible() && window->isActiveWindow(); }));

    const std::pair<Qt::Key, QMenu*> letters[] = {
        {Qt::Key_F, m.fileMenu()},  {Qt::Key_E, m.editMenu()},   {Qt::Key_V, m.viewMenu()}, {Qt::Key_G, m.goMenu()},
        {Qt::Key_T, m.toolsMenu()}, {Qt::Key_W, m.windowMenu()}, {Qt::Key_H, m.helpMenu()},
    };
    for (const auto& [key, menu] : letters) {
        SCOPED_TRACE(menu->title().toStdString());
        QTest::keyClick(window, key, Qt::AltModifier);
        // A menu that does not open fails for its own letter only and the loop goes on. One that
        // does not close ends the test, because the following letters would then reach the wrong
        // menu.
        EXPECT_TRUE(test::waitUntil([&] { return menu->isVisible(); }));
        menu->close();
        ASSERT_TRUE(test::waitUntil([&] { return !menu->isVisible() && window->isActiveWindow(); }));
    }
}

// The texts come from the top of the two stacks: a step's name moves from the Undo item to the
// Redo item and back, and an empty stack leaves the bare word.
TEST_F(MenuCommandsTest, UndoAndRedoNameTheNextEdit)
{
    MenuCommands& m = menus();
    DatabaseStore& store = app->store();
    EXPECT_EQ(m.undoAction()->text(), QStringLiteral("Undo"));
    EXPECT_EQ(m.redoAction()->text(), QStringLiteral("Redo"));

    EXPECT_TRUE(store.mutate(QStringLiteral("Merge Athletes"), [](TeamDatabase& db) { db.name = QStringLiteral("A"); }));
    EXPECT_EQ(m.undoAction()->text(), QStringLiteral("Undo Merge Athletes"));
    EXPECT_EQ(m.redoAction()->text(), QStringLiteral("Redo"));

    // Goes through the item rather than the store, so the check covers both that the item undoes
    // and that its text follows.
    m.undoAction()->trigger();
    // This is the name a new database starts with, so the edit has been taken back completely.
    EXPECT_EQ(store.db().name, QStringLiteral("New Team Database"));
    EXPECT_EQ(m.undoAction()->text(), QStringLiteral("Undo"));
    EXPECT_EQ(m.redoAction()->text(), QStringLiteral("Redo Merge Athletes"));

    m.redoAction()->trigger();
    EXPECT_EQ(store.db().name, QStringLiteral("A"));
    EXPECT_EQ(m.undoAction()->text(), QStringLiteral("Undo Merge Athletes"));

    // An ampersand in the name is shown, not taken for a mnemonic.
    EXPECT_TRUE(store.mutate(QStringLiteral("Import A&B.hy3"), [](TeamDatabase& db) { db.name = QStringLiteral("B"); }));
    // Qt draws "&&" in an action's text as one "&" and takes a single one as a mnemonic mark, so
    // the step's "A&B" has to arrive here as "A&&B".
    EXPECT_EQ(m.undoAction()->text(), QStringLiteral("Undo Import A&&B.hy3"));
    // Opening another database empties both stacks.
    store.files().openDatabase(writeDatabase(QStringLiteral("Other.rurozu"), database(QStringLiteral("Other"), 0)));
    EXPECT_EQ(m.undoAction()->text(), QStringLiteral("Undo"));
    EXPECT_EQ(m.redoAction()->text(), QStringLiteral("Redo"));
}

// Ctrl+Z with the cursor in a text field undoes the store's newest step, as
// the item does, and Ctrl+Shift+Z redoes it: the field's own undo would
// store its undone text as a new step and leave nothing to redo.
TEST_F(MenuCommandsTest, UndoKeysInATextFieldStepTheStore)
{
    MenuCommands& m = menus();
    DatabaseStore& store = app->store();
    MainWindow* window = app->mainWindow();
    // The field is made a child of the page on show, so its key presses pass through the same
    // window as those of the app's own fields.
    ASSERT_TRUE(window && window->currentPage());
    auto* field = new QLineEdit(window->currentPage());
    field->show();
    // Every keystroke is stored, one run of typing making one step.
    QObject::connect(field, &QLineEdit::textEdited, field, [&store](const QString& text) {
        (void)store.mutate(QStringLiteral("Rename Database"), [text](TeamDatabase& db) { db.name = text; },
                           QStringLiteral("name"));
    });
    window->activateWindow();
    QApplication::setActiveWindow(window);
    field->setFocus(Qt::MouseFocusReason);
    // Key events are sent straight to the field, but the focus decides who counts as being edited,
    // so the test stops here if it was not given.
    ASSERT_TRUE(field->hasFocus());
    const QString before = store.db().name;
    QTest::keyClicks(field, QStringLiteral("Pool"));
    ASSERT_EQ(store.db().name, QStringLiteral("Pool"));
    // Taken after the typing, so it already counts the typing step. The four letters of "Pool" are
    // stored under one key, "name", and make a single step: one undo returns to the old name and
    // leaves depth - 1, one redo restores depth.
    const qsizetype depth = store.undoStack().size();

    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store.db().name, before);
    EXPECT_EQ(store.undoStack().size(), depth - 1) << "no new step";
    EXPECT_EQ(m.redoAction()->text(), QStringLiteral("Redo Rename Database"));
    EXPECT_TRUE(m.redoAction()->isEnabled());
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(store.db().name, QStringLiteral("Pool"));
    EXPECT_EQ(store.undoStack().size(), depth);
    // The field is the context object of the connection above, so deleting it also ends the
    // connection, and nothing more is written to the store through it.
    delete field;
}

// Every item is compared with the page it selects, and the walk over the menus makes sure that the
// table leaves none out.
TEST_F(MenuCommandsTest, GoAndToolsItemsSelectTheirPagesAndNothingElse)
{
    menus();
    const std::pair<const char*, S> expected[] = {
        {"Go/Home", S::home},
        {"Go/Athletes", S::athletes},
        {"Go/Meets", S::meets},
        {"Go/Entries", S::entries},
        {"Go/Entries Grid", S::entriesGrid},
        {"Go/Results", S::results},
        {"Go/Top Times", S::topTimes},
        {"Go/Attendance", S::attendance},
        {"Go/Practice Calendar", S::practice},
        {"Go/Meets/Scoring", S::scoring},
        {"Go/Meets/Facilities", S::facilities},
        {"Go/Performance/Records", S::records},
        {"Go/Performance/Time Standards", S::standards},
        {"Go/Performance/NCAA Standards", S::ncaaStandards},
        {"Go/Performance/Predict Results", S::predict},
        {"Go/Performance/Relay Builder", S::relayBuilder},
        {"Go/Training/Season Planner", S::seasonPlanner},
        {"Go/Training/Pool && Groups", S::practiceSetup},
        {"Go/Training/Journal", S::journal},
        {"Go/Training/Workouts", S::workouts},
        {"Go/Reports", S::reports},
        {"Go/Import", S::importData},
        {"Go/Export", S::exportData},
        {"Go/Database", S::database},
        {"Go/Folder Sync", S::icloudSync},
        {"Go/Settings && About", S::about},
        {"Tools/Stopwatch", S::stopwatch},
        {"Tools/Leave Time Generator", S::leaveTimes},
        {"Tools/Race Pace Calculator", S::racePace},
        {"Tools/Course Converter", S::converterTool},
        {"Tools/Age Groups", S::ageGroups},
        {"Tools/Codes", S::codes},
    };
    NavigationState& nav = app->navigation();
    const QUuid meet = QUuid::createUuid();
    // A meet is chosen before the loop, so that each trigger can be shown to change the page and
    // leave this choice alone.
    nav.setMeetID(meet);
    std::size_t pageItems = 0;
    // Each comparison adds 0 or 1, so this counts the items under Go and Tools. A page item added
    // to either menu without a row in the table above fails here, as does one listed but gone.
    for (const auto& [path, action] : allItems())
        pageItems += path.startsWith(QLatin1String("Go/")) || path.startsWith(QLatin1String("Tools/"));
    EXPECT_EQ(pageItems, std::size(expected));
    for (const auto& [path, page] : expected) {
        SCOPED_TRACE(path);
        // Starts each round on a different page, so that the trigger has to cause a real change:
        // Home for most rows, and Codes when Home itself is the target.
        nav.setSelection(page == S::home ? S::codes : S::home);
        QAction* action = item(QString::fromUtf8(path));
        ASSERT_NE(action, nullptr);
        action->trigger();
        // The selection is the navigation state and the page item is what the window shows. Both
        // are compared, since a changed selection alone does not prove that the page was switched.
        EXPECT_EQ(nav.selection(), page);
        EXPECT_EQ(app->mainWindow()->currentPageItem(), page);
        EXPECT_EQ(nav.meetID(), meet);
    }
}

// The sync page is named for the service it syncs through, in the Go menu
// and the sidebar alike, and renamed when the setting changes.
TEST_F(MenuCommandsTest, TheSyncPageIsNamedForTheBackendInUse)
{
    menus();
    // Returns every match instead of the first, so a page that is listed twice or not at all fails
    // the comparison too.
    const auto sidebarTitles = [&] {
        QStringList titles;
        SidebarListModel* model = app->mainWindow()->sidebarColumn()->pageList()->listModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            // The row is found by its page, because its title is the very thing that changes.
            if (model->index(row).data(SidebarListModel::PageRole).toInt() == int(S::icloudSync))
                titles << model->index(row).data(Qt::DisplayRole).toString();
        }
        return titles;
    };
    // No backend has been set by this test yet, so this is also the name used by default.
    EXPECT_NE(item(QStringLiteral("Go/Folder Sync")), nullptr);
    EXPECT_EQ(sidebarTitles(), QStringList{QStringLiteral("Folder Sync")});
    // Only the setting is written; no event loop runs before the names are read. The menu item and
    // the sidebar row therefore have to be renamed within this call, by whatever listens to the
    // setting.
    defaults->setValue(QStringLiteral("cloudSync.backend"), QStringLiteral("cloudkit"));
    EXPECT_NE(item(QStringLiteral("Go/iCloud Sync")), nullptr);
    EXPECT_EQ(sidebarTitles(), QStringList{QStringLiteral("iCloud Sync")});
    defaults->setValue(QStringLiteral("cloudSync.backend"), QStringLiteral("folder"));
    EXPECT_NE(item(QStringLiteral("Go/Folder Sync")), nullptr);
    EXPECT_EQ(sidebarTitles(), QStringList{QStringLiteral("Folder Sync")});
}

TEST_F(MenuCommandsTest, OpenRecentListsTheRecentDatabasesThatStillExist)
{
    const QString a = writeDatabase(QStringLiteral("Spring.Team.rurozu"), database(QStringLiteral("Spring"), 0));
    const QString gone = writeDatabase(QStringLiteral("Gone.rurozu"), database(QStringLiteral("Gone"), 0));
    const QString b = writeDatabase(QStringLiteral("A&B.rurozu"), database(QStringLiteral("AB"), 0));
    // Set before the app is launched by `menus`, with the removed file between the two that stay,
    // so that a gap in the middle is covered.
    setRecentDatabases({b, gone, a});
    QFile::remove(gone);
    MenuCommands& m = menus();
    // Stands for the user opening the submenu: the signal makes it read the list again without a
    // popup on screen.
    Q_EMIT m.openRecentMenu()->aboutToShow();
    QStringList titles;
    for (QAction* action : m.openRecentMenu()->actions())
        titles.append(action->text());
    // Only the last extension is dropped, so "Spring.Team.rurozu" shows as "Spring.Team". The
    // removed file has no item, and the others keep the order of the list.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("A&&B"), QStringLiteral("Spring.Team")}));

    m.openRecentMenu()->actions().last()->trigger();
    EXPECT_EQ(app->store().currentPath(), a);
    // The list follows: the opened file moved to the top.
    QStringList after;
    // Read without sending `aboutToShow` again, so opening the file has to rebuild the items by
    // itself.
    for (QAction* action : m.openRecentMenu()->actions())
        after.append(action->text());
    EXPECT_EQ(after, (QStringList{QStringLiteral("Spring.Team"), QStringLiteral("A&&B")}));
}

// Covers both ways Save can go: a database without a file needs a save panel, one opened from a
// file is written straight back to it.
TEST_F(MenuCommandsTest, SaveWritesTheOpenFileOrAsksForOne)
{
    menus();
    QAction* save = item(QStringLiteral("File/Save"));
    EXPECT_TRUE(app->store().mutate(QStringLiteral("Edit"), [](TeamDatabase& db) { db.name = QStringLiteral("Fresh"); }));
    save->trigger();
    // The panel is offered the database's name with the extension added, "Fresh" giving
    // "Fresh.rurozu". The database is still dirty afterwards, so asking alone does not count as
    // saving.
    EXPECT_EQ(presenter.savePanels, QStringList{QStringLiteral("Fresh.rurozu")});
    EXPECT_TRUE(app->store().isDirty());

    const QString path = writeDatabase(QStringLiteral("Kept.rurozu"), database(QStringLiteral("Kept"), 0));
    app->store().files().openDatabase(path);
    EXPECT_TRUE(app->store().mutate(QStringLiteral("Edit"), [](TeamDatabase& db) { db.name = QStringLiteral("Kept 2"); }));
    // Removes whatever message opening the file may have left, so that the one read below can only
    // come from this save.
    app->store().clearLastMessage();
    save->trigger();
    // The count is still 1 from the first save, which shows that no panel was opened for a
    // database that has a path.
    EXPECT_EQ(presenter.savePanels.size(), 1);
    EXPECT_FALSE(app->store().isDirty());
    ASSERT_TRUE(app->store().lastMessage().has_value());
    EXPECT_TRUE(app->store().lastMessage()->title.startsWith(QStringLiteral("Saved")));
}

// One app runs through all the flows in turn, so each step starts from the document, the counts
// and the unsaved changes the earlier ones left. Moving a step changes what the next ones meet.
TEST_F(MenuCommandsTest, FileItemsRunTheStoreFlows)
{
    menus();
    DatabaseStore& store = app->store();
    const QString path = writeDatabase(QStringLiteral("Picked.rurozu"), database(QStringLiteral("Picked"), 0));

    presenter.openAnswer = path;
    item(QStringLiteral("File/Open\u2026"))->trigger();
    EXPECT_EQ(presenter.openPanels, 1);
    // The presenter answers the panel with the path set above, so no dialog opens and the flow
    // runs to its end inside `trigger`.
    EXPECT_EQ(store.currentPath(), path);

    item(QStringLiteral("File/New Database"))->trigger();
    EXPECT_TRUE(store.currentPath().isEmpty());
    EXPECT_EQ(store.db().name, QStringLiteral("New Team Database"));

    // Back Up Now writes into the backups folder.
    const QString folder = dir.filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    // The backup folder is a preference kept in the database itself, so setting it is an edit of
    // the document.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.preferences.backupDirectory = folder; }));
    item(QStringLiteral("File/Back Up Now"))->trigger();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.qvlbak")}, QDir::Files).size(), 1);

    // The database has unsaved changes now: the store asks first.
    presenter.openAnswer.reset();
    presenter.answers = {1}; // Don't Save
    item(QStringLiteral("File/Restore From Backup\u2026"))->trigger();
    // The count runs on from Open above, so 2 means that Restore got past the question and opened
    // one panel of its own.
    EXPECT_EQ(presenter.openPanels, 2);
    presenter.saveAnswer.reset();
    item(QStringLiteral("File/Back Up To\u2026"))->trigger();
    EXPECT_FALSE(presenter.savePanels.isEmpty());

    presenter.answers = {1}; // Quit Without Saving
    item(QStringLiteral("File/Quit"))->trigger();
    EXPECT_EQ(presenter.questions.last(), QStringLiteral("Save changes before quitting?"));
    // The fixture counts the request to end the app, so the test goes on running and can check
    // that it came exactly once.
    EXPECT_EQ(terminations, 1);
}

TEST_F(MenuCommandsTest, ActualSizeResetsOnlyThePageZoomAndShowsIt)
{
    MenuCommands& m = menus();
    // Both factors are moved away from 1.0 first, so that a reset of the wrong one, or of both,
    // shows in the checks below.
    scale->setContentFactor(1.3);
    scale->setSidebarFactor(0.8);
    item(QStringLiteral("View/Actual Size"))->trigger();
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.0);
    EXPECT_DOUBLE_EQ(scale->sidebarFactor(), 0.8);
    // The reset has to reach the stored setting as well as the value in memory, or the old zoom
    // would return at the next launch.
    EXPECT_DOUBLE_EQ(defaults->doubleValue(QStringLiteral("ui_scale_factor")), 1.0);
    EXPECT_EQ(hud.contentText(), QStringLiteral("100%"));
    // The readout already has its hiding scheduled, so it appears for a moment and does not stay
    // up.
    EXPECT_TRUE(hud.hasPendingHide(ZoomTarget::content));

    item(QStringLiteral("View/Zoom In"))->trigger();
    // One step is 0.05: zooming in from 1.0 gives 1.05, and the two steps out that follow pass 1.0
    // and end at 0.95.
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.05);
    item(QStringLiteral("View/Zoom Out"))->trigger();
    item(QStringLiteral("View/Zoom Out"))->trigger();
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 0.95);
    (void)m;
}

TEST_F(MenuCommandsTest, SettingsHelpAndWebPagesCallTheirWindows)
{
    menus();
    QStringList calls;
    // The app calls its windows and web pages through functions that can be replaced. These record
    // each call in order, so no window or browser opens during the test.
    app->showSettingsWindow = [&] { calls.append(QStringLiteral("settings")); };
    app->openUserGuide = [&] { calls.append(QStringLiteral("guide")); };
    app->openWebsitePage = [&](const QString& page) { calls.append(page); };
    for (const char* path : {"Edit/Settings\u2026", "Help/Quorvel Help", "Help/Privacy Policy",
                             "Help/License Agreement (EULA)", "Help/Terms of Sale", "Help/Refund Policy",
                             "Help/Warranty && Liability Disclaimer"}) {
        QAction* action = item(QString::fromUtf8(path));
        ASSERT_NE(action, nullptr) << path;
        action->trigger();
    }
    // The order matches the paths triggered above, one call for each: "Help/Refund Policy", for
    // instance, has to ask for the page "refunds". An item that calls twice or not at all shifts
    // the list.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("settings"), QStringLiteral("guide"), QStringLiteral("privacy"),
                                  QStringLiteral("license"), QStringLiteral("terms"), QStringLiteral("refunds"),
                                  QStringLiteral("disclaimer")}));
    EXPECT_NE(item(QStringLiteral("Help/About Quorvel")), nullptr);
}

// The merge items have no state of their own to test: a widget of the page publishes a set of
// functions, and each item is enabled while its function is there. The test publishes, replaces
// and withdraws such sets and changes pages in between.
TEST_F(MenuCommandsTest, MergeItemsFollowTheActionsOfThePageOnShow)
{
    MenuCommands& m = menus();
    // Runs the queued events, so that the states are read after any update that was put off to the
    // event loop.
    const auto settle = [] { QApplication::processEvents(); };
    // The order is merge athletes, find duplicates, merge teams, the same as that of the functions
    // in `RosterMergeActions`. An empty function turns its item off, so a set with only the second
    // one filled gives false, true, false.
    const auto states = [&] {
        return std::array<bool, 3>{m.mergeAthletesAction()->isEnabled(), m.findDuplicatesAction()->isEnabled(),
                                   m.mergeTeamsAction()->isEnabled()};
    };
    settle();
    EXPECT_EQ(states(), (std::array<bool, 3>{false, false, false})) << "the Home page offers none";

    // The Athletes page with one athlete selected: only Find Duplicates.
    app->go(S::athletes);
    QWidget* page = app->mainWindow()->currentPage();
    // Published on a child, so the actions have to be found below the page as well. The Teams part
    // further down publishes on the page widget itself.
    auto* inner = new QWidget(page);
    int found = 0;
    int merged = 0;
    RosterMergeActionsKey::publish(inner, RosterMergeActions{{}, [&] { ++found; }, {}});
    settle();
    EXPECT_EQ(states(), (std::array<bool, 3>{false, true, false}));
    // Enabled is not enough: the counter shows that the item calls the function from the set now
    // published.
    m.findDuplicatesAction()->trigger();
    EXPECT_EQ(found, 1);

    // A second athlete selected.
    RosterMergeActionsKey::publish(inner, RosterMergeActions{[&] { ++merged; }, [&] { ++found; }, {}});
    settle();
    EXPECT_EQ(states(), (std::array<bool, 3>{true, true, false}));
    m.mergeAthletesAction()->trigger();
    EXPECT_EQ(merged, 1);

    // Another page: the actions go with the page.
    app->go(S::home);
    settle();
    EXPECT_EQ(states(), (std::array<bool, 3>{false, false, false}));

    // Withdrawn while the page stays.
    app->go(S::teams);
    QWidget* teams = app->mainWindow()->currentPage();
    RosterMergeActionsKey::publish(teams, RosterMergeActions{{}, {}, [] {}});
    settle();
    EXPECT_EQ(states(), (std::array<bool, 3>{false, false, true}));
    RosterMergeActionsKey::publish(teams, std::nullopt);
    settle();
    EXPECT_EQ(states(), (std::array<bool, 3>{false, false, false}));
}

// The items show a key but do not own it. The focused widget goes on handling the key press, and
// the item has to reach that same widget when it is picked from the menu.
TEST_F(MenuCommandsTest, PasteboardItemsHandTheirKeyToTheFocusedWidget)
{
    MenuCommands& m = menus();
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    for (QAction* action : m.editMenu()->actions()) {
        // The text holds the name, a tab and the key to show, so the part before the tab is the
        // name whatever the platform calls the key.
        const QString name = action->text().section(QLatin1Char('\t'), 0, 0);
        if (name == QLatin1String("Cut"))
            cut = action;
        else if (name == QLatin1String("Copy"))
            copy = action;
        else if (name == QLatin1String("Paste"))
            paste = action;
        // The widgets keep their own keys.
        if (!action->isSeparator() && action->text().contains(QLatin1Char('\t'))) {
            EXPECT_TRUE(action->shortcuts().isEmpty()) << action->text().toStdString();
        }
    }
    ASSERT_TRUE(cut && copy && paste);
    // The key is spelled by Qt in the platform's own form, so the expected text is built here and
    // not written out.
    EXPECT_EQ(copy->text(), QStringLiteral("Copy\t") + QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));

    MainWindow* window = app->mainWindow();
    QWidget* page = window->currentPage();
    auto* field = new QLineEdit(QStringLiteral("Harbor Sharks"), page);
    auto* other = new QLineEdit(page);
    auto* table = new QTableWidget(1, 1, page);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1:02.34")));
    field->show();
    other->show();
    table->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);

    field->setFocus();
    // Selects the first six characters, "Harbor", so the cut leaves the space at the head of "
    // Sharks".
    field->setSelection(0, 6);
    cut->trigger();
    EXPECT_EQ(field->text(), QStringLiteral(" Sharks"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Harbor"));
    // The target is whatever has the focus when the item is triggered; moving the focus is all
    // that separates the cut from the paste.
    other->setFocus();
    paste->trigger();
    EXPECT_EQ(other->text(), QStringLiteral("Harbor"));

    // A list copies its current cell itself; the menu item reaches it.
    table->setFocus();
    table->setCurrentCell(0, 0);
    // The clipboard still holds "Harbor" from the cut, so finding the cell's text there proves
    // that this copy took place.
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1:02.34"));
}

// The toolbar's page buttons select their page from any page; pressing one
// whose page is on show changes nothing.
TEST_F(MenuCommandsTest, ToolbarPageButtonsSelectTheirPages)
{
    QuorvelApp& a = launch();
    MainWindow* window = a.mainWindow();
    MainToolbar* toolbar = window->mainToolbar();
    auto* sync = new QToolButton;
    toolbar->setCloudSyncButton(sync);
    // Three of the buttons are actions and one is a widget, so each is wrapped in a function and a
    // single loop can press them all.
    const struct {
        std::function<void()> press;
        SidebarItem page;
    } buttons[] = {
        {[&] { toolbar->importAction()->trigger(); }, SidebarItem::importData},
        {[&] { toolbar->exportAction()->trigger(); }, SidebarItem::exportData},
        {[&] { toolbar->reportsAction()->trigger(); }, SidebarItem::reports},
        {[&] { sync->click(); }, SidebarItem::icloudSync},
    };
    NavigationState& nav = a.navigation();
    const QUuid team = QUuid::createUuid();
    // Chosen before any press and compared at the end, to show that changing pages keeps the team.
    nav.setTeamID(team);
    for (const auto& button : buttons) {
        for (SidebarItem from : {SidebarItem::home, SidebarItem::about, SidebarItem::athletes}) {
            nav.setSelection(from);
            button.press();
            EXPECT_EQ(nav.selection(), button.page);
            EXPECT_EQ(window->currentPageItem(), button.page);
        }
        QWidget* shown = window->currentPage();
        int changes = 0;
        // Connected for this one press only, because the moves in the loop above change the
        // selection too. It is disconnected before `changes` goes out of scope, as the lambda
        // refers to that variable.
        const QMetaObject::Connection counting =
            QObject::connect(&nav, &NavigationState::selectionChanged, [&changes] { ++changes; });
        button.press();
        QObject::disconnect(counting);
        // Compares the widget itself, so a page that was rebuilt for the same item would fail as
        // well.
        EXPECT_EQ(window->currentPage(), shown);
        EXPECT_EQ(changes, 0);
    }
    EXPECT_EQ(nav.teamID(), team);
    EXPECT_FALSE(a.store().isDirty());
}

} // namespace
} // namespace qvl

namespace qvl {
namespace {

TEST_F(MenuCommandsTest, CheckForUpdatesFollowsAboutWhenTheUpdaterIsLinkedIn)
{
    int checks = 0;
    UpdaterHooks updater;
    updater.checkNow = [&] { ++checks; };
    // Launched here with the hook in place, so that `menus` below finds this app running and does
    // not start one without it.
    launch({}, updater);
    QMenu* help = menus().helpMenu();
    QStringList titles;
    for (QAction* action : help->actions()) {
        if (!action->isSeparator())
            titles.append(action->text());
    }
    ASSERT_GE(titles.size(), 2);
    // Separators are left out and only the last two titles are compared, so items added further up
    // in the Help menu do not matter here.
    EXPECT_EQ(titles.mid(titles.size() - 2),
              (QStringList{QStringLiteral("About Quorvel"), QStringLiteral("Check for Updates\u2026")}));
    item(QStringLiteral("Help/Check for Updates\u2026"))->trigger();
    EXPECT_EQ(checks, 1);
    // Ends the first app, so that the launch below builds its menus without the hook. `help` is
    // not to be used past this point.
    app.reset();

    // Without the updater there is no such item.
    launch();
    for (QAction* action : menus().helpMenu()->actions())
        EXPECT_NE(action->text(), QStringLiteral("Check for Updates\u2026"));
}

} // namespace
} // namespace qvl
