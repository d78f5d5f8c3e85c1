/*
 * Drives a real main window and checks it against the store, the navigation state and the stored
 * settings it works on. The fixture owns those objects and open() passes them to the window, so a
 * test can act on either side, through a button or through the store, and look for the effect on
 * the other. File panels are answered by a scripted presenter, and settings go to a temporary
 * file. Tests of a starting state must write settings or pending paths before open(), and tests of
 * remembered state destroy the window and open another over the same objects.
 */
#include "app/about_view.h"
#include "app/app_icon.h"
#include "app/home_view.h"
#include "app/main_toolbar.h"
#include "app/main_window.h"
#include "app/message_toast.h"
#include "app/navigation_state.h"
#include "app/page_placeholder.h"
#include "app/page_router.h"
#include "app/pinch_zoom_controller.h"
#include "app/sidebar_column.h"
#include "app/sidebar_customize_sheet.h"
#include "app/sidebar_icon_rail.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "scripted_presenter.h"
#include "store/database_store.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using S = SidebarItem;
using namespace std::chrono_literals;

using test::waitUntil;

// Each test gets a fresh fixture, so settings, database and selection start anew; what belongs to
// the whole process, such as the application palette and the page factories, does not.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        pinch = std::make_unique<PinchZoomController>(scheduler, hud, live);
        // Save panels now take their answer from the script and are recorded in savePanels, so
        // tests can count how often the user was asked.
        store.setPresenter(&presenter);
        QApplication::setPalette(lightPalette());
    }

    void TearDown() override
    {
        // The window goes first, while everything it was given still exists; then the store lets
        // go of the presenter.
        window.reset();
        store.setPresenter(nullptr);
    }

    // The reference holds until window is reset or open() is called again. It returns without
    // waiting for the desktop, so tests that depend on real geometry wait for visibility
    // themselves.
    MainWindow& open()
    {
        MainWindowServices services;
        services.defaults = defaults.get();
        services.hud = &hud;
        services.live = &live;
        services.pinch = pinch.get();
        services.scheduler = &scheduler;
        window = std::make_unique<MainWindow>(store, nav, *scale, services);
        window->show();
        return *window;
    }

    // The page of the highlighted sidebar row, if any.
    std::optional<S> highlightedRow() const { return window->sidebarColumn()->pageList()->highlightedPage(); }

    // Call this only while the rail is shown: iconRail() is null while the sidebar is visible. The
    // result is a snapshot, so take it again after the layout changes.
    std::vector<S> railPages() const
    {
        std::vector<S> out;
        for (RailButton* button : window->iconRail()->pageButtons())
            out.push_back(button->page());
        return out;
    }

    // The order matters: hud is built from scheduler, scale and pinch point to hud, and the
    // window, declared last, is destroyed before all that it uses.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> pinch;
    test::ScriptedPresenter presenter;
    DatabaseStore store;
    NavigationState nav;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, TitleAndEditedMarkerFollowTheStore)
{
    MainWindow& w = open();
    MainToolbar* toolbar = w.mainToolbar();
    // What the desktop shows: the desktop's own mark of unsaved changes.
    const auto shown = [&w] { return w.windowHandle()->title(); };
    // Qt treats [*] in a window title as the place of the modified mark: it becomes an asterisk
    // while the window is modified and vanishes otherwise. windowTitle() keeps the placeholder,
    // while the native window's title has it resolved.
    EXPECT_EQ(w.windowTitle(), store.displayTitle() + QStringLiteral("[*] \u2014 Quorvel"));
    EXPECT_EQ(shown(), store.displayTitle() + QStringLiteral(" \u2014 Quorvel"));
    EXPECT_FALSE(w.isWindowModified());
    EXPECT_EQ(w.windowSubtitle(), QString());
    EXPECT_FALSE(toolbar->dirtyDotAction()->isVisible());

    // One edit covers two things: the empty name falls back to "Untitled Database", and the
    // undoable change makes the store dirty.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Database"), [](TeamDatabase& db) { db.name.clear(); }));
    EXPECT_EQ(shown(), QStringLiteral("Untitled Database* \u2014 Quorvel"));
    EXPECT_TRUE(w.isWindowModified());
    EXPECT_EQ(w.windowSubtitle(), QStringLiteral("Edited"));
    EXPECT_TRUE(toolbar->dirtyDotAction()->isVisible());
    EXPECT_EQ(toolbar->widgetForAction(toolbar->dirtyDotAction())->toolTip(), QStringLiteral("Unsaved changes"));

    // Save As gives the database a file: the title is its base name.
    const QString path = dir.filePath(QStringLiteral("Spring Team.v2.rurozu"));
    // The store has no path yet, so the Save button must ask, and this is the answer it gets. Only
    // the last suffix is dropped for the title: "Spring Team.v2.rurozu" becomes "Spring Team.v2".
    presenter.saveAnswer = path;
    toolbar->saveAction()->trigger();
    EXPECT_EQ(presenter.savePanels.size(), 1);
    EXPECT_EQ(store.currentPath(), path);
    EXPECT_EQ(shown(), QStringLiteral("Spring Team.v2 \u2014 Quorvel"));
    EXPECT_FALSE(w.isWindowModified());
    EXPECT_FALSE(toolbar->dirtyDotAction()->isVisible());

    // Later presses save to that file without asking, and report success.
    store.clearLastMessage();
    toolbar->saveAction()->trigger();
    // The count is still 1, from the first save, so no second panel was opened. The message was
    // cleared beforehand, so the one found below comes from this save.
    EXPECT_EQ(presenter.savePanels.size(), 1);
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Saved"));
    EXPECT_FALSE(toolbar->dirtyDotAction()->isVisible());
    EXPECT_EQ(shown(), QStringLiteral("Spring Team.v2 \u2014 Quorvel"));

    // A file whose name holds the mark itself shows it as written.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Database"), [](TeamDatabase& db) { db.name = QStringLiteral("B"); }));
    // An unescaped [*] from the file name would be taken for Qt's placeholder and disappear from
    // the title. Here it has to survive as text, both when clean and after the next edit, when the
    // real mark adds its asterisk at the end.
    presenter.saveAnswer = dir.filePath(QStringLiteral("Team [*] A.rurozu"));
    ASSERT_TRUE(store.saveAs());
    EXPECT_EQ(shown(), QStringLiteral("Team [*] A \u2014 Quorvel"));
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Database"), [](TeamDatabase& db) { db.name = QStringLiteral("C"); }));
    EXPECT_EQ(shown(), QStringLiteral("Team [*] A* \u2014 Quorvel"));
}

TEST_F(MainWindowTest, TheWindowIconIsTheBrandMarkAtEverySize)
{
    MainWindow& w = open();
    const QIcon icon = w.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int edge : applicationIconSizes()) {
        SCOPED_TRACE(edge);
        // QIcon does not enlarge a smaller picture to fill a request, so a missing size shows up
        // as a wrong picture size.
        const QImage picture = icon.pixmap(QSize(edge, edge)).toImage();
        ASSERT_EQ(picture.size(), QSize(edge, edge)) << "drawn at that size, not scaled from another";
        // The mark's navy face fills the middle; the corners stay clear.
        const QColor middle = picture.pixelColor(edge / 2, edge * 3 / 4);
        EXPECT_EQ(middle.alpha(), 255);
        EXPECT_LT(middle.lightness(), 128);
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    }
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
}

// Three launches share one settings file; destroying the window stands for quitting. The first
// stores a plain geometry, the second restores it and quits maximised, and the third must come
// back maximised with the plain size still underneath.
TEST_F(MainWindowTest, SizePlaceAndMaximisedStateAreRememberedAcrossLaunches)
{
    {
        MainWindow& w = open();
        ASSERT_TRUE(waitUntil([&] { return w.isVisible(); }));
        w.setGeometry(QRect(QPoint(40, 30), QSize(720, 540)));
        test::settle(50);
        // The geometry has to be in the settings once the window is gone. The reference w dangles
        // from here on, which is why each launch has its own scope.
        window.reset();
    }
    ASSERT_TRUE(defaults->contains(QStringLiteral("mainWindow.geometry")));
    {
        MainWindow& w = open();
        test::settle(50);
        EXPECT_EQ(w.size(), QSize(720, 540));
        EXPECT_EQ(w.geometry().topLeft(), QPoint(40, 30));
        w.showMaximized();
        ASSERT_TRUE(waitUntil([&] { return w.isMaximized(); }));
        window.reset();
    }
    MainWindow& w = open();
    EXPECT_TRUE(waitUntil([&] { return w.isMaximized(); }));
    // Leaving the maximised state reveals whether the 720 by 540 size was kept along with it or
    // overwritten by the screen-filling one.
    w.showNormal();
    EXPECT_TRUE(waitUntil([&] { return w.size() == QSize(720, 540); })) << "the size under the maximised one";
}

TEST_F(MainWindowTest, TheMinimumSizeNeverExceedsTheScreensAvailableArea)
{
    MainWindow& w = open();
    ASSERT_TRUE(waitUntil([&] { return w.isVisible(); }));
    // The screen's area, less the frame the desktop draws around the window.
    const QMargins frame = w.windowHandle()->frameMargins();
    const QSize room = w.screen()->availableGeometry().size()
        - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Larger than the screen in one direction, then in both, then smaller.
    const QSize cases[] = {QSize(1080, room.height() + 200), QSize(room.width() + 1, room.height() + 1),
                           QSize(1080, 700).boundedTo(room)};
    // boundedTo takes the smaller value in each direction separately. With a room of 1920 by 1000,
    // the cases 1080 by 1200, 1921 by 1001 and 1080 by 700 give 1080 by 1000, 1920 by 1000 and
    // 1080 by 700.
    for (const QSize& wanted : cases) {
        SCOPED_TRACE(wanted.height());
        w.setPreferredMinimumSize(wanted);
        EXPECT_EQ(w.minimumSize(), wanted.boundedTo(room));
        EXPECT_LE(w.minimumSizeHint().height(), room.height()) << "nor does the content's own minimum";
    }
}

TEST_F(MainWindowTest, SaveOnANeverSavedDatabaseCanBeCancelled)
{
    MainWindow& w = open();
    const QString title = w.windowTitle();
    // No saveAnswer was scripted, so the panel is asked for once and yields no file. The store
    // must then be as it was: no path, not dirty, same title.
    w.mainToolbar()->saveAction()->trigger();
    EXPECT_EQ(presenter.savePanels.size(), 1);
    EXPECT_TRUE(store.currentPath().isEmpty());
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(w.windowTitle(), title);
}

TEST_F(MainWindowTest, BackupWritesIntoTheBackupsFolder)
{
    MainWindow& w = open();
    const QString folder = dir.filePath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The cleared name makes the backup's file name start with the fallback title, and the folder
    // preference directs it into the temporary directory.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.name.clear();
        db.preferences.backupDirectory = folder;
    }));
    w.mainToolbar()->backupAction()->trigger();
    const QStringList written = QDir(folder).entryList({QStringLiteral("*.qvlbak")}, QDir::Files);
    // Exactly one file: a press that wrote nothing, or wrote twice, fails here before first() is
    // used.
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.first().startsWith(QStringLiteral("Untitled Database [")));
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Backup saved"));
    // The toast shows it.
    EXPECT_TRUE(w.messageToast()->isShowing());
}

TEST_F(MainWindowTest, ToolbarHoldsItsGroupInOrderAndNavigates)
{
    MainWindow& w = open();
    MainToolbar* toolbar = w.mainToolbar();
    QStringList texts;
    for (QAction* action : toolbar->groupActions())
        texts.append(action->text());
    // The first action has no text, so the checks on enabled actions below skip it with mid(1).
    EXPECT_EQ(texts, (QStringList{QString(), QStringLiteral("Save"), QStringLiteral("Backup"),
                                  QStringLiteral("Import"), QStringLiteral("Export"), QStringLiteral("Reports"),
                                  QStringLiteral("Customize Sidebar")}));
    EXPECT_EQ(toolbar->saveAction()->toolTip(),
              QStringLiteral("Save (%1)").arg(QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText)));
    EXPECT_EQ(toolbar->customizeAction()->toolTip(), QStringLiteral("Choose which programs appear in the sidebar"));
    for (QAction* action : toolbar->groupActions().mid(1))
        EXPECT_TRUE(action->isEnabled());

    // The page buttons select their pages, hidden in the sidebar or not.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db.preferences.sidebarLayout = SidebarLayout{{QStringLiteral("importData")}, {}};
    }));
    const struct {
        QAction* action;
        S page;
    } buttons[] = {{toolbar->importAction(), S::importData},
                   {toolbar->exportAction(), S::exportData},
                   {toolbar->reportsAction(), S::reports}};
    for (const auto& b : buttons) {
        // Moving to another page first makes each trigger cause a real change; otherwise a button
        // that did nothing could pass on the selection left by the one before.
        nav.setSelection(S::about);
        b.action->trigger();
        EXPECT_EQ(nav.selection(), b.page);
        EXPECT_EQ(w.currentPageItem(), b.page);
        // A page hidden in the sidebar has no row to highlight.
        EXPECT_EQ(highlightedRow(), b.page == S::importData ? std::nullopt : std::optional(b.page));
    }

    // The sync subsystem's button goes last and opens the iCloud Sync page.
    auto* sync = new QToolButton;
    sync->setText(QStringLiteral("iCloud Sync"));
    toolbar->setCloudSyncButton(sync);
    // The seven actions listed above plus the new one. The last action of the whole toolbar must
    // also be the last of the group, so nothing follows the button.
    EXPECT_EQ(toolbar->groupActions().size(), 8);
    EXPECT_EQ(toolbar->actions().last(), toolbar->groupActions().last());
    sync->click();
    EXPECT_EQ(nav.selection(), S::icloudSync);
}

// The lightness of the most opaque pixel of an action's icon.
int iconInkLightness(const QAction* action)
{
    const QImage image = action->icon().pixmap(QSize(18, 18)).toImage();
    QColor ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The default colour is invalid, so the first pixel is taken whatever its alpha; after
            // that a pixel must be strictly more opaque to replace it. This passes over the
            // blended edges of the strokes, whose partial alpha would make the reading unreliable.
            if (!ink.isValid() || c.alpha() > ink.alpha())
                ink = c;
        }
    }
    return ink.lightness();
}

TEST_F(MainWindowTest, ToolbarIconsFollowTheAppearance)
{
    MainWindow& w = open();
    // Lightness runs from 0 to 255. Dark ink must stay under 100 and light ink over 150, so the
    // gap keeps a middling grey from passing as either.
    EXPECT_LT(iconInkLightness(w.mainToolbar()->saveAction()), 100);
    EXPECT_LT(iconInkLightness(w.toggleSidebarAction()), 100);
    QApplication::setPalette(darkPalette());
    // Lets pending events be handled, so the icons have had their chance to be redrawn before they
    // are read.
    QApplication::processEvents();
    EXPECT_GT(iconInkLightness(w.mainToolbar()->saveAction()), 150);
    EXPECT_GT(iconInkLightness(w.toggleSidebarAction()), 150);
    QApplication::setPalette(lightPalette());
}

// Calls the router directly, with no window open. Home and About have their own page types and
// every other item must give a placeholder carrying its own title, so an item added to the
// enumeration is covered too.
TEST_F(MainWindowTest, RouterMakesOnePageForEverySelection)
{
    DataWindowStore dataWindow(*defaults);
    PageEnvironment environment{store, nav, *scale, dataWindow};
    for (S item : allCases<S>()) {
        SCOPED_TRACE(rawValue(item).toStdString());
        std::unique_ptr<QWidget> page(makePage(item, environment));
        if (item == S::home) {
            EXPECT_NE(qobject_cast<HomeView*>(page.get()), nullptr);
            continue;
        }
        if (item == S::about) {
            auto* about = qobject_cast<AboutView*>(page.get());
            ASSERT_NE(about, nullptr);
            EXPECT_FALSE(about->showCustomize());
            continue;
        }
        auto* placeholder = qobject_cast<PagePlaceholder*>(page.get());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->page(), item);
        EXPECT_EQ(placeholder->titleLabel()->text(), sidebarItemTitle(item));
    }
    // No selection gives the same page type as Home.
    std::unique_ptr<QWidget> none(makePage(std::nullopt, environment));
    EXPECT_NE(qobject_cast<HomeView*>(none.get()), nullptr);
}

TEST_F(MainWindowTest, AHandedOverPageMakerReplacesThePlaceholderUntilRemoved)
{
    DataWindowStore dataWindow(*defaults);
    PageEnvironment environment{store, nav, *scale, dataWindow};
    const StoreFace* seenStore = nullptr;
    // The factory notes the address of the store it is given, which proves that the page works on
    // the environment's store and not on a copy.
    setPageFactory(S::meets, [&seenStore](const PageEnvironment& env) {
        seenStore = &env.store;
        auto* page = new QLabel(QStringLiteral("meets page"));
        return page;
    });
    std::unique_ptr<QWidget> page(makePage(S::meets, environment));
    auto* label = qobject_cast<QLabel*>(page.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("meets page"));
    EXPECT_EQ(seenStore, &store);
    // Other pages keep their placeholder.
    std::unique_ptr<QWidget> other(makePage(S::entries, environment));
    EXPECT_NE(qobject_cast<PagePlaceholder*>(other.get()), nullptr);

    // An empty factory removes the registration. The registration is not held by the fixture, and
    // the lambda refers to a local variable, so it must not stay behind after this test.
    setPageFactory(S::meets, {});
    std::unique_ptr<QWidget> again(makePage(S::meets, environment));
    EXPECT_NE(qobject_cast<PagePlaceholder*>(again.get()), nullptr);
}

TEST_F(MainWindowTest, ClickingASidebarRowShowsItsPage)
{
    MainWindow& w = open();
    SidebarPageList* list = w.sidebarColumn()->pageList();
    auto* model = dynamic_cast<SidebarListModel*>(list->model());
    ASSERT_NE(model, nullptr);
    for (S page : {S::meets, S::athletes}) {
        const QModelIndex row = model->indexOf(page);
        ASSERT_TRUE(row.isValid());
        // The row may lie outside the visible part of the list; scrolling first puts its centre
        // inside the viewport, where the click can land.
        list->scrollTo(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
        EXPECT_EQ(nav.selection(), std::optional<S>(page));
        EXPECT_EQ(w.currentPageItem(), page);
        EXPECT_EQ(highlightedRow(), std::optional<S>(page));
    }
}

TEST_F(MainWindowTest, OnlyTheSelectedPageExistsAtTheContentZoom)
{
    MainWindow& w = open();
    EXPECT_EQ(w.currentPageItem(), S::home);
    // A QPointer turns null when its widget is deleted, so it can show later that the old page is
    // really gone.
    QPointer<QWidget> home = w.currentPage();

    nav.setSelection(S::filters); // listed in no section, shown all the same
    EXPECT_EQ(w.currentPageItem(), S::filters);
    EXPECT_FALSE(highlightedRow().has_value());
    // Delivers the postponed deletions by hand, since no event loop runs between these lines to do
    // it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(home.isNull());
    EXPECT_EQ(w.pageColumn()->findChildren<PagePlaceholder*>().size(), 1);

    // Selecting the shown page again changes nothing.
    QPointer<QWidget> filters = w.currentPage();
    nav.setSelection(S::filters);
    // The same pointer means the page was kept and not rebuilt, which would have lost whatever
    // state it held.
    EXPECT_EQ(w.currentPage(), filters.data());

    // The zoom changes while the page is on show, so it has to reach widgets that already exist,
    // the toast's card as well as the page.
    scale->setContentFactor(1.5);
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(w.currentPage()), 1.5);
    EXPECT_EQ(ZoomEnvironment::pageZoomContext(w.currentPage()), std::nullopt);
    EXPECT_EQ(ZoomEnvironment::pageZoomContext(w.messageToast()->card()), std::nullopt);
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(w.messageToast()->card()), 1.5);
    // A pinch over the page area zooms the page content.
    ZoomRegionMarker* region = pinch->region(&w, w.pageColumn()->mapTo(&w, w.pageColumn()->rect().center()));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->target(), ZoomTarget::content);
}

TEST_F(MainWindowTest, NoSelectionBecomesHomeAndAPendingImportShowsTheImportPage)
{
    // Set before the window exists, so no change signal can reach it; the window has to look at
    // the pending path itself when it opens.
    store.setPendingImportPath(dir.filePath(QStringLiteral("meet.hy3")));
    MainWindow& w = open();
    // A file handed over before the window was shown.
    EXPECT_EQ(nav.selection(), S::importData);

    // The correction is made in the navigation state itself, not just in what the window shows, so
    // others reading the selection see Home as well.
    nav.setSelection(std::nullopt);
    EXPECT_EQ(nav.selection(), S::home);
    EXPECT_EQ(w.currentPageItem(), S::home);

    store.setPendingImportPath(QString());
    EXPECT_EQ(nav.selection(), S::home) << "no file selects nothing";
    // Selecting the import page works again for a second file, after the first has been cleared
    // and the user has moved elsewhere.
    store.setPendingImportPath(dir.filePath(QStringLiteral("entries.cl2")));
    EXPECT_EQ(nav.selection(), S::importData);
}

TEST_F(MainWindowTest, HiddenSidebarIsRememberedAndTheRailExpandsIt)
{
    defaults->setValue(QString::fromLatin1(kSidebarVisibleKey), false);
    MainWindow& w = open();
    EXPECT_EQ(w.columnVisibility(), ColumnVisibility::detailOnly);
    ASSERT_NE(w.iconRail(), nullptr);
    EXPECT_TRUE(w.sidebarColumn()->isHidden());
    EXPECT_EQ(w.iconRail()->selection(), S::home);
    EXPECT_EQ(w.toggleSidebarAction()->text(), QStringLiteral("Show Sidebar"));

    w.iconRail()->expandButton()->click();
    EXPECT_EQ(w.columnVisibility(), ColumnVisibility::all);
    // The fallback is the opposite of the expected value, here and in the check after hiding, so a
    // setting that was not stored fails the test.
    EXPECT_TRUE(defaults->boolValue(QString::fromLatin1(kSidebarVisibleKey), false));
    EXPECT_EQ(w.iconRail(), nullptr);
    // The rail goes at once while the column is still moving. The column's width is therefore
    // checked only after the animation has ended; until then it may be anything on the way to 240.
    EXPECT_TRUE(w.isSidebarAnimating());
    ASSERT_TRUE(waitUntil([&] { return !w.isSidebarAnimating(); }));
    EXPECT_FALSE(w.sidebarColumn()->isHidden());
    EXPECT_EQ(w.splitView()->sizes().value(0), 240);

    // The split view's toggle (Ctrl+Alt+S) hides it again.
    EXPECT_EQ(w.toggleSidebarAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    w.toggleSidebarAction()->trigger();
    EXPECT_EQ(w.columnVisibility(), ColumnVisibility::detailOnly);
    EXPECT_FALSE(defaults->boolValue(QString::fromLatin1(kSidebarVisibleKey), true));
    EXPECT_NE(w.iconRail(), nullptr);
    // On hiding, the rail appears immediately, but the column is hidden only when its animation
    // has run out.
    ASSERT_TRUE(waitUntil([&] { return w.sidebarColumn()->isHidden(); }));
}

TEST_F(MainWindowTest, StoredVisibleSidebarIsWrittenBackOnAppearance)
{
    // Shows that the value found at the end was written by opening the window; the sidebar's
    // visibility is stored even though nobody changed it.
    ASSERT_FALSE(defaults->contains(QString::fromLatin1(kSidebarVisibleKey)));
    MainWindow& w = open();
    EXPECT_EQ(w.columnVisibility(), ColumnVisibility::all);
    EXPECT_EQ(w.iconRail(), nullptr);
    EXPECT_TRUE(defaults->boolValue(QString::fromLatin1(kSidebarVisibleKey), false));
}

TEST_F(MainWindowTest, SidebarAndRailFollowTheCustomizingSheet)
{
    MainWindow& w = open();
    nav.setSelection(S::entries);
    w.mainToolbar()->customizeAction()->trigger();
    ASSERT_TRUE(w.showCustomize());
    QDialog* dialog = w.customizeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(hasAttachedSheet(&w));
    SidebarCustomizeSheet* sheet = w.customizeSheet();
    // Each click turns one page off. Together the five empty the Meets section, which takes it out
    // of the list while the page on show is one of those hidden.
    for (S page : {S::meets, S::entries, S::entriesGrid, S::results, S::scoring})
        sheet->pageToggle(page)->click();

    // The list leaves the Meets section out; the shown page stays, unhighlighted.
    EXPECT_FALSE(w.sidebarColumn()->pageList()->listModel()->indexOf(S::meets).isValid());
    EXPECT_EQ(w.currentPageItem(), S::entries);
    EXPECT_FALSE(highlightedRow().has_value());

    // Return presses Done.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to a checkbox and not to the dialog, because a focused control must not keep
    // Return from closing the sheet. The flag drops at once, while the dialog disappears a little
    // later, hence the wait.
    QApplication::sendEvent(sheet->pageToggle(S::teams), &enter);
    EXPECT_FALSE(w.showCustomize());
    EXPECT_TRUE(waitUntil([&] { return w.customizeDialog() == nullptr; }));

    // The rail still receives the Meets entry, with no pages, and draws nothing for it.
    w.setColumnVisibility(ColumnVisibility::detailOnly);
    SidebarIconRail* rail = w.iconRail();
    ASSERT_NE(rail, nullptr);
    // Asserted before indexing: the empty section keeps its place at index 3 in the rail's data,
    // although the sidebar list drops it.
    ASSERT_EQ(rail->sections().size(), 8u);
    EXPECT_EQ(rail->sections()[3].title, QStringLiteral("Meets"));
    EXPECT_TRUE(rail->sections()[3].pages.empty());
    std::vector<S> pages = railPages();
    EXPECT_EQ(std::count(pages.begin(), pages.end(), S::meets), 0);
    // The rail knows the selected page even when no button stands for it, so none may look
    // selected.
    EXPECT_EQ(rail->selection(), S::entries);
    for (RailButton* button : rail->pageButtons())
        EXPECT_FALSE(button->isSelected());

    // Opening another database's layout (here: the layout undone) shows at once.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.preferences.sidebarLayout.reset(); }));
    // Read again, since the earlier vector still describes the rail before the layout was undone.
    // The count must be 1: the page is back, and not twice.
    pages = railPages();
    EXPECT_EQ(std::count(pages.begin(), pages.end(), S::meets), 1);
    EXPECT_TRUE(w.sidebarColumn()->pageList()->listModel()->indexOf(S::meets).isValid());
}

TEST_F(MainWindowTest, SheetFollowsTheContentZoomAndClosesWithTheFlag)
{
    MainWindow& w = open();
    w.openCustomizeSheet();
    SidebarCustomizeSheet* sheet = w.customizeSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(sheet), 1.0);
    scale->setContentFactor(1.2);
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(sheet), 1.2);
    // 504 is 420 times 1.2: an open sheet takes on the new zoom in its width too, without being
    // reopened.
    EXPECT_EQ(sheet->width(), 504);

    w.openCustomizeSheet(); // already shown: still one sheet
    EXPECT_EQ(w.customizeSheet(), sheet);
    // Closing through the flag clears it at once; the dialog itself may take some turns of the
    // event loop to go.
    w.setShowCustomize(false);
    EXPECT_FALSE(w.showCustomize());
    EXPECT_TRUE(waitUntil([&] { return w.customizeDialog() == nullptr; }));
}

} // namespace
} // namespace qvl
