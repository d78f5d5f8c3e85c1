#include "app/menu_commands.h"

#include "app/dialog_presenter.h"
#include "app/home_list_panels.h"
#include "app/main_window.h"
#include "app/quorvel_app.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "store/document/recent_databases.h"
#include "ui/database_commands.h"
#include "ui/roster_merge_actions.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QWidget>

namespace qvl {

namespace menu_commands {
namespace {

// A menu title shows an ampersand as such ("Pool & Groups"), not as the mark
// of a mnemonic.
QString menuText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

QString title(const char* key)
{
    return menuText(localized(QString::fromUtf8(key)));
}

// A menu of the menu bar, opened with Alt and its title's first letter
// (each menu of the bar begins with a different one).
QMenu* addBarMenu(QMenuBar* bar, const char* key)
{
    return bar->addMenu(QLatin1Char('&') + title(key));
}

// The desktop's pasteboard items. Fields, text views and lists answer these
// keys themselves, so the items bind no shortcut (one would take the key
// away from a list that copies its rows); they show the key and, when
// chosen from the menu, hand that key to the focused widget.
QAction* addPasteboardItem(QMenu* menu, const char* key, QKeySequence::StandardKey standard)
{
    const QKeySequence sequence(standard);
    QAction* action = menu->addAction(title(key) + QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText));
    QObject::connect(action, &QAction::triggered, action, [sequence] {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || sequence.isEmpty())
            return;
        const QKeyCombination combination = sequence[0];
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
        QApplication::sendEvent(focus, &release);
    });
    return action;
}

} // namespace
} // namespace menu_commands

MenuCommands::MenuCommands(QuorvelApp& app, MainWindow& window)
    : QObject(&window), m_app(app), m_mainWindow(&window)
{
    buildFile();
    buildEdit();
    buildView();
    buildGo();
    buildTools();
    buildWindow();
    buildHelp();

    // F10 opens the menu bar at its first menu, as on the rest of the
    // desktop.
    m_menuBarKey = new QAction(m_mainWindow);
    m_menuBarKey->setShortcut(QKeySequence(Qt::Key_F10));
    m_menuBarKey->setShortcutContext(Qt::WindowShortcut);
    connectWindowCommand(m_menuBarKey, m_mainWindow, [this] {
        if (m_mainWindow)
            m_mainWindow->menuBar()->setActiveAction(m_file->menuAction());
    });
    m_mainWindow->addAction(m_menuBarKey);

    DatabaseStore& store = m_app.store();
    connect(&store, &DatabaseStore::undoStacksChanged, this, &MenuCommands::refreshUndoTitles);
    connect(&store, &DatabaseStore::databaseChanged, this, &MenuCommands::refreshUndoTitles);
    connect(&store, &DatabaseStore::currentPathChanged, this, &MenuCommands::refreshOpenRecent);
    connect(&store, &DatabaseStore::databaseSwitched, this, &MenuCommands::refreshOpenRecent);
    // A page publishes or withdraws its merge actions while it is built or
    // torn down; the menu reads them once that is over.
    connect(&RosterMergeActionsKey::shared(), &RosterMergeActionsKey::changed, this,
            &MenuCommands::refreshRosterMerge, Qt::QueuedConnection);
    connect(&m_app.navigation(), &NavigationState::selectionChanged, this, &MenuCommands::refreshRosterMerge,
            Qt::QueuedConnection);
    refresh();
}

void MenuCommands::refresh()
{
    refreshUndoTitles();
    refreshOpenRecent();
    refreshRosterMerge();
}

// ----- File ---------------------------------------------------------------------------------

void MenuCommands::buildFile()
{
    m_file = menu_commands::addBarMenu(m_mainWindow->menuBar(), "File");

    // Every item that writes, backs up or replaces the database goes
    // through the window's database commands, which take the field being
    // edited with them first (a typo in it stops the item, with the field
    // shown).
    QAction* newDatabase = addDatabaseCommand(m_file, "New Database", &DatabaseCommands::newDatabase);
    newDatabase->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* open = addDatabaseCommand(m_file, "Open\u2026", &DatabaseCommands::openWithPanel);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_openRecent = m_file->addMenu(menu_commands::title("Open Recent"));
    connect(m_openRecent, &QMenu::aboutToShow, this, &MenuCommands::refreshOpenRecent);
    // The submenu is disabled while it would be empty, so the list is read
    // again whenever the File menu opens.
    connect(m_file, &QMenu::aboutToShow, this, &MenuCommands::refreshOpenRecent);

    m_file->addSeparator();
    QAction* save = addDatabaseCommand(m_file, "Save", &DatabaseCommands::save);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAs = addDatabaseCommand(m_file, "Save As\u2026", &DatabaseCommands::saveAs);
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_file->addSeparator();
    QAction* backUpNow = addDatabaseCommand(m_file, "Back Up Now", &DatabaseCommands::backUpNow);
    backUpNow->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    addDatabaseCommand(m_file, "Back Up To\u2026", &DatabaseCommands::backUpTo);
    addDatabaseCommand(m_file, "Restore From Backup\u2026", &DatabaseCommands::restoreFromBackup);

    // The desktop has no application menu: quitting is the File menu's last
    // item. The quit commits the field itself, before its question.
    m_file->addSeparator();
    QAction* quit = addCommand(m_file, menu_commands::title("Quit"), [this] { m_app.requestQuit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
}

DatabaseCommands MenuCommands::databaseCommands() const
{
    return DatabaseCommands(m_app.store(), m_mainWindow);
}

QAction* MenuCommands::addCommand(QMenu* menu, const QString& text, std::function<void()> command)
{
    QAction* action = menu->addAction(text);
    connectWindowCommand(action, m_mainWindow, std::move(command));
    return action;
}

QAction* MenuCommands::addDatabaseCommand(QMenu* menu, const char* key, void (DatabaseCommands::*command)() const)
{
    return addCommand(menu, menu_commands::title(key), [this, command] { (databaseCommands().*command)(); });
}

void MenuCommands::save()
{
    databaseCommands().save();
}

void MenuCommands::refreshOpenRecent()
{
    m_openRecent->clear();
    const QStringList paths = RecentDatabases::existing();
    const QStringList titles = homeRecentDatabaseTitles(paths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QAction* open = addCommand(m_openRecent, menu_commands::menuText(titles[i]),
                                   [this, path = paths[i]] { databaseCommands().open(path); });
        open->setToolTip(paths[i]);
    }
    m_openRecent->menuAction()->setEnabled(!m_openRecent->isEmpty());
}

// ----- Edit ---------------------------------------------------------------------------------

void MenuCommands::buildEdit()
{
    DatabaseStore& store = m_app.store();
    m_edit = menu_commands::addBarMenu(m_mainWindow->menuBar(), "Edit");
    connect(m_edit, &QMenu::aboutToShow, this, [this] {
        // Typing not yet stored is the step the Undo item names (the field
        // still has the focus here: the menu takes it only once shown).
        if (StorePresenter* presenter = m_app.store().presenter())
            presenter->commitTextEditing();
        refreshUndoTitles();
        refreshRosterMerge();
    });

    // A typo in the field stops an undo: the step before it is not what
    // the coach means to take back.
    m_undo = addCommand(m_edit, menu_commands::title("Undo"), [&store] { store.undo(); });
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = addCommand(m_edit, menu_commands::title("Redo"), [&store] { store.redo(); });
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // A text field takes the undo keys for its own undo, whose change would
    // be stored as a new step: in the main window they are the items'.
    qApp->installEventFilter(this);

    // The desktop's pasteboard group, acting on the focused field or list.
    m_edit->addSeparator();
    menu_commands::addPasteboardItem(m_edit, "Cut", QKeySequence::Cut);
    menu_commands::addPasteboardItem(m_edit, "Copy", QKeySequence::Copy);
    menu_commands::addPasteboardItem(m_edit, "Paste", QKeySequence::Paste);
    menu_commands::addPasteboardItem(m_edit, "Select All", QKeySequence::SelectAll);

    m_edit->addSeparator();
    const auto runMerge = [this](std::function<void()> RosterMergeActions::*which) {
        const std::optional<RosterMergeActions> actions =
            RosterMergeActionsKey::value(m_mainWindow ? m_mainWindow->currentPage() : nullptr);
        if (actions && (*actions).*which)
            ((*actions).*which)();
    };
    m_mergeAthletes = addCommand(m_edit, menu_commands::title("Merge Athletes\u2026"),
                                 [runMerge] { runMerge(&RosterMergeActions::mergeAthletes); });
    m_findDuplicates = addCommand(m_edit, menu_commands::title("Find Duplicate Athletes\u2026"),
                                  [runMerge] { runMerge(&RosterMergeActions::findDuplicates); });
    m_mergeTeams = addCommand(m_edit, menu_commands::title("Merge Teams\u2026"),
                              [runMerge] { runMerge(&RosterMergeActions::mergeTeams); });

    // The desktop has no application menu: the settings window opens from
    // the Edit menu.
    m_edit->addSeparator();
    QAction* settings = addCommand(m_edit, menu_commands::title("Settings\u2026"), [this] {
        if (m_app.showSettingsWindow)
            m_app.showSettingsWindow();
    });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
}

bool MenuCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The window object sees the key before its widgets do.
    if (!watched->isWidgetType() || !m_mainWindow)
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_mainWindow || !DialogPresenter::editsText(widget))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    const bool redo = !undo && (key->matches(QKeySequence::Redo) || m_redo->shortcut().matches(
                                    QKeySequence(key->keyCombination())) == QKeySequence::ExactMatch);
    if (!undo && !redo)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as a key press, which comes here next.
        event->accept();
        return true;
    }
    // The items' own road, through the commit point.
    DatabaseStore& store = m_app.store();
    (void)DatabaseCommands::run(m_mainWindow, [&store, undo] { undo ? store.undo() : store.redo(); });
    return true;
}

void MenuCommands::refreshUndoTitles()
{
    const DatabaseStore& store = m_app.store();
    const std::optional<QString> undoName = store.undoActionName();
    const std::optional<QString> redoName = store.redoActionName();
    m_undo->setText(undoName && !undoName->isEmpty()
                        ? menu_commands::menuText(localized(QStringLiteral("Undo")) + QLatin1Char(' ') + *undoName)
                        : menu_commands::title("Undo"));
    m_redo->setText(redoName && !redoName->isEmpty()
                        ? menu_commands::menuText(localized(QStringLiteral("Redo")) + QLatin1Char(' ') + *redoName)
                        : menu_commands::title("Redo"));
    // With nothing to undo or redo the items say so by being disabled.
    m_undo->setEnabled(!store.undoStack().isEmpty());
    m_redo->setEnabled(!store.redoStack().isEmpty());
}

void MenuCommands::refreshRosterMerge()
{
    const std::optional<RosterMergeActions> actions =
        RosterMergeActionsKey::value(m_mainWindow ? m_mainWindow->currentPage() : nullptr);
    m_mergeAthletes->setEnabled(actions && actions->mergeAthletes);
    m_findDuplicates->setEnabled(actions && actions->findDuplicates);
    m_mergeTeams->setEnabled(actions && actions->mergeTeams);
}

// ----- View ---------------------------------------------------------------------------------

void MenuCommands::buildView()
{
    m_view = menu_commands::addBarMenu(m_mainWindow->menuBar(), "View");
    // The split view's own show/hide command.
    m_view->addAction(m_mainWindow->toggleSidebarAction());
    m_view->addSeparator();

    UIScale& scale = m_app.scale();
    QAction* zoomIn = addCommand(m_view, menu_commands::title("Zoom In"), [&scale] { scale.zoomIn(); });
    // Ctrl+= as well: "+" needs Shift on most keyboards.
    QList<QKeySequence> zoomInKeys{QKeySequence(Qt::CTRL | Qt::Key_Plus)};
    zoomInKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    zoomIn->setShortcuts(zoomInKeys);
    QAction* zoomOut = addCommand(m_view, menu_commands::title("Zoom Out"), [&scale] { scale.zoomOut(); });
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QAction* actual = addCommand(m_view, menu_commands::title("Actual Size"), [this] { actualSize(); });
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
}

void MenuCommands::actualSize()
{
    UIScale& scale = m_app.scale();
    scale.setContentFactor(1.0);
    m_app.zoomHUD().show(ZoomTarget::content, true, scale.contentFactor());
}

// ----- Go and Tools ---------------------------------------------------------------------------

void MenuCommands::refreshSyncPageTitle()
{
    if (m_syncPage)
        m_syncPage->setText(menu_commands::menuText(sidebarItemTitle(SidebarItem::icloudSync)));
}

QAction* MenuCommands::addPage(QMenu* menu, const QString& text, SidebarItem page)
{
    return addCommand(menu, menu_commands::menuText(localized(text)), [this, page] { m_app.go(page); });
}

void MenuCommands::buildGo()
{
    using S = SidebarItem;
    m_go = menu_commands::addBarMenu(m_mainWindow->menuBar(), "Go");
    const struct {
        const char* title;
        S page;
    } numbered[] = {
        {"Home", S::home},       {"Athletes", S::athletes}, {"Meets", S::meets},
        {"Entries", S::entries}, {"Entries Grid", S::entriesGrid}, {"Results", S::results},
        {"Top Times", S::topTimes}, {"Attendance", S::attendance}, {"Practice Calendar", S::practice},
    };
    int digit = 1;
    for (const auto& item : numbered) {
        QAction* action = addPage(m_go, QString::fromUtf8(item.title), item.page);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + digit++)));
    }
    m_go->addSeparator();

    QMenu* meets = m_go->addMenu(menu_commands::title("Meets"));
    addPage(meets, QStringLiteral("Scoring"), S::scoring);
    addPage(meets, QStringLiteral("Facilities"), S::facilities);
    QMenu* performance = m_go->addMenu(menu_commands::title("Performance"));
    addPage(performance, QStringLiteral("Records"), S::records);
    addPage(performance, QStringLiteral("Time Standards"), S::standards);
    addPage(performance, QStringLiteral("NCAA Standards"), S::ncaaStandards);
    addPage(performance, QStringLiteral("Predict Results"), S::predict);
    addPage(performance, QStringLiteral("Relay Builder"), S::relayBuilder);
    QMenu* training = m_go->addMenu(menu_commands::title("Training"));
    addPage(training, QStringLiteral("Season Planner"), S::seasonPlanner);
    addPage(training, QStringLiteral("Pool & Groups"), S::practiceSetup);
    addPage(training, QStringLiteral("Journal"), S::journal);
    addPage(training, QStringLiteral("Workouts"), S::workouts);
    m_go->addSeparator();

    addPage(m_go, QStringLiteral("Reports"), S::reports)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    addPage(m_go, QStringLiteral("Import"), S::importData)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    addPage(m_go, QStringLiteral("Export"), S::exportData)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    addPage(m_go, QStringLiteral("Database"), S::database);
    m_syncPage = addPage(m_go, sidebarItemTitle(S::icloudSync), S::icloudSync);
    addPage(m_go, QStringLiteral("Settings & About"), S::about);
}

void MenuCommands::buildTools()
{
    using S = SidebarItem;
    m_tools = menu_commands::addBarMenu(m_mainWindow->menuBar(), "Tools");
    addPage(m_tools, QStringLiteral("Stopwatch"), S::stopwatch)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    addPage(m_tools, QStringLiteral("Leave Time Generator"), S::leaveTimes);
    addPage(m_tools, QStringLiteral("Race Pace Calculator"), S::racePace);
    addPage(m_tools, QStringLiteral("Course Converter"), S::converterTool);
    m_tools->addSeparator();
    addPage(m_tools, QStringLiteral("Age Groups"), S::ageGroups);
    addPage(m_tools, QStringLiteral("Codes"), S::codes);
}

// ----- Window and Help ------------------------------------------------------------------------

void MenuCommands::buildWindow()
{
    m_window = menu_commands::addBarMenu(m_mainWindow->menuBar(), "Window");
    QAction* minimize = addCommand(m_window, menu_commands::title("Minimize"), [this] {
        if (m_mainWindow)
            m_mainWindow->showMinimized();
    });
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    addCommand(m_window, menu_commands::title("Maximize"), [this] {
        if (!m_mainWindow)
            return;
        if (m_mainWindow->isMaximized())
            m_mainWindow->showNormal();
        else
            m_mainWindow->showMaximized();
    });
}

void MenuCommands::buildHelp()
{
    m_help = menu_commands::addBarMenu(m_mainWindow->menuBar(), "Help");
    addCommand(m_help, menu_commands::title("Quorvel Help"), [this] {
        if (m_app.openUserGuide)
            m_app.openUserGuide();
    });
    m_help->addSeparator();
    const struct {
        const char* title;
        const char* page;
    } pages[] = {
        {"Privacy Policy", "privacy"},
        {"License Agreement (EULA)", "license"},
        {"Terms of Sale", "terms"},
        {"Refund Policy", "refunds"},
        {"Warranty & Liability Disclaimer", "disclaimer"},
    };
    for (const auto& page : pages) {
        const QString name = QString::fromUtf8(page.page);
        addCommand(m_help, menu_commands::title(page.title), [this, name] {
            if (m_app.openWebsitePage)
                m_app.openWebsitePage(name);
        });
    }
    // The desktop has no application menu: About is the Help menu's last
    // item.
    m_help->addSeparator();
    QAction* about = addCommand(m_help, menu_commands::title("About Quorvel"), [this] { showAbout(); });
    about->setMenuRole(QAction::AboutRole);
    // Only where the self-updater is linked in.
    if (m_app.updater().checkNow) {
        addCommand(m_help, menu_commands::title("Check for Updates…"), [this] {
            if (m_app.updater().checkNow)
                m_app.updater().checkNow();
        });
    }
}

void MenuCommands::showAbout()
{
    QMessageBox::about(m_mainWindow, localized(QStringLiteral("About Quorvel")),
                       QStringLiteral("Quorvel\n%1 %2")
                           .arg(localized(QStringLiteral("Version")), QApplication::applicationVersion()));
}

} // namespace qvl
