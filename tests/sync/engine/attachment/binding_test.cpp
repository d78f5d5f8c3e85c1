// The bound database file on its own: it is followed through a rename by
// its identity, a copy carrying its ID is told apart from it, and the reason
// sync waits names which of the two is open. Attaching it, without a
// record-zone engine: the state loaded and the safety backup made before the
// engine, and work of an attach that was dropped ending without effect.

#include "sync/engine/attachment/binding.h"
#include "sync/engine/engine_parts_access.h"
#include "sync/engine/fake_engine_parts.h"

#include "common/manual_scheduler.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/zone_sync_engine.h"
#include "platform/task_runner.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/store_files_support.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/outgoing/outgoing_changes.h"
#include "sync/engine/attachment/safety_backup.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/attachment/sync_attachment.h"
#include "sync/engine/status/sync_service_words.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace binding_test {

using namespace qvl;
using namespace qvl::test;

// The record-zone engines of these tests are never made.
class NoEvents : public ZoneSyncDelegate {
public:
    Task<void> handleEvent(ZoneSyncEvent, ZoneSyncEngine&) override { co_return; }
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange>,
                                                                 ZoneSyncEngine&) override
    {
        co_return std::nullopt;
    }
};

class BindingTest : public StoreFilesTest {
protected:
    // Sync runs while `syncing`, turned on and off as attaching says.
    struct Host : RecordingHost {
        explicit Host(BindingTest& test) : test(test) {}
        bool syncIsOn() const override { return test.syncing; }
        bool runsForOpenDatabase() const override { return test.syncing; }
        BindingTest& test;
    };
    struct Attaching : AttachmentHost {
        explicit Attaching(BindingTest& test) : test(test) {}
        bool hasSetupProblem() const override { return false; }
        void publishSetupProblem(const std::optional<QString>&) override {}
        Task<std::optional<QString>> entitlementProblem() override { co_return std::nullopt; }
        CloudBackendSettings backendSettings() const override { return CloudBackendSettings{}; }
        void setAccountDescription(CloudAccountStatus) override {}
        void noteAccountMissing(bool) override {}
        void setWaitingForSignIn(bool) override {}
        SyncNotice accountNotice(CloudAccountStatus) const override { return SyncNotice{}; }
        void bind(const QString& path, const QUuid&) override { test.bindings.push_back(path); }
        void clearBinding() override { test.binding.clearBinding(); }
        void metaLoaded() override { ++test.metaLoads; }
        void backupMade(const QString& name) override { test.backups.push_back(name); }
        bool isWorking() const override { return false; }
        void publishWorking(bool) override {}
        void publishEnabled(bool on) override { test.syncing = on; }
        void publishActiveForOpenDatabase(bool active) override { test.active.push_back(active); }
        void publishHasSyncState(bool has) override { test.hasSyncState.push_back(has); }
        void folderShown(const std::optional<QString>&) override {}
        void fetchingNow() override {}
        void recordSyncTime() override {}
        QString firstSyncSummary(qint64, qint64, qint64) override { return {}; }
        void syncNowClears() override {}
        void engineStateCleared(bool reset) override { test.clears.push_back(reset); }
        BindingTest& test;
    };
    struct Outcomes : SendOutcomes {
        ZoneSyncEngine* engineWithSerial(quint64) const override { return nullptr; }
        void noteAccountGone() override {}
        void setWaitingForSignIn(bool) override {}
        void pauseSendsForServerSetup(bool) override {}
        bool sendsPaused() const override { return false; }
        Task<bool> fetchWith(quint64) override { co_return true; }
        void noteCloudUnreachable() override {}
        void sendsWentThrough() override {}
    };

    void SetUp() override
    {
        StoreFilesTest::SetUp();
        context.setStore(&store);
        host.version = QStringLiteral("9.9 (99) Mac");
    }
    void TearDown() override
    {
        context.endTasks();
        syncFilesQueue().waitUntilIdle();
        StoreFilesTest::TearDown();
    }

    void run(Task<void> task)
    {
        bool done = false;
        context.launch([](Task<void> inner, bool* finished) -> Task<void> {
            co_await std::move(inner);
            *finished = true;
        }(std::move(task), &done));
        ASSERT_TRUE(pumpUntil(scheduler, [&done] { return done; }));
    }

    // Writes a database file with the given ID and opens it.
    QString openDatabaseFile(const QString& name, const QUuid& id)
    {
        TeamDatabase db = databaseWithContent();
        db.databaseID = id;
        const QString path = writeDatabase(db, name);
        open(path);
        return path;
    }
    void open(const QString& path)
    {
        store.files().openDatabase(path);
        EXPECT_TRUE(waitUntil([&] { return store.currentPath() == SyncBinding::standardizedPath(path); }));
    }

    ManualScheduler scheduler;
    QObject life;
    Host host{*this};
    Attaching attaching{*this};
    Outcomes outcomes;
    RecordingKept kept;
    EngineContext context{scheduler, &life, host};
    UserDefaults defaults{pathIn(QStringLiteral("settings.ini"))};
    DatabaseStore store;
    SyncBinding binding{context, defaults};
    SyncStateFiles files{syncFilesQueue(), pathIn(QStringLiteral("state"))};
    SavedState saved{context, files, defaults};
    IncomingChanges incoming{context, saved, PartLink<OutgoingForIncoming>(outgoing), PartLink<KeptForIncoming>(kept)};
    OutgoingChanges outgoing{context, saved, files, incoming, PartLink<KeptForOutgoing>(kept), outcomes};
    NoEvents delegate;
    // No backend is made: an engine asked for stops at asking for its backend.
    SyncAttachment attachment{context,  saved,    incoming, outgoing, files, binding, delegate, attaching,
                              [this](const CloudBackendSettings&) -> std::unique_ptr<CloudDatabase> {
                                  ++enginesAsked;
                                  return nullptr;
                              }};
    bool syncing = false;
    int enginesAsked = 0;
    int metaLoads = 0;
    std::vector<QString> backups;
    std::vector<bool> clears;
    std::vector<QString> bindings;
    std::vector<bool> active;
    std::vector<bool> hasSyncState;
};

// Writes a state file into a state folder.
void writeMeta(const QString& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile meta(QDir(folder).filePath(QStringLiteral("meta.json")));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write("{}");
}

TEST_F(BindingTest, TheBoundFileIsFollowedThroughARenameAndACopyIsNot)
{
    const QUuid id = QUuid::createUuid();
    const QString path = openDatabaseFile(QStringLiteral("Lions.rurozu"), id);
    EXPECT_EQ(binding.bind(path, id), SyncBinding::standardizedPath(path));
    EXPECT_EQ(binding.boundDatabaseID(), std::optional<QUuid>(id));
    EXPECT_TRUE(binding.openDatabaseIsBound());

    const QString copy = pathIn(QStringLiteral("Lions copy.rurozu"));
    ASSERT_TRUE(QFile::copy(path, copy));
    const QString renamed = pathIn(QStringLiteral("Lions 2027.rurozu"));
    ASSERT_TRUE(QFile::rename(path, renamed));

    // The copy carries the same ID and sits in the same folder: only the
    // file's identity tells the renamed file from it.
    EXPECT_EQ(binding.resolveBoundFile(), std::optional<QString>(SyncBinding::standardizedPath(renamed)));
    EXPECT_TRUE(binding.isBoundFile(renamed));
    EXPECT_FALSE(binding.isBoundFile(copy));

    open(copy);
    ASSERT_EQ(store.db().databaseID, std::optional<QUuid>(id));
    EXPECT_FALSE(binding.openDatabaseIsBound());
    EXPECT_EQ(binding.pauseReasonForOpenDatabase(), SyncPauseReason::copyOfSyncedDatabase);
    open(renamed);
    EXPECT_TRUE(binding.openDatabaseIsBound());

    binding.clearBinding();
    EXPECT_FALSE(binding.boundDatabaseID());
    EXPECT_FALSE(binding.resolveBoundFile());
    EXPECT_FALSE(binding.openDatabaseIsBound());
    EXPECT_EQ(binding.pauseReasonForOpenDatabase(), SyncPauseReason::otherDatabase);
}

// A bound ID that does not read binds nothing: no database is taken for the
// bound one on the strength of a damaged setting.
TEST_F(BindingTest, ABoundIDThatDoesNotReadBindsNothing)
{
    // Nothing saved is open yet.
    EXPECT_EQ(binding.pauseReasonForOpenDatabase(), SyncPauseReason::notSaved);
    const QUuid id = QUuid::createUuid();
    const QString path = openDatabaseFile(QStringLiteral("Lions.rurozu"), id);
    binding.bind(path, id);
    for (const QVariant& stored : {QVariant(QStringLiteral("not-a-uuid")), QVariant(QString()), QVariant(42)}) {
        defaults.setValue(QString::fromLatin1(SyncBinding::databaseIDKey), stored);
        EXPECT_FALSE(binding.boundDatabaseID()) << stored.toString().toStdString();
        EXPECT_FALSE(binding.openDatabaseIsBound()) << stored.toString().toStdString();
        EXPECT_EQ(binding.pauseReasonForOpenDatabase(), SyncPauseReason::otherDatabase);
    }
}

// Saving replaces the file; the bookmark is made again for the new file only
// while sync runs for it and nothing of it is unsaved.
TEST_F(BindingTest, ASaveRefreshesTheBookmarkOnlyWhileSyncRunsForTheOpenFile)
{
    const QUuid id = QUuid::createUuid();
    const QString path = openDatabaseFile(QStringLiteral("Lions.rurozu"), id);
    binding.bind(path, id);
    const QString key = QString::fromLatin1(SyncBinding::databaseBookmarkKey);
    const QVariant stale = QVariantMap{{QStringLiteral("path"), SyncBinding::standardizedPath(path)},
                                       {QStringLiteral("device"), QStringLiteral("1")},
                                       {QStringLiteral("inode"), QStringLiteral("1")}};
    defaults.setValue(key, stale);

    syncing = false;
    binding.refreshBookmarkAfterSave();
    EXPECT_EQ(defaults.value(key), stale);

    syncing = true;
    binding.refreshBookmarkAfterSave();
    EXPECT_NE(defaults.value(key), stale);
    // The stored path still finds the file when the bookmark names none.
    defaults.setValue(key, stale);
    EXPECT_EQ(binding.resolveBoundFile(), std::optional<QString>(SyncBinding::standardizedPath(path)));
}

// Attaching starts only while sync is on for the bound database that is
// open, and makes the safety backup before the first join's engine.
TEST_F(BindingTest, AttachingTheBoundDatabaseBacksItUpBeforeTheEngine)
{
    const QUuid id = QUuid::createUuid();
    const QString path = openDatabaseFile(QStringLiteral("Lions.rurozu"), id);
    files.setCurrentFolder(files.folder(id));

    syncing = false;
    attachment.attach();
    EXPECT_FALSE(EnginePartsTestAccess::isStarting(attachment));
    syncing = true;
    attachment.attach();
    EXPECT_FALSE(EnginePartsTestAccess::isStarting(attachment)) << "nothing is bound";

    binding.bind(path, id);
    attachment.attach();
    EXPECT_TRUE(EnginePartsTestAccess::isStarting(attachment));
    EXPECT_EQ(EnginePartsTestAccess::startCount(attachment), 1);
    // A second call while the first is on its way starts nothing.
    attachment.attach();
    EXPECT_EQ(EnginePartsTestAccess::startCount(attachment), 1);

    ASSERT_TRUE(pumpUntil(scheduler, [this] { return enginesAsked > 0; }));
    EXPECT_FALSE(EnginePartsTestAccess::isStarting(attachment));
    EXPECT_EQ(enginesAsked, 1);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(backups.front().startsWith(QString::fromLatin1(folderSafetyBackupPrefix)));
    EXPECT_EQ(saved.meta().preSyncBackupName, std::optional<QString>(backups.front()));
    EXPECT_EQ(saved.meta().lastAppVersion, std::optional<QString>(QStringLiteral("9.9 (99) Mac")));
}

// State loaded for an attach that was dropped meanwhile (a detach, another
// database) is not taken: nothing of it reaches the saved state, and no
// engine is made for it.
TEST_F(BindingTest, AStaleAttachGenerationEndsWithoutEffect)
{
    syncing = true;
    LoadedSyncState loaded;
    loaded.meta.firstMergeDone = true;
    loaded.meta.lastAppVersion = QStringLiteral("9.9 (99) Mac");
    loaded.engineState = QByteArray("engine");

    attachment.forget();
    const qint64 current = EnginePartsTestAccess::startCount(attachment);
    run(attachment.beginSession(loaded, current - 1));
    EXPECT_FALSE(saved.meta().firstMergeDone);
    EXPECT_FALSE(saved.engineState());
    EXPECT_EQ(metaLoads, 0);
    EXPECT_EQ(enginesAsked, 0);

    run(attachment.beginSession(loaded, current));
    EXPECT_TRUE(saved.meta().firstMergeDone);
    EXPECT_EQ(saved.engineState(), std::optional<QByteArray>(QByteArray("engine")));
    EXPECT_EQ(metaLoads, 1);
    EXPECT_EQ(enginesAsked, 1);
    EXPECT_TRUE(backups.empty()) << "a database that joined before needs no new backup";
}

// The state files loaded for an attach take the place of what is here, and
// are not written back for themselves; marks made while they loaded are
// laid over them, and the meta is marked for a save only when they changed
// it, or when another version wrote it (whose engine state goes).
TEST_F(BindingTest, LoadedStateIsMarkedForASaveOnlyForWhatChangedIt)
{
    using Reasons = std::map<SyncDataset, HeldDeletionReason>;
    const QString here = QStringLiteral("9.9 (99) Mac");
    struct Case {
        const char* name;
        std::set<SyncDataset> markedSuspect;
        Reasons markedHoldOnce;
        QString loadedVersion;
        bool unsaved;
        std::set<SyncDataset> suspect;
        Reasons holdOnce;
    };
    const Reasons loadedHoldOnce{{SyncDataset::meets, HeldDeletionReason::many}};
    const std::vector<Case> cases{
        {"nothing marked", {}, {}, here, false, {SyncDataset::teams}, loadedHoldOnce},
        {"marks the files hold already", {SyncDataset::teams}, loadedHoldOnce, here, false, {SyncDataset::teams},
         loadedHoldOnce},
        {"a dataset marked suspect", {SyncDataset::timeStandards}, {}, here, true,
         {SyncDataset::teams, SyncDataset::timeStandards}, loadedHoldOnce},
        {"a hold marked", {}, {{SyncDataset::swimResults, HeldDeletionReason::unreadable}}, here, true,
         {SyncDataset::teams},
         {{SyncDataset::meets, HeldDeletionReason::many}, {SyncDataset::swimResults, HeldDeletionReason::unreadable}}},
        {"a hold marked for another reason", {}, {{SyncDataset::meets, HeldDeletionReason::restore}}, here, true,
         {SyncDataset::teams}, {{SyncDataset::meets, HeldDeletionReason::restore}}},
        {"written by another version", {}, {}, QStringLiteral("9.8 (98) Mac"), true, {SyncDataset::teams},
         loadedHoldOnce},
    };
    syncing = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saved.forget(false);
        // Marks made while the files loaded, without an engine: made, not
        // marked for a save.
        saved.changeMeta([&c](SyncMeta& meta) {
            meta.suspect = c.markedSuspect;
            meta.holdOnce = c.markedHoldOnce;
        });
        EnginePartsTestAccess::setMetaUnsaved(saved, false);
        LoadedSyncState loaded;
        loaded.meta.firstMergeDone = true;
        loaded.meta.lastAppVersion = c.loadedVersion;
        loaded.meta.suspect = {SyncDataset::teams};
        loaded.meta.holdOnce = loadedHoldOnce;
        loaded.ledgers[SyncDataset::teams].entries[QStringLiteral("T1")] = SyncLedgerEntry{};
        loaded.engineState = QByteArray("engine");

        attachment.forget();
        run(attachment.beginSession(loaded, EnginePartsTestAccess::startCount(attachment)));

        EXPECT_EQ(EnginePartsTestAccess::metaUnsaved(saved), c.unsaved);
        EXPECT_EQ(saved.meta().suspect, c.suspect);
        EXPECT_EQ(saved.meta().holdOnce, c.holdOnce);
        EXPECT_EQ(saved.meta().lastAppVersion, std::optional<QString>(here));
        EXPECT_EQ(saved.engineState().has_value(), c.loadedVersion == here);
        ASSERT_TRUE(saved.ledger(SyncDataset::teams));
        EXPECT_TRUE(saved.ledger(SyncDataset::teams)->entries.contains(QStringLiteral("T1")));
        EXPECT_TRUE(EnginePartsTestAccess::unsavedLedgers(saved).empty());
    }
}

// Nothing is decided about the open database before the setup is checked.
// Then the bound database open attaches, bound again where it is, with its
// state folder shown; once it is no longer the bound one, the attach on its
// way is dropped; another database opened shows its own folder and is
// never bound for being open.
TEST_F(BindingTest, TheOpenDatabaseAttachesOnlyWhenBoundAndOnceTheSetupIsChecked)
{
    const QUuid id = QUuid::createUuid();
    const QString path = openDatabaseFile(QStringLiteral("Lions.rurozu"), id);
    const QString bound = SyncBinding::standardizedPath(path);
    binding.bind(path, id);
    syncing = true;

    attachment.evaluateOpenDatabase();
    EXPECT_FALSE(EnginePartsTestAccess::isStarting(attachment));
    EXPECT_TRUE(active.empty());

    attachment.noteSetupChecked();
    attachment.evaluateOpenDatabase();
    EXPECT_TRUE(EnginePartsTestAccess::isStarting(attachment));
    EXPECT_EQ(active, std::vector<bool>{true});
    EXPECT_EQ(bindings, std::vector<QString>{bound});
    EXPECT_EQ(binding.folder(), std::optional<QString>(files.folder(id)));
    EXPECT_EQ(files.currentFolder(), files.folder(id));
    // Asked again while the attach is on its way: nothing starts again.
    attachment.evaluateOpenDatabase();
    EXPECT_EQ(EnginePartsTestAccess::startCount(attachment), 1);
    EXPECT_EQ(bindings.size(), 1u);

    binding.clearBinding();
    attachment.evaluateOpenDatabase();
    EXPECT_FALSE(EnginePartsTestAccess::isStarting(attachment));
    EXPECT_EQ(clears, std::vector<bool>{false});
    EXPECT_EQ(active, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(files.currentFolder(), files.folder(id));

    binding.bind(path, id);
    attachment.evaluateOpenDatabase();
    EXPECT_TRUE(EnginePartsTestAccess::isStarting(attachment));
    EXPECT_EQ(bindings, (std::vector<QString>{bound, bound}));
    ASSERT_TRUE(pumpUntil(scheduler, [this] { return enginesAsked > 0; }));
    EXPECT_FALSE(EnginePartsTestAccess::isStarting(attachment));
    EXPECT_EQ(enginesAsked, 1) << "the dropped attach makes no engine";

    const QUuid other = QUuid::createUuid();
    writeMeta(files.folder(other));
    openDatabaseFile(QStringLiteral("Seals.rurozu"), other);
    attachment.evaluateOpenDatabase();
    EXPECT_EQ(clears, std::vector<bool>{false}) << "nothing was attached to drop";
    EXPECT_FALSE(active.back());
    ASSERT_FALSE(hasSyncState.empty());
    EXPECT_TRUE(hasSyncState.back());
    EXPECT_EQ(files.currentFolder(), files.folder(other));
    EXPECT_EQ(bindings.size(), 2u);
}

// Turning off forgets what turning on made for the bound database: its
// binding, its state files (not those of the database open now, whose folder
// is the one shown), the session's state, and an attach under way.
TEST_F(BindingTest, TurningOffForgetsWhatOnMadeForTheBoundDatabase)
{
    const QUuid bound = QUuid::createUuid();
    const QString path = openDatabaseFile(QStringLiteral("Lions.rurozu"), bound);
    binding.bind(path, bound);
    const QUuid other = QUuid::createUuid();
    openDatabaseFile(QStringLiteral("Seals.rurozu"), other);
    attachment.bindStateFolder(files.folder(other));
    writeMeta(files.folder(bound));
    writeMeta(files.folder(other));
    syncing = true;
    EnginePartsTestAccess::metaToSetUp(saved).firstMergeDone = true;
    EnginePartsTestAccess::metaToSetUp(saved).preSyncBackupName = QStringLiteral("Before folder sync - Lions.rurozu");
    outgoing.markDirty({SyncDataset::teams});
    const qint64 generation = EnginePartsTestAccess::startCount(attachment);

    attachment.turnOff(std::nullopt);
    syncFilesQueue().waitUntilIdle();

    EXPECT_FALSE(syncing);
    EXPECT_FALSE(binding.boundDatabaseID());
    EXPECT_FALSE(QFileInfo::exists(QDir(files.folder(bound)).filePath(QStringLiteral("meta.json"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(files.folder(other)).filePath(QStringLiteral("meta.json"))));
    EXPECT_EQ(files.currentFolder(), files.folder(other));
    EXPECT_FALSE(saved.meta().firstMergeDone);
    EXPECT_FALSE(saved.meta().preSyncBackupName);
    EXPECT_TRUE(outgoing.dirty().empty());
    EXPECT_GT(EnginePartsTestAccess::startCount(attachment), generation);
    EXPECT_EQ(clears, std::vector<bool>{true});
}

} // namespace binding_test
