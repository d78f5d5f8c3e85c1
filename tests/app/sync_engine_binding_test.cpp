// The shell's hooks bound to a real sync engine over a shared folder: the
// launch with sync on, and quitting with and without unsent changes.

#include "app_fixture.h"
#include "common/qstring_printer.h"

#include "app/sync_engine_binding.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/network_monitor.h"
#include "platform/serial_queue.h"
#include "sync/engine/cloud_sync_services.h"
#include "sync/engine/engine_inside.h"

#include <QApplication>
#include <QElapsedTimer>

namespace sync_engine_binding_test {

using namespace qvl;

class SyncBindingTest : public test::AppFixture {
protected:
    void TearDown() override
    {
        app.reset();
        engine.reset();
        syncFilesQueue().waitUntilIdle();
        AppFixture::TearDown();
    }

    MacCloudSyncTestAccess& makeEngine()
    {
        defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), dir.filePath(QStringLiteral("cloud")));
        QDir().mkpath(dir.filePath(QStringLiteral("cloud")));
        // The folder a bound engine has been syncing through holds its
        // account; an empty one is waited for.
        FolderCloudStore(dir.filePath(QStringLiteral("cloud")), cloudKitEnvironment()).createAccount();
        engine = std::make_unique<MacCloudSyncTestAccess>(
            cloudSyncServices(*defaults, dir.filePath(QStringLiteral("state")), scheduler, network));
        return *engine;
    }

    // What turning sync on leaves in the settings for the file.
    void bindSyncTo(const QString& path, const QUuid& databaseID)
    {
        defaults->setValue(QString::fromLatin1(MacCloudSync::enabledKey), true);
        defaults->setValue(QString::fromLatin1(MacCloudSync::databaseIDKey), databaseID.toString(QUuid::WithoutBraces));
        defaults->setValue(QString::fromLatin1(MacCloudSync::databasePathKey), path);
    }

    QuorvelApp& makeLoggedApp(SyncEngineHooks hooks)
    {
        QuorvelApp& a = makeApp(std::move(hooks));
        QObject::connect(&a, &QuorvelApp::startUpStepRan, &a, [this](StartUpStep step) { steps.append(step); });
        return a;
    }

    // Lets the engine, the pool's work and the clock run until `done`, the
    // clock `stepMs` a turn.
    bool runUntil(const std::function<bool()>& done, qint64 stepMs = 50)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30'000) {
            QApplication::processEvents();
            scheduler.advance(stepMs);
            if (done())
                return true;
        }
        return false;
    }

    // Moves the test's clock no faster than real time: for a wait whose bound
    // is on the test's clock while the work it waits for (the folder's writes
    // on a pool thread) takes real time, however busy the machine is.
    bool runUntilInRealTime(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        qint64 moved = 0;
        while (waited.elapsed() < 30'000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            const qint64 now = waited.elapsed();
            scheduler.advance(int(now - moved));
            moved = now;
            if (done())
                return true;
        }
        return false;
    }

    NetworkMonitor network;
    std::unique_ptr<MacCloudSyncTestAccess> engine;
    QList<StartUpStep> steps;
};

TEST_F(SyncBindingTest, ALaunchWithSyncOnOpensTheSyncedFileInsteadOfTheLastDatabase)
{
    const QString last = writeDatabase(QStringLiteral("Last.rurozu"), database(QStringLiteral("Last"), 0));
    setRecentDatabases({last});
    TeamDatabase synced = database(QStringLiteral("Synced"), 1);
    synced.databaseID = QUuid::createUuid();
    const QString path = writeDatabase(QStringLiteral("Synced.rurozu"), synced);
    bindSyncTo(path, *synced.databaseID);

    MacCloudSyncTestAccess& sync = makeEngine();
    QuorvelApp& a = makeLoggedApp(syncEngineHooks(sync));
    launch();

    // Opened while the sync step ran, so the last database was not reopened
    // over it.
    const qsizetype started = steps.indexOf(StartUpStep::startSync);
    ASSERT_GE(started, 0);
    EXPECT_FALSE(steps.contains(StartUpStep::reopenLastDatabase));
    EXPECT_EQ(log.count(QStringLiteral("switched")), 1) << log.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(a.store().currentPath(), path);
    EXPECT_EQ(a.store().db().name, QStringLiteral("Synced"));
    EXPECT_TRUE(runUntil([&sync] { return sync.isActiveForOpenDatabase() && sync.meta().firstMergeDone; }));
    EXPECT_TRUE(a.delegate().store() == &a.store());
}

TEST_F(SyncBindingTest, WithSyncOffTheLastDatabaseReopensAndQuittingSavesTheStateAtOnce)
{
    const QString last = writeDatabase(QStringLiteral("Last.rurozu"), database(QStringLiteral("Last"), 0));
    setRecentDatabases({last});
    MacCloudSyncTestAccess& sync = makeEngine();
    QuorvelApp& a = makeLoggedApp(syncEngineHooks(sync));
    launch();
    EXPECT_TRUE(steps.contains(StartUpStep::reopenLastDatabase));
    EXPECT_EQ(a.store().currentPath(), last);

    EXPECT_EQ(a.requestQuit(), TerminateReply::terminateNow);
    EXPECT_TRUE(log.filter(QStringLiteral("ask:")).isEmpty());
}

TEST_F(SyncBindingTest, UnsentChangesAreDrainedBeforeTheOneReply)
{
    TeamDatabase synced = database(QStringLiteral("Synced"), 1);
    synced.databaseID = QUuid::createUuid();
    const QString path = writeDatabase(QStringLiteral("Synced.rurozu"), synced);
    bindSyncTo(path, *synced.databaseID);
    MacCloudSyncTestAccess& sync = makeEngine();
    QuorvelApp& a = makeLoggedApp(syncEngineHooks(sync));
    launch();
    ASSERT_EQ(a.store().currentPath(), path);
    ASSERT_TRUE(runUntil([&sync] {
        return sync.isActiveForOpenDatabase() && sync.meta().firstMergeDone && !sync.hasUnsentChanges();
    }));

    ASSERT_TRUE(a.store().mutate(QStringLiteral("Add Team"), [](TeamDatabase& db) {
        Team team;
        team.name = QStringLiteral("Harbor");
        db.teams.append(team);
    }));
    ASSERT_TRUE(a.store().save(path, false));
    ASSERT_TRUE(runUntil([&sync] { return sync.hasUnsentChanges(); }));

    EXPECT_EQ(a.requestQuit(), TerminateReply::terminateLater);
    EXPECT_EQ(terminations, 0);
    // The drain's bound is on the test's clock while the folder's writes
    // take real time on a pool thread: the clock keeps to real time, so a
    // machine busy with other work still sends within the bound.
    ASSERT_TRUE(runUntilInRealTime([this] { return terminations > 0; }));
    // Ended by the drain, well before the 7 s fallback, and nothing is left
    // to send.
    EXPECT_FALSE(sync.hasUnsentChanges());
    scheduler.advance(8000);
    QApplication::processEvents();
    EXPECT_EQ(terminations, 1);
}

TEST_F(SyncBindingTest, TheHooksOfAnEngineThatIsGoneDoNothing)
{
    SyncEngineHooks hooks = syncEngineHooks(makeEngine());
    engine.reset();
    EXPECT_FALSE(hooks.isActiveForOpenDatabase());
    EXPECT_FALSE(hooks.syncsThroughFolder());
    EXPECT_FALSE(hooks.hasUnsentChanges());
    hooks.saveStateNow();
    hooks.setQuittingWithoutSaving(true);
    int finished = 0;
    hooks.drainPendingSends(std::chrono::milliseconds(4000), [&finished] { ++finished; });
    EXPECT_EQ(finished, 1);
}

} // namespace sync_engine_binding_test
