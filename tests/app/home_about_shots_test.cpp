/*
 * Builds a main window over a temporary settings file and a filled database, takes it through
 * pages, palettes and zoom factors, and hands each state to the screenshot check. SetUp() makes
 * the shared objects, open() wires them into a new window, and save() and saveColumn() take the
 * pictures. open() keeps its palette in a member that save() reads, so each picture must follow
 * the palette it is checked against. The settings window is built directly by its test instead.
 */
#include "app/about_view.h"
#include "app/home_view.h"
#include "app/main_window.h"
#include "app/navigation_state.h"
#include "app/pinch_zoom_controller.h"
#include "app/settings_window.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "home_fixture.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/recent_databases.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "ui/page_scroll_area.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Screenshots of the Home page, the Settings & About page and the settings
// window for people to look at, written under $QVL_SHOTS_DIR/app2b/ when
// that is set. Each is also checked for what a person would see at once:
// nothing outside the window or cut off, no text that does not fit, the
// colours of the scheme it was opened in.
class HomeAboutShots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        pinch = std::make_unique<PinchZoomController>(scheduler, hud, live);
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        // Laid out from the current moment, so the fixture's days keep their distance from today
        // whenever the test runs.
        const test::HomeFixture fixture = test::makeHomeFixture(QDateTime::currentDateTime());
        // Loaded without an undo step, which leaves the athlete added next as the only step that
        // can be undone.
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = fixture.db; }));
        EXPECT_TRUE(store.mutate(QStringLiteral("Add Athlete"), [](TeamDatabase& db) {
            Athlete a;
            a.lastName = QStringLiteral("Nakamura");
            a.firstName = QStringLiteral("Hana");
            db.athletes.append(a);
        }));
        for (const char* name : {"Lakeside Masters.rurozu", "Riverside Aquatics 2024.rurozu"}) {
            const QString path = dir.filePath(QString::fromUtf8(name));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{}");
            file.close();
            RecentDatabases::record(path);
        }
    }

    void TearDown() override { QApplication::setPalette(lightPalette()); }

    void open(const QPalette& palette, SidebarItem page, QSize size = QSize(1100, 820))
    {
        scheme = palette;
        QApplication::setPalette(palette);
        // The services hold plain pointers to fixture members, so those must outlive the window;
        // it is declared after them and therefore destroyed first.
        MainWindowServices services;
        services.defaults = defaults.get();
        services.hud = &hud;
        services.live = &live;
        services.pinch = pinch.get();
        services.scheduler = &scheduler;
        services.dataWindow = dataWindow.get();
        // Selected before the window is built, so it comes up on the right page.
        nav.setSelection(page);
        window = std::make_unique<MainWindow>(store, nav, *scale, services);
        window->setPalette(palette);
        window->resize(size);
        window->show();
        test::settle();
    }

    void save(QWidget& widget, const QString& name)
    {
        test::checkScreenshot(widget, QStringLiteral("app2b/") + name, &scheme);
    }

    // The whole scrolling column of a page, not only what the window shows.
    void saveColumn(QScrollArea* scroll, const QString& name)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(scroll, nullptr);
        QWidget* column = scroll->widget();
        // Gives the column its full wanted height at the visible width, so the parts below the
        // fold are drawn. The size is not put back, so the tests save the window itself first.
        column->resize(scroll->viewport()->width(), column->sizeHint().height());
        test::settle();
        save(*column, name);
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    // Takes the scheduler declared above it; members are built from top to bottom, so this order
    // matters.
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> pinch;
    std::unique_ptr<DataWindowStore> dataWindow;
    DatabaseStore store;
    NavigationState nav;
    std::unique_ptr<MainWindow> window;
    QPalette scheme;
};

TEST_F(HomeAboutShots, HomeLightAndDark)
{
    open(lightPalette(), SidebarItem::home);
    save(*window, QStringLiteral("home-light"));
    // The cast gives a HomeView only while the home page is the current one, as open() has just
    // selected it.
    saveColumn(qobject_cast<HomeView*>(window->currentPage())->scrollArea(), QStringLiteral("home-light-full"));

    // The assignment in open() would build the new window before deleting the old, so the old one
    // is dropped first.
    window.reset();
    DataWindow pastYear = dataWindow->window();
    // Only the kind changes; the rest of the stored window is kept. The dark picture thus shows
    // the page under a limited window.
    pastYear.kind = DataWindowKind::pastYear;
    dataWindow->setWindow(pastYear);
    open(darkPalette(), SidebarItem::home);
    save(*window, QStringLiteral("home-dark"));
    saveColumn(qobject_cast<HomeView*>(window->currentPage())->scrollArea(), QStringLiteral("home-dark-full"));
}

TEST_F(HomeAboutShots, HomeOfANewDatabaseZoomedAndNarrow)
{
    // Takes back "Add Athlete", so the page is shown with nothing to undo.
    store.undo();
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db = DatabaseStore::newDatabase(); }));
    // Set before the window exists, so its first layout is already at 125 percent.
    scale->setContentFactor(1.25);
    open(lightPalette(), SidebarItem::home, QSize(900, 700));
    save(*window, QStringLiteral("home-new-125-narrow"));
}

TEST_F(HomeAboutShots, SettingsAndAboutLightAndDark)
{
    open(lightPalette(), SidebarItem::about);
    save(*window, QStringLiteral("about-light"));
    saveColumn(qobject_cast<AboutView*>(window->currentPage())->scrollArea(), QStringLiteral("about-light-full"));

    window.reset();
    scale->setContentFactor(1.5);
    open(darkPalette(), SidebarItem::about);
    save(*window, QStringLiteral("about-dark-150"));
    saveColumn(qobject_cast<AboutView*>(window->currentPage())->scrollArea(), QStringLiteral("about-dark-150-full"));
}

TEST_F(HomeAboutShots, SettingsWindowTabs)
{
    for (const auto& [palette, suffix] : {std::pair{lightPalette(), "light"}, std::pair{darkPalette(), "dark"}}) {
        // open() is not used here, so the palette save() checks against has to be set by hand for
        // each pass.
        scheme = palette;
        QApplication::setPalette(palette);
        SettingsWindow settings(store, nav, *scale, hud);
        settings.setPalette(palette);
        settings.showTab(SettingsTab::preferences);
        test::settle();
        save(settings, QStringLiteral("settings-preferences-") + QLatin1String(suffix));
        settings.showTab(SettingsTab::appearance);
        test::settle();
        save(settings, QStringLiteral("settings-appearance-") + QLatin1String(suffix));
    }
}

} // namespace
} // namespace qvl
