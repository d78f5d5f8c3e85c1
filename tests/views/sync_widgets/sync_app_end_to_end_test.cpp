// The application with the real engine over a shared folder and the sync
// views installed: sync turned on, quit, a new launch with a fresh database
// opens the synced file, and the toolbar's button reaches the page.

#include "app_fixture.h"

#include "app/main_toolbar.h"
#include "app/page_router.h"
#include "app/sync_engine_binding.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/network_monitor.h"
#include "platform/serial_queue.h"
#include "sync/engine/cloud_sync_services.h"
#include "sync/engine/engine_inside.h"
#include "ui/cloud_sync_views.h"
#include "views/sync/cloud_sync_alerts.h"
#include "views/sync/cloud_sync_home_line.h"
#include "views/sync/cloud_sync_pane.h"
#include "views/sync/cloud_sync_source.h"
#include "views/sync/cloud_sync_toolbar_button.h"

#include <QElapsedTimer>

namespace sync_app_end_to_end_test {

using namespace qvl;

// Keeps the engine and the source outside the application, so that a test can replace the whole
// program while the settings and the files on disk stay.
class SyncAppEndToEndTest : public test::AppFixture {
protected:
    // The order follows who uses whom. The windows hold widgets over the source, and the installed
    // factories hold a plain pointer to it, so both go first; the source refers to the engine and
    // goes before it. File work still queued is finished before the base fixture cleans up.
    void TearDown() override
    {
        app.reset();
        setCloudSyncViews({});
        setPageFactory(SidebarItem::icloudSync, {});
        source.reset();
        engine.reset();
        syncFilesQueue().waitUntilIdle();
        AppFixture::TearDown();
    }

    // A fresh engine and source over the same settings and state, and the
    // views over them.
    QuorvelApp& startProgram()
    {
        // Taken down in the same order as in TearDown(). Waiting for the queue lets the last
        // engine's file work finish before a new engine starts on the same state folder.
        app.reset();
        source.reset();
        engine.reset();
        syncFilesQueue().waitUntilIdle();
        engine = std::make_unique<MacCloudSyncTestAccess>(
            cloudSyncServices(*defaults, dir.filePath(QStringLiteral("state")), scheduler, network));
        source = std::make_unique<MacCloudSyncSource>(*engine, *defaults, scheduler);
        // The factories below copy this plain pointer, so they are valid until the source is
        // replaced.
        CloudSyncSource* views = source.get();
        setPageFactory(SidebarItem::icloudSync,
                       [views](const PageEnvironment& env) { return new CloudSyncPane(*views, env.documentStore); });
        CloudSyncViews installed;
        installed.toolbarButton = [views] { return new CloudSyncToolbarButton(*views); };
        installed.alerts = [views](QWidget*, StorePresenter& presenter) -> QObject* {
            return new CloudSyncAlerts(*views, presenter);
        };
        installed.homeLine = [views](std::function<void()> open) -> QWidget* {
            return new CloudSyncHomeLine(*views, std::move(open));
        };
        setCloudSyncViews(installed);
        // The views and the page factory are installed by now, because the launch builds the
        // window from them. The returned reference ends with the next startProgram().
        QuorvelApp& a = makeApp(syncEngineHooks(*engine));
        launch();
        return a;
    }

    // Each pass handles Qt events, moves the scheduler's clock by 50 and then tests the condition,
    // so a scheduled delay of 1,000 takes 20 passes however short they are. The limit of 30
    // seconds is real time.
    bool runUntil(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30'000) {
            QApplication::processEvents();
            scheduler.advance(50);
            if (done())
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the network monitor outlives the engine and the
    // engine outlives the source.
    NetworkMonitor network;
    std::unique_ptr<MacCloudSyncTestAccess> engine;
    std::unique_ptr<MacCloudSyncSource> source;
};

TEST_F(SyncAppEndToEndTest, SyncOnThroughAFolderThenANewLaunchOpensTheSyncedFileAndTheToolbarReachesThePage)
{
    // Written before the first launch, so the engine finds its folder when it is made.
    defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), dir.filePath(QStringLiteral("cloud")));
    QDir().mkpath(dir.filePath(QStringLiteral("cloud")));
    const QString path = writeDatabase(QStringLiteral("Sharks.rurozu"), database(QStringLiteral("Sharks"), 2));

    {
        QuorvelApp& first = startProgram();
        first.handOverFiles({path});
        ASSERT_TRUE(runUntil([&first, &path] { return first.store().currentPath() == path; }));
        (void)spawn(engine.get(), engine->switching().turnOn(), scheduler);
        // Turning on runs in the background, so its effect is awaited here. Waiting for the first
        // merge keeps the quit from cutting it short.
        ASSERT_TRUE(runUntil([this] { return engine->isEnabled() && engine->meta().firstMergeDone; }));
        EXPECT_TRUE(engine->isActiveForOpenDatabase());
        first.requestQuit();
        ASSERT_TRUE(runUntil([this] { return terminations > 0; }));
    }

    // Another launch: the program starts with its new, empty database; the
    // synced file is opened instead of it.
    QuorvelApp& second = startProgram();
    // Checked without waiting: the synced file has to be open by the time the launch returns.
    EXPECT_EQ(second.store().currentPath(), path);
    EXPECT_EQ(second.store().db().name, QStringLiteral("Sharks"));
    ASSERT_TRUE(runUntil([this] { return engine->isActiveForOpenDatabase(); }));

    MainWindow* window = second.mainWindow();
    ASSERT_NE(window, nullptr);
    auto* button = window->mainToolbar()->findChild<CloudSyncToolbarButton*>();
    ASSERT_NE(button, nullptr);
    // The status after the name depends on how far sync has come, so just the beginning is
    // compared.
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("Folder Sync: "))) << button->toolTip().toStdString();
    button->click();
    ASSERT_TRUE(test::waitUntil([window] { return window->currentPageItem() == SidebarItem::icloudSync; }));
    EXPECT_NE(qobject_cast<CloudSyncPane*>(window->currentPage()), nullptr);
    // The alerts live with the window.
    EXPECT_NE(window->findChild<CloudSyncAlerts*>(), nullptr);
}

} // namespace sync_app_end_to_end_test
