// One diff of the swims dataset with 40,000 (and 4,000) changed payloads
// handed over by the adapter: each payload hashed, compared with the ledger,
// compressed into the ledger's pending copy and queued as a record save. The adapter
// is a stand-in that answers the same diff every time, so only the
// engine's own work is measured.

#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/network_monitor.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "sync/engine/engine_inside.h"
#include "sync/engine/incoming/incoming_changes.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

using namespace qvl;
using namespace qvl::test;


// A swim as the phone app writes it: about 330 bytes of JSON.
QByteArray swimPayload(int index)
{
    // Each arg() call fills the lowest-numbered marker still left, so the calls must stay in the
    // order %1 to %9. The day is kept within 1 to 28, so it exists in every month, and is padded
    // to two digits. For index 30 the day is 30 % 28 + 1 = 3, written "03", the distance is 50 *
    // (30 % 4 + 1) = 150, the place 7 and the time 5630. The two ids are random, so payloads
    // differ even where the numbers repeat.
    return QStringLiteral(R"({"athleteID":"%1","course":"SCY","date":"2024-03-%2T18:00:00Z","distance":%3,)"
                          R"("id":"%4","meetName":"Winter Invitational %5","place":%6,"round":"finals",)"
                          R"("splits":[%7,%8],"stroke":"freestyle","time":%9})")
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
        .arg(index % 28 + 1, 2, 10, QLatin1Char('0'))
        .arg(50 * (index % 4 + 1))
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
        .arg(index % 97)
        .arg(index % 8 + 1)
        .arg(2700 + index % 300)
        .arg(2900 + index % 300)
        .arg(5600 + index % 900)
        .toUtf8();
}

class ChangedSwims : public CloudSyncAdapter {
public:
    // Filled by the benchmark before the first diff and left unchanged afterwards.
    LocalDiff diff;
    SyncDataset dataset() const override { return SyncDataset::swimResults; }
    // The ledger passed in is ignored and the member is copied out, not moved, so a later
    // iteration gets the full set again.
    Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries) override { co_return diff; }
    Task<std::optional<QByteArray>> currentPayload(QString) override { co_return std::nullopt; }
    Task<ApplyOutcome> apply(std::vector<IncomingRecord>, std::vector<QString>, SyncLedger ledger,
                             SyncApplyOptions) override
    {
        // Nothing is applied: the caller's ledger goes back as it came, and the rest of the
        // outcome keeps its defaults.
        ApplyOutcome outcome;
        outcome.ledger = std::move(ledger);
        co_return outcome;
    }
    qint64 reapplyLedger(const std::set<QString>&, const SyncLedger&, bool) override { return 0; }
    bool restore(const QByteArray&) override { return false; }
    bool samePayload(const QByteArray& a, const QByteArray& b) override { return a == b; }
    std::optional<QString> title(const QByteArray&) override { return std::nullopt; }
    bool isPristine(const QByteArray&) override { return false; }
    QByteArray mergeUnknownKeys(const QByteArray& payload, const QByteArray&) override { return payload; }
};

// The engine with a record-zone engine of its own and one adapter, joined:
// what attaching would have set up is handed to its shared context and saved
// state directly, so that no backend, fetch or join runs. What arrives is
// never asked for, so the incoming side's steps are stood in for by nothing.
class BenchSync : public MacCloudSyncTestAccess, private IncomingChanges::Steps, private ZoneSyncDelegate {
public:
    // The scheduler and the cloud are kept by reference for forgetSwims(), which builds another
    // engine from them, so both must outlive this object.
    BenchSync(Services services, DatabaseStore& store, CloudDatabase& cloud, TaskScheduler& scheduler,
              std::shared_ptr<CloudSyncAdapter> adapter)
        : MacCloudSyncTestAccess(std::move(services)), m_cloud(cloud), m_clock(scheduler)
    {
        m_incoming.standIn(static_cast<IncomingChanges::Steps&>(*this));
        m_isEnabled = true;
        m_isActiveForOpenDatabase = true;
        m_context.setStore(&store);
        EnginePartsTestAccess::metaToSetUp(m_saved).firstMergeDone = true;
        EnginePartsTestAccess::metaToSetUp(m_saved).zoneReady = true;
        m_context.adapters()[SyncDataset::swimResults] = std::move(adapter);
        // The engine is owned here and the context gets only a raw pointer, so whoever replaces or
        // destroys it must first clear that pointer.
        m_ownEngine =
            std::make_unique<ZoneSyncEngine>(cloud, std::nullopt, static_cast<ZoneSyncDelegate&>(*this), scheduler);
        m_context.setEngine(m_ownEngine.get());
    }
    // m_ownEngine is destroyed after this body but before the base class, so without the reset the
    // inherited context would for a while point to a dead engine.
    ~BenchSync() override { m_context.setEngine(nullptr); }

    Task<qint64> diffSwims() { return m_outgoing.diffDataset(SyncDataset::swimResults, false); }
    // Puts the state back to before a diff. With the ledger entries left in place the next diff
    // would compare against the payloads it had just recorded, and with the old engine its pending
    // changes would be counted again.
    void forgetSwims()
    {
        EnginePartsTestAccess::ledgersToSetUp(m_saved).erase(SyncDataset::swimResults);
        // A fresh record-zone engine: nothing queued.
        m_context.setEngine(nullptr);
        // The assignment destroys the previous engine, which is why the context was detached just
        // above.
        m_ownEngine =
            std::make_unique<ZoneSyncEngine>(m_cloud, std::nullopt, static_cast<ZoneSyncDelegate&>(*this), m_clock);
        m_context.setEngine(m_ownEngine.get());
    }

    Task<void> handleEvent(ZoneSyncEvent, ZoneSyncEngine&) override { co_return; }
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange>,
                                                                 ZoneSyncEngine&) override
    {
        // No batch is offered when the engine asks for one, so queued changes are not handed on
        // for sending from here.
        co_return std::nullopt;
    }

private:
    Task<void> applyArriving(std::vector<IncomingRecord>, std::vector<QString>, std::map<QString, ParkedRecord>,
                     SyncDataset) override
    {
        co_return;
    }
    Task<void> retryParkedRecords() override { co_return; }
    void refreshParkedCount() override {}

    CloudDatabase& m_cloud;
    TaskScheduler& m_clock;
    std::unique_ptr<ZoneSyncEngine> m_ownEngine;
};

// Locals are destroyed in reverse order: the sync object goes first, then the cloud and store it
// refers to, and the temporary directory holding their files last.
void BM_DiffOfChangedSwims(benchmark::State& state)
{
    const int swimCount = int(state.range(0));
    QTemporaryDir dir;
    ManualScheduler scheduler;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.ini")));
    NetworkMonitor network;
    DatabaseStore store;
    const QString path = dir.filePath(QStringLiteral("Bench.rurozu"));
    // The file has to exist before it can be opened, so an empty store is saved to the path first.
    if (!store.save(path, true)) {
        state.SkipWithError("the database could not be saved");
        return;
    }
    store.files().openDatabase(path);
    // Opening finishes through the scheduler, so it is pumped until the store reports this path
    // and has no unsaved changes.
    if (!pumpUntil(scheduler, [&store, &path] { return store.currentPath() == path && !store.isDirty(); })) {
        state.SkipWithError("the database could not be opened");
        return;
    }
    FolderCloudDatabase cloud(dir.filePath(QStringLiteral("cloud")), QStringLiteral("Production"), scheduler);
    auto adapter = std::make_shared<ChangedSwims>();
    // A fresh random key per swim keeps the map entries distinct, which the later check against
    // swimCount depends on. Building the payloads here keeps that cost out of the timed loop.
    for (int i = 0; i < swimCount; ++i)
        adapter->diff.changed[QUuid::createUuid().toString(QUuid::WithoutBraces)] = swimPayload(i);
    adapter->diff.localCount = swimCount;
    MacCloudSync::Services services{defaults, dir.filePath(QStringLiteral("state")), nullptr, scheduler, network,
                                    nullptr};
    BenchSync sync(std::move(services), store, cloud, scheduler, adapter);
    for (auto _ : state) {
        const qint64 queued = runTask(scheduler, sync.diffSwims());
        // The check and the reset below are not part of the measured diff, so the clock stands
        // still until ResumeTiming().
        state.PauseTiming();
        // The count answered and what reached the record-zone engine.
        const qint64 pending = sync.engine() ? qint64(sync.engine()->pendingRecordZoneChanges().size()) : 0;
        // Both numbers must match: a diff that reports 4,000 swims but leaves fewer in the
        // engine's queue would give a meaningless time. A missing engine counts as 0 pending and
        // fails too.
        if (queued != swimCount || pending != swimCount) {
            const std::string why = QStringLiteral("%1 swims queued and %2 pending, not all (file %3)")
                                        .arg(queued)
                                        .arg(pending)
                                        .arg(store.currentPath())
                                        .toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        sync.forgetSwims();
        state.ResumeTiming();
    }
    state.counters["swims"] = swimCount;
}
// The two sizes are a factor of ten apart, so comparing them shows whether the cost grows in line
// with the number of swims. Wall-clock time is used because the main thread's CPU time would leave
// out work done on other threads.
BENCHMARK(BM_DiffOfChangedSwims)->Arg(4'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The application object is created before any benchmark runs and outlives them all, as Qt's
    // event handling needs it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
