// The swims mapping over the 76,566 results of the 100 MB synthetic
// database: the first local diff (every swim encoded and compared with its
// ledger entry) and the second one (settled from the diff cache), both on
// the adapter's worker with the main thread kept turning, and a batch of 500
// incoming phone swims applied to the open database on the main thread, once
// with every local swim synced before and once on a first sync. The second
// diff should stay under 3 s and the batch under 1 s. The counter
// "mainBlockedMs" is the longest the main thread went without a turn while a
// diff ran.

#include "bench/synthetic_database.h"
#include "sync/mappings/mapped_adapters.h"

#include "support/sync_loopback.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

using namespace qvl;
using namespace qvl::test;

const QDateTime start = QDateTime(QDate(2025, 1, 6), QTime(6, 0), Qt::UTC);

// The figures of the 100 MB database these diffs are measured on (the
// generator's size estimate alone gives fewer meets and results).
bench::SyntheticSizes hundredMegabytes()
{
    bench::SyntheticSizes sizes = bench::sizesForMegabytes(100);
    sizes.athletes = 4548;
    sizes.meets = 1802;
    sizes.results = 76566;
    return sizes;
}

// The figures are kept comparable over time: should the generator come to
// make more swims for these sizes (relays, say), only the first 76,566 are
// kept; fewer fail the benchmarks.
constexpr qsizetype measuredSwims = 76566;

TeamDatabase measuredDatabase()
{
    TeamDatabase db = bench::syntheticDatabase(hundredMegabytes());
    if (db.results.size() > measuredSwims)
        db.results.remove(measuredSwims, db.results.size() - measuredSwims);
    return db;
}

struct Fixture {
    TeamDatabase db;
    SyncLedgerEntries ledger;
    std::vector<IncomingRecord> incoming;

    Fixture() : db(measuredDatabase())
    {
        SyncContext context(db, {}, {}, std::nullopt);
        const SwimsSyncMapping mapping;
        for (const QString& key : mapping.localKeys(context)) {
            const QByteArray payload = mapping.encode(*mapping.item(key, context), key, nullptr, false, context).write();
            ledger[key] = ledgerEntry(payload, start);
        }
        // New phone swims: copies of local swims under new IDs, in the
        // phone's form, half of them naming no meet.
        const auto& results = db.results;
        for (int i = 0; i < 500; ++i) {
            const qsizetype at = qsizetype(i) * (results.size() / 500);
            auto item = mapping.item(uuidText(results.at(at).id), context);
            const QString key = uuidText(QUuid::createUuid());
            item->swim.time += 0.5;
            if (i % 2 == 1) {
                item->remoteMeetID.reset();
                item->remoteEventID.reset();
            }
            incoming.push_back(
                incomingRecord(key, mapping.encode(*item, key, nullptr, false, context).write(), start.addDays(1)));
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

std::optional<LocalDiff> timedDiff(ManualScheduler& scheduler, CloudSyncAdapter& adapter, const SyncLedgerEntries& ledger,
                                   qint64& longestTurnMs)
{
    auto out = std::make_shared<TaskOutcome<std::optional<LocalDiff>>>();
    (void)spawn(nullptr, captureOutcome(adapter.localDiff(ledger), out), scheduler);
    QElapsedTimer turn;
    while (!out->done) {
        turn.start();
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
        longestTurnMs = std::max(longestTurnMs, turn.elapsed());
        if (!out->done)
            QThread::usleep(200);
    }
    return std::move(*out->value);
}

void BM_FirstDiffOfSwims(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncSide side(f.db);
    side.verifyAll();
    qint64 longest = 0;
    if (f.db.results.size() != measuredSwims)
        state.SkipWithError("the generator made fewer swims than are measured");
    for (auto _ : state) {
        auto adapter = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        const auto diff = timedDiff(scheduler, *adapter, f.ledger, longest);
        if (!diff || !diff->changed.empty())
            state.SkipWithError("the swims should all match their entries");
    }
    state.counters["swims"] = double(f.db.results.size());
    state.counters["mainBlockedMs"] = double(longest);
}
BENCHMARK(BM_FirstDiffOfSwims)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CachedDiffOfSwims(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncSide side(f.db);
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
    qint64 longest = 0;
    (void)timedDiff(scheduler, *adapter, f.ledger, longest);
    longest = 0;
    for (auto _ : state) {
        const auto diff = timedDiff(scheduler, *adapter, f.ledger, longest);
        if (!diff || !diff->changed.empty())
            state.SkipWithError("the swims should all match their entries");
    }
    state.counters["mainBlockedMs"] = double(longest);
}
BENCHMARK(BM_CachedDiffOfSwims)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// `synced`: every local swim is in the ledger (known), as after the first
// sync; otherwise none is, and every local swim is a candidate twin of the
// incoming ones (the first sync of a database).
void BM_Apply500IncomingSwims(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncLedger ledger;
    if (state.range(0) != 0)
        ledger.entries = f.ledger;
    for (auto _ : state) {
        state.PauseTiming();
        auto side = std::make_unique<SyncSide>(f.db);
        side->verifyAll();
        auto adapter = side->adapter(SyncDataset::swimResults, SwimsSyncMapping());
        state.ResumeTiming();
        const ApplyOutcome outcome = runTask(scheduler, adapter->apply(f.incoming, {}, ledger, SyncApplyOptions()));
        if (outcome.added + outcome.replaced != 500)
            state.SkipWithError("every swim should be applied");
        state.PauseTiming();
        side.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Apply500IncomingSwims)->ArgName("synced")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
