/*
 * Gives engine tests a sync object whose steps mostly count calls or keep their arguments, and a
 * fixture that builds its surroundings. The fixture prepares a settings file, a cloud folder and a
 * state path, and services() passes them on with factories for the backend and the adapters. A
 * test opens and binds a database, makes and starts the engine, pumps the manual scheduler until a
 * condition holds, and then reads the recorded members. The factories capture the fixture by
 * pointer, so the engine has to be destroyed before the fixture.
 */
#pragma once

// The sync engine under test: the steps built on top of it are scripted and
// recorded, the adapters are fakes, the backend is the folder backend behind
// the fault fake, and the clock is the manual scheduler's.

#include "sync/engine/engine_inside.h"
#include "store/document/document_files.h"

#include "platform/cloud/faulty_cloud_database.h"
#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/network_monitor.h"
#include "platform/user_defaults.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"
#include "store/store_files_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qvl {
// GoogleTest finds this by argument-dependent lookup, so it stands in qvl and not in qvl::test.
// Enum values print as their numbers.
inline void PrintTo(const SyncStatus& status, std::ostream* os)
{
    *os << "status " << int(status.kind) << " count " << status.count << " reason " << int(status.pauseReason)
        << " text \"" << status.text.toStdString() << '"';
}
} // namespace qvl

namespace qvl::test {

// Names an item by its payload's text; "unreadable" has no title.
class FakeAdapter : public CloudSyncAdapter {
public:
    explicit FakeAdapter(SyncDataset dataset) : m_dataset(dataset) {}
    SyncDataset dataset() const override { return m_dataset; }
    Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries) override { co_return std::nullopt; }
    Task<std::optional<QByteArray>> currentPayload(QString) override { co_return std::nullopt; }
    // Drops the records and deletions and hands the ledger back unchanged; the rest of the outcome
    // keeps its defaults. The parameters are taken by value, so the coroutine owns them.
    Task<ApplyOutcome> apply(std::vector<IncomingRecord>, std::vector<QString>, SyncLedger ledger,
                             SyncApplyOptions) override
    {
        ApplyOutcome outcome;
        outcome.ledger = std::move(ledger);
        co_return outcome;
    }
    qint64 reapplyLedger(const std::set<QString>&, const SyncLedger&, bool) override { return 0; }
    bool restore(const QByteArray&) override { return false; }
    // Compares bytes, so two payloads with the same meaning but different formatting count as
    // different.
    bool samePayload(const QByteArray& a, const QByteArray& b) override { return a == b; }
    std::optional<QString> title(const QByteArray& payload) override
    {
        if (payload == "unreadable")
            return std::nullopt;
        // The payload "p", the default of incoming(), gets the title "p". An empty payload gets an
        // empty title, which is not the same as no title.
        return QString::fromUtf8(payload);
    }
    bool isPristine(const QByteArray&) override { return false; }
    QByteArray mergeUnknownKeys(const QByteArray& payload, const QByteArray&) override { return payload; }

private:
    SyncDataset m_dataset;
};

// Records what the engine asks of the steps built on it.
class ScriptedSync : public MacCloudSyncTestAccess,
                     private OutgoingChanges::Steps,
                     private IncomingChanges::Steps,
                     private SavedState::Steps,
                     private EngineReports::Steps,
                     private ZoneSyncDelegate {
public:
    // Hands this object to each engine part as the receiver of its steps. The step interfaces are
    // private bases, so these casts compile only inside the class.
    explicit ScriptedSync(Services services, QObject* parent = nullptr) : MacCloudSyncTestAccess(std::move(services), parent)
    {
        m_reports.standIn(static_cast<EngineReports::Steps&>(*this));
        m_events.standIn(static_cast<ZoneSyncDelegate&>(*this));
        m_outgoing.standIn(static_cast<OutgoingChanges::Steps&>(*this));
        m_incoming.standIn(static_cast<IncomingChanges::Steps&>(*this));
        m_saved.standIn(static_cast<SavedState::Steps&>(*this));
    }
    // This step and scheduleDiff are not scripted: both go back to the code in m_outgoing, so
    // tests exercise the real behaviour there.
    bool saveFileBeforeSending() override { return m_outgoing.saveFileBeforeSendingHere(); }
    void scheduleDiff(double seconds) override { m_outgoing.scheduleDiffHere(seconds); }

    std::vector<std::set<SyncDataset>> localChanges;
    int localDiffRuns = 0;
    // Pairs each dataset with the firstMerge flag it was diffed with, in call order.
    std::vector<std::pair<SyncDataset, bool>> diffs;
    std::vector<SyncDataset> applied;
    std::vector<ArrivingBatch> appliedBatches;
    // Runs while a dataset's batch is applied (inside the exclusive section).
    std::function<void(SyncDataset)> whileApplying;
    // Runs inside each dataset diff.
    std::function<void(SyncDataset)> whileDiffing;
    qint64 savesPerDiff = 0;
    // How long each dataset diff takes on the manual clock.
    std::chrono::milliseconds diffDuration{0};
    int parkedRetries = 0;
    int parkedCountRefreshes = 0;
    int syncedFileDateRefreshes = 0;
    int syncTimeRecords = 0;
    std::vector<CloudAccountStatus> accountDescriptions;
    int stateSaveRequests = 0;
    std::vector<ZoneSyncEvent::Kind> events;

    using MacCloudSyncTestAccess::bufferArriving;
    // The class name is needed in these setters: a plain setDiffRunning would find this
    // one-argument member instead.
    void setDiffRunning(bool running) { EnginePartsTestAccess::setDiffRunning(m_outgoing, running); }
    void setSending(qint64 sending) { EnginePartsTestAccess::setSending(m_outgoing, sending); }
    void setFetching(qint64 fetching) { EnginePartsTestAccess::setFetching(m_outgoing, fetching); }
    void setFirstMergeDone(bool done) { EnginePartsTestAccess::metaToSetUp(m_saved).firstMergeDone = done; }
    void setZoneReady(bool ready) { EnginePartsTestAccess::metaToSetUp(m_saved).zoneReady = ready; }
    void setSyncedFileDate(const QDateTime& date) { EnginePartsTestAccess::metaToSetUp(m_saved).syncedFileDate = date; }
    void setAccountMissing(bool missing) { m_accountMissing = missing; }
    void setProblem(ProblemSource source, const QString& text) { m_problems[source] = text; }
    void clearProblems() { m_problems.clear(); }
    // Replaces the dirty set instead of adding to it. With teams dirty, setDirty({meets}) leaves
    // just meets, because the old marks are forgotten first.
    void setDirty(const std::set<SyncDataset>& dirty)
    {
        EnginePartsTestAccess::forgetDirty(m_outgoing);
        m_outgoing.markDirty(dirty);
    }
    
    // Overwrites the whole meta, so values from setZoneReady, setFirstMergeDone or
    // setSyncedFileDate are lost unless those are called afterwards.
    void setMetaForTest(const SyncMeta& meta) { EnginePartsTestAccess::metaToSetUp(m_saved) = meta; }
    // Fills what detaching and resetting clear.
    void fillEngineState()
    {
        // The dates lie one, two and three days after the epoch, so a test can tell the touched,
        // last synced and changed times apart.
        m_saved.touch(SyncDataset::teams, syncEpoch().addDays(1));
        EnginePartsTestAccess::markDeliberateReset(m_saved, SyncDataset::attendanceCodes);
        // Both persist calls come after the touch and the reset mark, so that what they store
        // includes these entries.
        persistTouchedAt();
        persistDeliberateResets();
        m_lastSyncedAt = syncEpoch().addDays(2);
        m_datasetChangedAt[SyncDataset::meets] = syncEpoch().addDays(3);
        EnginePartsTestAccess::replaceHeldQuestion(m_kept, 
            HeldDeletion{QUuid::createUuid(), SyncDataset::teams, {QStringLiteral("k")}, {}, HeldDeletionReason::many});
        m_problems[ProblemSource::send] = QStringLiteral("s");
        m_sendsPausedForServerSetup = true;
        m_accountMissing = true;
        m_parkedCount = 4;
        m_outgoing.markDirty({SyncDataset::teams});
        m_unlinkedDatasets << SyncDataset::teams;
        // The key "k" also appears in the held deletion and in the ledger's deleting entry for the
        // same dataset.
        m_incoming.bufferForJoin(SyncDataset::teams, ArrivingBatch{{}, {QStringLiteral("k")}, {}});
        EnginePartsTestAccess::ledgersToSetUp(m_saved)[SyncDataset::teams].deleting[QStringLiteral("k")] = syncEpoch();
        EnginePartsTestAccess::metaToSetUp(m_saved).suspect.insert(SyncDataset::teams);
    }
    void setActive(bool active) { m_isActiveForOpenDatabase = active; }
    // Sets just the engine's flag; the enabled value in the settings stays as it was, unlike with
    // enableAndBindOpenDatabase.
    void setEnabledFlag(bool enabled) { m_isEnabled = enabled; }
    void setWorking(bool working) { m_isWorking = working; }
    void setOffline(bool offline) { m_isOffline = offline; }
    void setSetupProblem(const OptionalText& problem) { m_setupProblem = problem; }

    // Keeps the kind and drops the rest of the event, so its contents have no effect on the engine
    // here.
    Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine&) override
    {
        events.push_back(event.kind);
        co_return;
    }
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange>,
                                                                 ZoneSyncEngine&) override
    {
        co_return std::nullopt;
    }

protected:
    void noteLocalChange(const std::set<SyncDataset>& datasets) override { localChanges.push_back(datasets); }
    Task<void> runLocalDiff() override
    {
        ++localDiffRuns;
        co_return;
    }
    Task<qint64> diffDataset(SyncDataset dataset, bool firstMerge) override
    {
        // Recorded before the hook and the wait, so a test can see a diff that is still under way.
        diffs.emplace_back(dataset, firstMerge);
        if (whileDiffing)
            whileDiffing(dataset);
        // With a diffDuration of 200 ms the diff stays suspended until the scheduler's clock has
        // moved that far. savesPerDiff is read after the wait, so a change made meanwhile still
        // counts.
        co_await sleep(diffDuration);
        co_return savesPerDiff;
    }
    Task<void> applyArriving(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                     std::map<QString, ParkedRecord> parked, SyncDataset dataset) override
    {
        // applied and appliedBatches grow together, so the same index in both describes one call.
        // They are filled before the hook runs, which can therefore inspect the newest batch.
        applied.push_back(dataset);
        appliedBatches.push_back(ArrivingBatch{std::move(records), std::move(deletions), std::move(parked)});
        if (whileApplying)
            whileApplying(dataset);
        // Suspends once before finishing, which gives other due work a chance to run in the middle
        // of an apply.
        co_await yieldTurn();
    }
    Task<void> retryParkedRecords() override
    {
        ++parkedRetries;
        co_return;
    }
    void refreshParkedCount() override { ++parkedCountRefreshes; }
    void refreshSyncedFileDate() override { ++syncedFileDateRefreshes; }
    void recordSyncTime() override { ++syncTimeRecords; }
    // Fixed text that tests can compare exactly: 2 added, 1 replaced and 5 outgoing give "summary
    // 2 1 5".
    QString firstSyncSummary(qint64 added, qint64 replaced, qint64 outgoing) override
    {
        return QStringLiteral("summary %1 %2 %3").arg(added).arg(replaced).arg(outgoing);
    }
    void setAccountDescription(CloudAccountStatus status) override { accountDescriptions.push_back(status); }
    void scheduleStateSave() override { ++stateSaveRequests; }
};

inline IncomingRecord incoming(const QString& key, const QByteArray& payload = "p")
{
    IncomingRecord r;
    r.key = key;
    r.payload = payload;
    return r;
}

// A set, so it compares directly with an entry of localChanges.
inline std::set<SyncDataset> everyDataset()
{
    const std::vector<SyncDataset> all = allCases<SyncDataset>();
    return std::set<SyncDataset>(all.begin(), all.end());
}

class EngineTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setPresenter(&presenter);
        defaults = std::make_unique<UserDefaults>(pathIn(QStringLiteral("sync-settings.ini")));
        cloudFolder = pathIn(QStringLiteral("cloud"));
        // Only the cloud folder is created here; stateRoot is just a path at this point.
        QDir().mkpath(cloudFolder);
        defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), cloudFolder);
        stateRoot = pathIn(QStringLiteral("state"));
    }

    void TearDown() override
    {
        // The engine goes first so that it can queue no more file work. The queue is then drained
        // before the base class tears down, or a late write could overlap with that.
        sync.reset();
        syncFilesQueue().waitUntilIdle();
        StoreFilesTest::TearDown();
    }

    // Dereferences defaults, so it can be called only after SetUp.
    MacCloudSync::Services services()
    {
        return MacCloudSync::Services{
            *defaults,
            stateRoot,
            [this](const CloudBackendSettings& settings) -> std::unique_ptr<CloudDatabase> {
                // Another backend name yields no database and leaves backend and backendsMade
                // unchanged.
                if (settings.backend != QLatin1String("folder"))
                    return nullptr;
                // The folder these computers have been syncing through
                // holds their account.
                FolderCloudStore(settings.folderPath, QStringLiteral("Production")).createAccount();
                auto* inner = new FolderCloudDatabase(settings.folderPath, QStringLiteral("Production"), scheduler);
                auto faulty = std::make_unique<FaultyCloudDatabase>(*inner, scheduler);
                // The fault fake takes the folder database by reference; making it the QObject
                // parent ensures that the inner one is deleted with it.
                inner->setParent(faulty.get());
                // A non-owning pointer to the newest backend. It dangles once the owner of the
                // returned database destroys it.
                backend = faulty.get();
                ++backendsMade;
                return faulty;
            },
            scheduler,
            network,
            [this](StoreFace&, const QString& folder, SyncEngineSink&) {
                adapterFolders << folder;
                MacCloudSync::Adapters adapters;
                for (SyncDataset dataset : allCases<SyncDataset>())
                    adapters.push_back(std::make_unique<FakeAdapter>(dataset));
                return adapters;
            },
        };
    }

    ScriptedSync& makeSync()
    {
        // The new engine is built before an earlier one is destroyed. Call sync.reset() first if
        // the two must not overlap; references to the old engine become invalid.
        sync = std::make_unique<ScriptedSync>(services());
        return *sync;
    }

    // Runs what is due now, work of pool threads and the files queue included,
    // until `done` holds.
    bool pumpUntil(const std::function<bool()>& done) { return qvl::test::pumpUntil(scheduler, done); }
    void pump(int ms = 100) { qvl::test::settle(scheduler, ms); }
    void advance(std::chrono::milliseconds by)
    {
        // Moving the clock makes timers due; the short pump afterwards lets their work run.
        scheduler.advance(by);
        pump(20);
    }

    // A database file with an ID, opened in the store.
    QUuid openSavedDatabase(const QString& name, std::optional<QUuid> id = QUuid::createUuid())
    {
        TeamDatabase db = databaseWithContent();
        // Passing nullopt writes a file without an ID, and the function then returns a null QUuid.
        db.databaseID = id;
        const QString path = writeDatabase(db, name);
        store.files().openDatabase(path);
        return id.value_or(QUuid());
    }

    // Turns sync on and binds it to the open database, as turning on does.
    void enableAndBindOpenDatabase()
    {
        defaults->setValue(QString::fromLatin1(MacCloudSync::enabledKey), true);
        // Needs an open database that has an ID, since databaseID is dereferenced without a check.
        defaults->setValue(QString::fromLatin1(MacCloudSync::databaseIDKey),
                           store.db().databaseID->toString(QUuid::WithoutBraces));
        defaults->setValue(QString::fromLatin1(MacCloudSync::databasePathKey), store.currentPath());
    }

    // A bound, open database whose engine has joined (first merge done).
    ScriptedSync& joinedSync()
    {
        openSavedDatabase(QStringLiteral("Lions.rurozu"));
        enableAndBindOpenDatabase();
        ScriptedSync& s = makeSync();
        s.start(store);
        // Waits for the merge flag, the end of the merge itself and a first ordinary diff. A
        // timeout fails the test but still returns the engine. Counters are not reset, so
        // localDiffRuns is already above zero for the caller.
        EXPECT_TRUE(pumpUntil([&s] { return s.meta().firstMergeDone && !s.inFirstMerge() && s.localDiffRuns > 0; }));
        pump(50);
        return s;
    }

    ManualScheduler scheduler;
    NetworkMonitor network;
    std::unique_ptr<UserDefaults> defaults;
    ScriptedPresenter presenter;
    DatabaseStore store;
    QString cloudFolder;
    QString stateRoot;
    FaultyCloudDatabase* backend = nullptr;
    int backendsMade = 0;
    QStringList adapterFolders;
    // Declared last, so it is destroyed before the members it refers to.
    std::unique_ptr<ScriptedSync> sync;
};

} // namespace qvl::test
