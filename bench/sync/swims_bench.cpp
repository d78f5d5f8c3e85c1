// The swims mapping over the 76,566 results of the 100 MB synthetic
// database: the first local diff after a start (an earlier run synced every
// swim: its shadows, identifier map and record of what each payload was
// made from are read back from its state folder), the same with the
// shadows read before the timed part (the diff's own work), the same
// without that record (every swim encoded and compared with its ledger
// entry), the first
// diff after joining (a ledger and nothing else: every swim encoded, and a
// shadow made for each), the first diff of the database never synced (an
// empty ledger: every swim encoded to be sent), the second one (nothing
// changed since the first) and one after a single swim was edited, all on
// the adapter's worker with the main thread kept turning; and a batch of 500 incoming phone swims applied to
// the open database, once with every local swim synced before and once on a
// first sync. The counter "mainBlockedMs" is the longest the main thread
// went without a turn while each ran; "recordCpuMs" the processor time
// spent, untimed, after a diff until the record it asked for was kept (made
// on a worker, off the diff's path; the shadows' save runs meanwhile).
// BM_WriteSwimPayloadsAsJson writes the
// payloads the first diff makes, already built, as JSON text: the first diff
// is measured against it in the same run.

#include "bench/synthetic_database.h"
#include "sync/mappings/mapped_adapters.h"

#include "support/sync_loopback.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"
#include "store/edits/store_edits.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <optional>

#include <sys/resource.h>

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
    // Shared, as the engine can hand it over: a diff reads it in place.
    SharedLedgerEntries ledger;
    std::vector<IncomingRecord> incoming;

    Fixture() : db(measuredDatabase())
    {
        SyncContext context(db, {}, {}, std::nullopt);
        const SwimsSyncMapping mapping;
        SyncLedgerEntries entries;
        for (const QString& key : mapping.localKeys(context)) {
            const QByteArray payload = mapping.encode(*mapping.item(key, context), key, nullptr, false, context).write();
            entries[key] = ledgerEntry(payload, start);
        }
        ledger = SharedLedgerEntries(std::move(entries));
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

// Runs the task to its end with the main thread turning, as the window's
// event loop would, and notes its longest turn.
template <typename T>
T timedTask(ManualScheduler& scheduler, Task<T> task, qint64& longestTurnMs)
{
    auto out = std::make_shared<TaskOutcome<T>>();
    (void)spawn(nullptr, captureOutcome(std::move(task), out), scheduler);
    QElapsedTimer turn;
    while (!out->done) {
        turn.start();
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
        longestTurnMs = std::max(longestTurnMs, turn.elapsed());
        if (!out->done)
            QThread::usleep(200);
    }
    if (out->error)
        std::rethrow_exception(out->error);
    return std::move(*out->value);
}

std::optional<LocalDiff> timedDiff(ManualScheduler& scheduler, CloudSyncAdapter& adapter, const SharedLedgerEntries& ledger,
                                   qint64& longestTurnMs)
{
    return timedTask(scheduler, adapter.localDiff(ledger), longestTurnMs);
}

// What the process spent while a diff ran: processor time over every
// thread, and pages first touched. Wall time on a shared machine moves with
// what else runs; these move with the diff's own work and memory.
struct ProcessSpend {
    double cpuMs = 0;
    double minorFaults = 0;

    static ProcessSpend now()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        return ProcessSpend{ms(usage.ru_utime) + ms(usage.ru_stime), double(usage.ru_minflt)};
    }
    void addSince(const ProcessSpend& before)
    {
        const ProcessSpend after = now();
        cpuMs += after.cpuMs - before.cpuMs;
        minorFaults += after.minorFaults - before.minorFaults;
    }
    void report(benchmark::State& state, qint64 runs) const
    {
        state.counters["cpuMs"] = cpuMs / double(std::max<qint64>(runs, 1));
        state.counters["minorFaults"] = minorFaults / double(std::max<qint64>(runs, 1));
    }
};

// With QVL_PERF_CONTROL naming the control fifo of `perf record
// --control=fifo:...` (started with -D -1), the profile holds the timed
// diffs of the first diff after a start alone.
void profileWindow(bool open)
{
    static const QByteArray fifo = qgetenv("QVL_PERF_CONTROL");
    if (fifo.isEmpty())
        return;
    QFile control(QString::fromLocal8Bit(fifo));
    if (control.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        control.write(open ? "enable\n" : "disable\n");
}

// Waits, untimed, for the record of what payloads were made from that a
// diff asked for: it is made after the diff, on a worker, and would
// otherwise run into what is measured next. Answers the processor time it
// took meanwhile (over every thread).
template <typename Adapter>
double settleRecord(ManualScheduler& scheduler, Adapter& adapter)
{
    const ProcessSpend before = ProcessSpend::now();
    while (adapter.sourceRecordBeingMade()) {
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
        if (adapter.sourceRecordBeingMade())
            QThread::usleep(200);
    }
    ProcessSpend spent;
    spent.addSince(before);
    return spent.cpuMs;
}

// One computer after a run that synced every swim, as the engine leaves it:
// the run's first diff (after joining: the ledger alone) made a shadow of
// every swim and the record of what each payload was made from, and its
// save wrote them, with the identifier map, to the state folder. Each start
// reads them back as the program does: a shadow store made anew over that
// folder, and an adapter made anew over it.
struct SyncedEarlier {
    SyncSide side;

    explicit SyncedEarlier(const Fixture& f) : side(f.db)
    {
        side.verifyAll();
        ManualScheduler scheduler;
        qint64 longest = 0;
        auto adapter = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        const auto diff = timedDiff(scheduler, *adapter, f.ledger, longest);
        if (!diff || !diff->changed.empty())
            failed = true;
        recordCpuMs = settleRecord(scheduler, *adapter);
        adapter.reset();
        side.queue.waitUntilIdle();
    }
    QString stateFolder() const { return side.folder.filePath(uuidText(side.boundID)); }
    QString recordFile() const
    {
        return stateFolder() + QStringLiteral("/adapters/") + SyncSourceRecord::fileName(rawValue(SyncDataset::swimResults));
    }
    // The program started again: nothing of the earlier run is held.
    void start()
    {
        side.queue.waitUntilIdle();
        side.shadows = std::make_shared<SyncShadowStore>(stateFolder(), side.queue);
    }

    bool failed = false;
    // What making the record after that diff took.
    double recordCpuMs = 0;
};

// `withRecord`: the record of what the payloads were made from is there;
// without it, every swim is encoded as before there was one.
// `shadowsLoaded`: the shadows are read from the state folder before the
// timed part, which then holds the diff's own work alone.
void firstDiffAfterAStart(benchmark::State& state, bool withRecord, bool shadowsLoaded = false)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncedEarlier earlier(f);
    if (earlier.failed)
        state.SkipWithError("the earlier run's diff should find every swim the same");
    if (!withRecord)
        QFile::remove(earlier.recordFile());
    else if (!QFile::exists(earlier.recordFile()))
        state.SkipWithError("the earlier run should have kept its record");
    qint64 longest = 0;
    if (f.db.results.size() != measuredSwims)
        state.SkipWithError("the generator made fewer swims than are measured");
    ProcessSpend spent;
    double recordCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        earlier.start();
        if (shadowsLoaded)
            (void)earlier.side.shadows->snapshot(SyncDataset::swimResults);
        state.ResumeTiming();
        auto adapter = earlier.side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        const ProcessSpend before = ProcessSpend::now();
        profileWindow(true);
        const auto diff = timedDiff(scheduler, *adapter, f.ledger, longest);
        profileWindow(false);
        spent.addSince(before);
        if (!diff || !diff->changed.empty())
            state.SkipWithError("the swims should all match their entries");
        state.PauseTiming();
        recordCpuMs += settleRecord(scheduler, *adapter);
        adapter.reset();
        state.ResumeTiming();
    }
    state.counters["recordCpuMs"] = recordCpuMs / double(std::max<qint64>(state.iterations(), 1));
    state.counters["swims"] = double(f.db.results.size());
    state.counters["mainBlockedMs"] = double(longest);
    spent.report(state, state.iterations());
}

void BM_FirstDiffOfSwims(benchmark::State& state)
{
    firstDiffAfterAStart(state, true);
}
BENCHMARK(BM_FirstDiffOfSwims)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FirstDiffOfSwimsWithoutRecord(benchmark::State& state)
{
    firstDiffAfterAStart(state, false);
}
BENCHMARK(BM_FirstDiffOfSwimsWithoutRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The first diff after a start with the shadows already read: the diff's
// own part of the first one.
void BM_FirstDiffOfSwimsShadowsLoaded(benchmark::State& state)
{
    firstDiffAfterAStart(state, true, true);
}
BENCHMARK(BM_FirstDiffOfSwimsShadowsLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The first diff after joining: the cloud's ledger, and no shadow or record
// yet (what the first diff measured before a start kept its record).
void BM_FirstDiffOfSwimsAfterJoining(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncSide side(f.db);
    side.verifyAll();
    side.queue.waitUntilIdle();
    qint64 longest = 0;
    if (f.db.results.size() != measuredSwims)
        state.SkipWithError("the generator made fewer swims than are measured");
    ProcessSpend spent;
    double recordCpuMs = 0;
    for (auto _ : state) {
        auto adapter = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        const ProcessSpend before = ProcessSpend::now();
        const auto diff = timedDiff(scheduler, *adapter, f.ledger, longest);
        spent.addSince(before);
        if (!diff || !diff->changed.empty())
            state.SkipWithError("the swims should all match their entries");
        state.PauseTiming();
        recordCpuMs += settleRecord(scheduler, *adapter);
        adapter.reset();
        state.ResumeTiming();
    }
    // Made after the diff, off its path: not in its time.
    state.counters["recordCpuMs"] = recordCpuMs / double(std::max<qint64>(state.iterations(), 1));
    state.counters["swims"] = double(f.db.results.size());
    state.counters["mainBlockedMs"] = double(longest);
    spent.report(state, state.iterations());
}
BENCHMARK(BM_FirstDiffOfSwimsAfterJoining)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The first diff of a database never synced (an empty ledger and no shadows,
// as after joining): every swim is listed with the payload to send.
void BM_FirstDiffOfSwimsNeverSynced(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncSide side(f.db);
    side.verifyAll();
    side.queue.waitUntilIdle();
    const SharedLedgerEntries none;
    qint64 longest = 0;
    if (f.db.results.size() != measuredSwims)
        state.SkipWithError("the generator made fewer swims than are measured");
    ProcessSpend spent;
    for (auto _ : state) {
        auto adapter = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        const ProcessSpend before = ProcessSpend::now();
        const auto diff = timedDiff(scheduler, *adapter, none, longest);
        spent.addSince(before);
        if (!diff || qsizetype(diff->changed.size() + diff->unencodable.size()) != f.db.results.size())
            state.SkipWithError("every swim should be listed");
    }
    state.counters["swims"] = double(f.db.results.size());
    state.counters["mainBlockedMs"] = double(longest);
    spent.report(state, state.iterations());
}
BENCHMARK(BM_FirstDiffOfSwimsNeverSynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CachedDiffOfSwims(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncSide side(f.db);
    side.verifyAll();
    side.queue.waitUntilIdle();
    auto adapter = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
    qint64 longest = 0;
    (void)timedDiff(scheduler, *adapter, f.ledger, longest);
    (void)settleRecord(scheduler, *adapter);
    longest = 0;
    for (auto _ : state) {
        const auto diff = timedDiff(scheduler, *adapter, f.ledger, longest);
        if (!diff || !diff->changed.empty())
            state.SkipWithError("the swims should all match their entries");
    }
    state.counters["mainBlockedMs"] = double(longest);
}
BENCHMARK(BM_CachedDiffOfSwims)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One swim's time edited before each diff: the diff finds that swim alone.
void BM_DiffAfterOneEdit(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncSide side(f.db);
    side.verifyAll();
    side.queue.waitUntilIdle();
    auto adapter = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
    qint64 longest = 0;
    (void)timedDiff(scheduler, *adapter, f.ledger, longest);
    (void)settleRecord(scheduler, *adapter);
    longest = 0;
    qsizetype at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        at = (at + 7919) % side.store.db().results.size();
        const QUuid id = side.store.db().results.at(at).id;
        if (!edits::updateResults(side.store, {id}, QStringLiteral("Edit Result"), [](SwimResult& r) { r.time += 0.01; }))
            state.SkipWithError("the edit was refused");
        state.ResumeTiming();
        const auto diff = timedDiff(scheduler, *adapter, f.ledger, longest);
        if (!diff || diff->changed.size() != 1)
            state.SkipWithError("the diff should find the one edited swim");
        // Back to what the ledger holds, so that the next diff finds one again.
        state.PauseTiming();
        if (!edits::updateResults(side.store, {id}, QStringLiteral("Edit Result"), [](SwimResult& r) { r.time -= 0.01; }))
            state.SkipWithError("the edit was refused");
        (void)timedDiff(scheduler, *adapter, f.ledger, longest);
        state.ResumeTiming();
    }
    state.counters["mainBlockedMs"] = double(longest);
}
BENCHMARK(BM_DiffAfterOneEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The payloads of every swim, built beforehand, written as JSON text.
void BM_WriteSwimPayloadsAsJson(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<WireJSON> payloads;
    {
        SyncContext context(f.db, {}, {}, std::nullopt);
        const SwimsSyncMapping mapping;
        for (const QString& key : mapping.localKeys(context))
            payloads.push_back(mapping.encode(*mapping.item(key, context), key, nullptr, false, context));
    }
    qsizetype bytes = 0;
    ProcessSpend spent;
    for (auto _ : state) {
        const ProcessSpend before = ProcessSpend::now();
        bytes = 0;
        for (const WireJSON& payload : payloads)
            bytes += payload.write().size();
        benchmark::DoNotOptimize(bytes);
        spent.addSince(before);
    }
    state.counters["MB"] = double(bytes) / 1e6;
    // Beside the diffs' own: the diff's processor time is held against
    // this one's, which runs on one thread.
    spent.report(state, state.iterations());
}
BENCHMARK(BM_WriteSwimPayloadsAsJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// `synced`: every local swim is in the ledger (known), as after the first
// sync; otherwise none is, and every local swim is a candidate twin of the
// incoming ones (the first sync of a database).
void BM_Apply500IncomingSwims(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncLedger ledger;
    if (state.range(0) != 0)
        ledger.entries = *f.ledger;
    qint64 longest = 0;
    // The batch's ledger is taken as the engine takes it, and freed between
    // the timed runs as the engine frees the one it replaces (on a worker).
    std::optional<SyncLedger> taken;
    SyncApplyOptions options;
    options.commitLedger = [&taken](SyncLedger&& updated) {
        taken = std::move(updated);
        return true;
    };
    for (auto _ : state) {
        state.PauseTiming();
        taken.reset();
        auto side = std::make_unique<SyncSide>(f.db);
        side->verifyAll();
        // The setup's own writes of the sync state end before the batch:
        // they are queued, and the batch's first read of the state would
        // wait for them.
        side->queue.waitUntilIdle();
        auto adapter = side->adapter(SyncDataset::swimResults, SwimsSyncMapping());
        state.ResumeTiming();
        const ApplyOutcome outcome =
            timedTask(scheduler, adapter->apply(f.incoming, {}, ledger, options), longest);
        if (outcome.added + outcome.replaced != 500 || !taken || taken->entries.size() != ledger.entries.size() + 500)
            state.SkipWithError("every swim should be applied");
        state.PauseTiming();
        side.reset();
        state.ResumeTiming();
    }
    taken.reset();
    state.counters["mainBlockedMs"] = double(longest);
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
