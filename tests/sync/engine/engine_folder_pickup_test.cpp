// Two computers syncing through one shared folder on the real clock, with
// the real dataset adapters and each its own folder watcher: an edit on one
// reaches the other with no one asking, and an idle copy leaves the folder
// alone.

#include "sync/engine/engine_test_support.h"

#include "common/test_support.h"

#include "sync/engine/cloud_sync_services.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QTimer>

namespace engine_folder_pickup_test {

using namespace qvl;
using namespace qvl::test;

struct Computer {
    QString name;
    std::unique_ptr<UserDefaults> defaults;
    QString stateRoot;
    ScriptedPresenter presenter;
    DatabaseStore store;
    std::unique_ptr<MacCloudSync> sync;
};

// Waits in the event loop (not spinning) until `done` or `ms` passed.
bool waitFor(qint64 ms, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class FolderPickupTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        cloudFolder = pathIn(QStringLiteral("shared"));
        QDir().mkpath(cloudFolder);
        a = makeComputer(QStringLiteral("A"));
        b = makeComputer(QStringLiteral("B"));
    }
    void TearDown() override
    {
        for (Computer* c : {a.get(), b.get()})
            c->sync.reset();
        syncFilesQueue().waitUntilIdle();
        a.reset();
        b.reset();
        syncFilesQueue().waitUntilIdle();
        StoreFilesTest::TearDown();
    }

    std::unique_ptr<Computer> makeComputer(const QString& name)
    {
        auto c = std::make_unique<Computer>();
        c->name = name;
        c->defaults = std::make_unique<UserDefaults>(pathIn(name + QStringLiteral("-settings.ini")));
        c->defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), cloudFolder);
        c->stateRoot = pathIn(name + QStringLiteral("-state"));
        c->store.setPresenter(&c->presenter);
        return c;
    }

    void startAndTurnOn(Computer& c)
    {
        TaskScheduler& clock = TaskScheduler::mainThread();
        MacCloudSync::Services services{
            *c.defaults,
            c.stateRoot,
            [&clock](const CloudBackendSettings& settings) -> std::unique_ptr<CloudDatabase> {
                if (settings.backend != QLatin1String("folder"))
                    return nullptr;
                return std::make_unique<FolderCloudDatabase>(settings.folderPath, QStringLiteral("Production"), clock);
            },
            clock,
            network,
            &makeEngineAdapters,
        };
        c.sync = std::make_unique<MacCloudSync>(std::move(services));
        c.sync->start(c.store);
        (void)spawn(nullptr, c.sync->turnOn(), clock);
        ASSERT_TRUE(waitFor(60'000, [&c] { return c.sync->engine() && c.sync->meta().firstMergeDone; }))
            << c.name.toStdString();
    }

    static bool hasTeam(const DatabaseStore& store, const QString& name)
    {
        for (const Team& team : store.db().teams) {
            if (team.name == name)
                return true;
        }
        return false;
    }

    NetworkMonitor network;
    QString cloudFolder;
    std::unique_ptr<Computer> a;
    std::unique_ptr<Computer> b;
};

TEST_F(FolderPickupTest, AnEditReachesTheOtherComputerByItselfAndAnIdleCopyTouchesNothing)
{
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.openDatabase(fileA);
    ASSERT_FALSE(a->store.db().teams.isEmpty());
    const QString firstTeam = a->store.db().teams[0].name;
    startAndTurnOn(*a);
    ASSERT_TRUE(waitFor(60'000, [this] { return a->sync->engine()->pendingRecordZoneChanges().isEmpty(); }));
    b->store.openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startAndTurnOn(*b);
    ASSERT_TRUE(waitFor(60'000, [&] { return hasTeam(b->store, firstTeam); }));
    waitFor(3000, [] { return false; });

    // An edit on A; neither computer is asked to sync.
    const QString renamed = QStringLiteral("Renamed On A");
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [&renamed](TeamDatabase& db) { db.teams[0].name = renamed; }));
    QElapsedTimer delay;
    delay.start();
    ASSERT_TRUE(waitFor(60'000, [&] { return hasTeam(b->store, renamed); })) << "the edit did not arrive by itself";
    std::printf("the edit reached the other computer's database %lld ms after it was made\n",
                static_cast<long long>(delay.elapsed()));

    // Idle: no lock taken and no file of the shared folder written over ten
    // seconds.
    waitFor(5000, [] { return false; });
    const QString root = cloudFolder + QStringLiteral("/QuorvelCloud/Production");
    QFileSystemWatcher spy({root + QStringLiteral("/locks"), root});
    int events = 0;
    QObject::connect(&spy, &QFileSystemWatcher::directoryChanged, [&events] { ++events; });
    const auto stamps = [&root] {
        std::map<QString, std::pair<qint64, QDateTime>> out;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            out[info.filePath()] = {info.size(), info.lastModified()};
        }
        return out;
    };
    const auto before = stamps();
    waitFor(10'000, [] { return false; });
    EXPECT_EQ(events, 0);
    EXPECT_EQ(stamps(), before);
}

} // namespace engine_folder_pickup_test
