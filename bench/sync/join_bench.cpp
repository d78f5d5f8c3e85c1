// The first join through the shared-folder backend with the real adapters:
// computer A turns sync on with the 100 MB synthetic database and uploads
// it, then computer B, with an empty database, turns sync on and joins. The
// clock is the manual one, moved on in quarter seconds while the workers
// and the files queue get real time; the figures are wall-clock seconds of
// A's upload and of B's join, and the number of records.

#include "bench/platform/made_up_writers.h"
#include "bench/synthetic_database.h"
#include "sync/mappings/mac_sync_adapters.h"
#include "sync/engine/engine_inside.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"

#include "platform/async/files_queue.h"
#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/network_monitor.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/document_files.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <filesystem>

#include <time.h>

namespace {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

// The engine keeps its adapters uniquely; the set shares one shadow store.
class SharedAdapter : public CloudSyncAdapter, public MacSyncAdapterExtras {
public:
    explicit SharedAdapter(std::shared_ptr<CloudSyncAdapter> inner) : m_inner(std::move(inner)) {}
    SyncDataset dataset() const override { return m_inner->dataset(); }
    Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries ledger) override { return m_inner->localDiff(std::move(ledger)); }
    Task<std::optional<QByteArray>> currentPayload(QString key) override { return m_inner->currentPayload(std::move(key)); }
    Task<ApplyOutcome> apply(std::vector<IncomingRecord> records, std::vector<QString> deletions, SyncLedger ledger,
                             SyncApplyOptions options) override
    {
        return m_inner->apply(std::move(records), std::move(deletions), std::move(ledger), std::move(options));
    }
    qint64 reapplyLedger(const std::set<QString>& keys, const SyncLedger& ledger, bool overwrite) override
    {
        return m_inner->reapplyLedger(keys, ledger, overwrite);
    }
    bool restore(const QByteArray& payload) override { return m_inner->restore(payload); }
    bool samePayload(const QByteArray& a, const QByteArray& b) override { return m_inner->samePayload(a, b); }
    std::optional<QString> title(const QByteArray& payload) override { return m_inner->title(payload); }
    bool isPristine(const QByteArray& payload) override { return m_inner->isPristine(payload); }
    QByteArray mergeUnknownKeys(const QByteArray& payload, const QByteArray& stored) override
    {
        return m_inner->mergeUnknownKeys(payload, stored);
    }
    void acceptIDMap() override
    {
        if (auto* extras = dynamic_cast<MacSyncAdapterExtras*>(m_inner.get()))
            extras->acceptIDMap();
    }
    std::set<QString> keysWithLocalTwins(const std::set<QString>& held, const SyncLedgerEntries& ledger) override
    {
        auto* extras = dynamic_cast<MacSyncAdapterExtras*>(m_inner.get());
        return extras ? extras->keysWithLocalTwins(held, ledger) : std::set<QString>();
    }

private:
    std::shared_ptr<CloudSyncAdapter> m_inner;
};

struct Computer {
    std::unique_ptr<UserDefaults> defaults;
    DatabaseStore store;
    std::unique_ptr<MacCloudSyncTestAccess> sync;
};

void advance(ManualScheduler& scheduler)
{
    scheduler.advance(250ms);
    settle(scheduler, 5);
}

// 32 hex digits from the computer's name ("A": "0a0a…").
QString computerIDOf(const QString& name)
{
    return QString::fromLatin1(name.toLatin1().toHex().repeated(16).left(32)).toLower();
}

void start(Computer& c, const QString& root, const QString& name, const QString& cloud, ManualScheduler& scheduler,
           NetworkMonitor& network)
{
    c.defaults = std::make_unique<UserDefaults>(root + QLatin1Char('/') + name + QStringLiteral(".ini"));
    c.defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), cloud);
    MacCloudSync::Services services{
        *c.defaults,
        root + QLatin1Char('/') + name + QStringLiteral("-state"),
        // Each computer writes under an ID of its own, as on computers of
        // their own.
        [&scheduler, id = computerIDOf(name)](const CloudBackendSettings& settings) -> std::unique_ptr<CloudDatabase> {
            // As the program makes it: told the zone the data is kept in.
            return std::make_unique<FolderCloudDatabase>(
                settings.folderPath, QStringLiteral("Production"), scheduler, nullptr, id,
                std::set<CloudZoneID>{CloudZoneID{QString::fromLatin1(MacCloudSync::zoneName)}});
        },
        scheduler,
        network,
        [](StoreFace& store, const QString& folder, SyncEngineSink& sink) {
            MacCloudSync::Adapters adapters;
            for (auto& shared : makeMacSyncAdapters(store, folder, &sink))
                adapters.push_back(std::make_unique<SharedAdapter>(shared));
            return adapters;
        },
    };
    c.sync = std::make_unique<MacCloudSyncTestAccess>(std::move(services));
    c.sync->start(c.store);
    settle(scheduler, 50);
}

// Turns sync on and moves the clock until the join is done and nothing is
// left to send.
// True when it got there.
bool turnOnAndSettle(Computer& c, ManualScheduler& scheduler)
{
    (void)spawn(nullptr, c.sync->switching().turnOn(), scheduler);
    for (int i = 0; i < 40'000; ++i) {
        advance(scheduler);
        if (c.sync->engine() && c.sync->meta().firstMergeDone && !c.sync->diffScheduled()
            && c.sync->engine()->pendingRecordZoneChanges().isEmpty() && !c.sync->isWorking())
            return true;
        // Turning on ended without sync on: it said why.
        if (i > 40 && !c.sync->isEnabled() && !c.sync->isWorking())
            return false;
    }
    return false;
}

std::string whyNot(const Computer& c)
{
    const auto& notice = c.sync->notice();
    return notice ? (notice->title + QStringLiteral(": ") + notice->message).toStdString()
                  : std::string("sync did not settle");
}

void BM_FirstJoinOf100MB(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString cloud = dir.filePath(QStringLiteral("cloud"));
        QDir().mkpath(cloud);
        ManualScheduler scheduler;
        NetworkMonitor network;
        Computer a;
        Computer b;
        const QString fileA = dir.filePath(QStringLiteral("A.rurozu"));
        const QString fileB = dir.filePath(QStringLiteral("B.rurozu"));
        // QVL_JOIN_BENCH_MB chooses another size for a quick look.
        const double megabytes = qEnvironmentVariableIsSet("QVL_JOIN_BENCH_MB")
            ? qEnvironmentVariable("QVL_JOIN_BENCH_MB").toDouble()
            : 100.0;
        const TeamDatabase synthetic = bench::syntheticDatabase(bench::sizesForMegabytes(megabytes));
        (void)a.store.mutateWithoutUndo([&synthetic](TeamDatabase& db) { db = synthetic; });
        (void)a.store.save(fileA, true);
        (void)b.store.save(fileB, true);
        // Sync works with a database opened from its file.
        a.store.files().openDatabase(fileA);
        b.store.files().openDatabase(fileB);
        start(a, dir.path(), QStringLiteral("A"), cloud, scheduler, network);
        start(b, dir.path(), QStringLiteral("B"), cloud, scheduler, network);

        QElapsedTimer timer;
        timer.start();
        if (!turnOnAndSettle(a, scheduler)) {
            state.SkipWithError(("A: " + whyNot(a)).c_str());
            break;
        }
        const double upload = double(timer.elapsed()) / 1000.0;
        timer.restart();
        if (!turnOnAndSettle(b, scheduler)) {
            state.SkipWithError(("B: " + whyNot(b)).c_str());
            break;
        }
        const double join = double(timer.elapsed()) / 1000.0;

        qint64 records = 0;
        qint64 received = 0;
        for (const auto& [dataset, ledger] : a.sync->ledgers())
            records += qint64(ledger.entries.size());
        for (const auto& [dataset, ledger] : b.sync->ledgers())
            received += qint64(ledger.entries.size());
        state.counters["uploadSeconds"] = upload;
        state.counters["joinSeconds"] = join;
        state.counters["records"] = double(records);
        state.counters["recordsOnB"] = double(received);
        a.sync.reset();
        b.sync.reset();
        syncFilesQueue().waitUntilIdle();
    }
}
BENCHMARK(BM_FirstJoinOf100MB)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A join as the coach makes it, into a folder where a peer made up writers,
// each with a zone (the argument: how many): A uploads a team of a few MB,
// the folder is copied, the writers go into the original, and B joins the
// copy first (the unattacked join) and then, as C, the original. Figures:
// both joins' seconds and processor seconds, and their ratios, the same
// run's. The team's size:
// QVL_JOIN_BENCH_MB (3 unless set).
void BM_JoinAmongMadeUpWriters(benchmark::State& state)
{
    const int writers = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString cloud = dir.filePath(QStringLiteral("cloud"));
        const QString clean = dir.filePath(QStringLiteral("clean"));
        QDir().mkpath(cloud);
        ManualScheduler scheduler;
        NetworkMonitor network;
        Computer a;
        const double megabytes = qEnvironmentVariableIsSet("QVL_JOIN_BENCH_MB")
            ? qEnvironmentVariable("QVL_JOIN_BENCH_MB").toDouble()
            : 3.0;
        const TeamDatabase synthetic = bench::syntheticDatabase(bench::sizesForMegabytes(megabytes));
        (void)a.store.mutateWithoutUndo([&synthetic](TeamDatabase& db) { db = synthetic; });
        const QString fileA = dir.filePath(QStringLiteral("A.rurozu"));
        (void)a.store.save(fileA, true);
        a.store.files().openDatabase(fileA);
        start(a, dir.path(), QStringLiteral("A"), cloud, scheduler, network);
        if (!turnOnAndSettle(a, scheduler)) {
            state.SkipWithError(("A: " + whyNot(a)).c_str());
            break;
        }
        a.sync.reset();
        syncFilesQueue().waitUntilIdle();
        std::filesystem::copy(cloud.toStdString(), clean.toStdString(), std::filesystem::copy_options::recursive);
        bench::plantMadeUpWriters(FolderCloudStore(cloud, QStringLiteral("Production")), writers);

        double seconds[2] = {0, 0};
        double cpu[2] = {0, 0};
        qint64 received[2] = {0, 0};
        for (int attacked = 0; attacked < 2; ++attacked) {
            Computer joining;
            const QString name = attacked ? QStringLiteral("C") : QStringLiteral("B");
            const QString file = dir.filePath(name + QStringLiteral(".rurozu"));
            (void)joining.store.save(file, true);
            joining.store.files().openDatabase(file);
            start(joining, dir.path(), name, attacked ? cloud : clean, scheduler, network);
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = processCpuSeconds();
            if (!turnOnAndSettle(joining, scheduler)) {
                state.SkipWithError((name.toStdString() + ": " + whyNot(joining)).c_str());
                return;
            }
            seconds[attacked] = double(timer.elapsed()) / 1000.0;
            cpu[attacked] = processCpuSeconds() - cpuBefore;
            for (const auto& [dataset, ledger] : joining.sync->ledgers())
                received[attacked] += qint64(ledger.entries.size());
            joining.sync.reset();
            syncFilesQueue().waitUntilIdle();
        }
        if (received[0] != received[1])
            state.SkipWithError("the join among made-up writers did not bring every record");
        state.counters["unattackedJoinSeconds"] = seconds[0];
        state.counters["joinSeconds"] = seconds[1];
        state.counters["ratioToUnattacked"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
        // The join's wall-clock time follows the clock moved in steps; the
        // work it made, on every thread, is the processor time.
        state.counters["unattackedJoinCpuSeconds"] = cpu[0];
        state.counters["joinCpuSeconds"] = cpu[1];
        state.counters["cpuRatioToUnattacked"] = cpu[0] > 0 ? cpu[1] / cpu[0] : 0;
        state.counters["records"] = double(received[1]);
    }
}
BENCHMARK(BM_JoinAmongMadeUpWriters)->Arg(0)->Arg(1000)->Arg(10'000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
