/*
 * Builds a real main window over a temporary settings file and an in-memory database, brings it
 * into a chosen state and hands it to the screenshot check. Each test calls open() with a palette,
 * which also becomes the scheme that save() checks against, so open() has to come before save().
 * Changes made after open(), such as a message or a sheet, are followed by another settle so that
 * the picture shows their result.
 */
#include "ui/appearance.h"
#include "app/main_window.h"
#include "app/navigation_state.h"
#include "app/pinch_zoom_controller.h"
#include "app/sidebar_customize_sheet.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Screenshots of the main window for people to look at, written under
// $QVL_SHOTS_DIR/shell2/ when that is set. Each is also checked for what a
// person would see at once: nothing outside the window or cut off, no text
// that does not fit, the colours of the scheme it was opened in.
class MainWindowShots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings file lives in this directory, so without a valid one nothing below is worth
        // building.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        pinch = std::make_unique<PinchZoomController>(scheduler, hud, live);
        EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
            db.name = QStringLiteral("Riverside Aquatics");
            db.preferences.sidebarLayout = SidebarLayout{{QStringLiteral("ncaaStandards")}, {}};
        }));
        nav.setSelection(SidebarItem::meets);
    }

    // The palette belongs to the application and outlives the fixture, so a dark test would
    // otherwise colour the tests after it.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    void open(const QPalette& palette)
    {
        scheme = palette;
        QApplication::setPalette(palette);
        MainWindowServices services;
        services.defaults = defaults.get();
        services.hud = &hud;
        services.live = &live;
        services.pinch = pinch.get();
        services.scheduler = &scheduler;
        window = std::make_unique<MainWindow>(store, nav, *scale, services);
        window->setPalette(palette);
        window->resize(1100, 720);
        window->show();
        test::settle();
    }

    void save(QWidget& widget, const QString& name)
    {
        test::checkScreenshot(widget, QStringLiteral("shell2/") + name, &scheme);
    }

    // Members are destroyed in reverse order: the window goes before the store, navigation, scale
    // and services it was given, and the scale before the hud it points to.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> pinch;
    DatabaseStore store;
    NavigationState nav;
    std::unique_ptr<MainWindow> window;
    QPalette scheme;
};

TEST_F(MainWindowShots, LightAndDark)
{
    open(lightPalette());
    store.postMessage(QStringLiteral("Saved"), QStringLiteral("Riverside Aquatics.rurozu"));
    test::settle();
    save(*window, QStringLiteral("main-light"));

    // Without this, open() would construct the second window while the first still existed, since
    // the assignment frees the old one last.
    window.reset();
    open(darkPalette());
    store.showError(QStringLiteral("Could not save"),
                    QStringLiteral("The folder is not writable. Choose another place with Save As and try again; "
                                   "your changes are kept until then, and the copy of never-saved work stays "
                                   "in the unsaved work folder of this computer."));
    test::settle();
    save(*window, QStringLiteral("main-dark"));
}

TEST_F(MainWindowShots, ZoomedIn)
{
    // Set before opening, so the window is built at 150% and not rescaled while shown.
    scale->setContentFactor(1.5);
    open(lightPalette());
    store.postMessage(QStringLiteral("Backup saved"), QStringLiteral("Riverside Aquatics-20260301-101500.qvlbak"));
    test::settle();
    save(*window, QStringLiteral("main-zoomed-150"));
}

TEST_F(MainWindowShots, IconRail)
{
    // Stored before opening, because the window takes its starting column visibility from this
    // setting.
    defaults->setValue(QString::fromLatin1(kSidebarVisibleKey), false);
    open(lightPalette());
    save(*window, QStringLiteral("main-icon-rail"));
}

TEST_F(MainWindowShots, CustomizingSheet)
{
    open(lightPalette());
    window->openCustomizeSheet();
    test::settle();
    ASSERT_NE(window->customizeDialog(), nullptr);
    save(*window->customizeDialog(), QStringLiteral("customize-sheet"));

    // Closes the light sheet before its window is destroyed; the dark pass then opens its own
    // sheet at 125%, on a window that was opened at the default zoom.
    window->setShowCustomize(false);
    window.reset();
    open(darkPalette());
    scale->setContentFactor(1.25);
    window->openCustomizeSheet();
    test::settle();
    save(*window->customizeDialog(), QStringLiteral("customize-sheet-dark-125"));
}

} // namespace
} // namespace qvl
