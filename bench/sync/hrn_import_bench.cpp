// A phone-app backup of the 100 MB synthetic database (every team) imported
// into an empty database the way the Import page does it:
//
//   main thread  copy of the open database (what the worker imports into)
//   worker       importHRNBackup over that copy
//   main thread  one undoable edit that puts the copy in place, then the
//                import log entry
//
// "importIntoEmpty" and "importAgain" (the same backup over the database it
// made) report, per run, the worker's time ("worker_ms"), each main-thread
// step, and the longest of them ("main_block_ms", which should stay under
// 200 ms). Reading the archive is timed once ("read_ms", also a worker step).

#include "bench/synthetic_database.h"
#include "io/import/import_runs.h"
#include "platform/serial_queue.h"
#include "store/database_store.h"
#include "store/edits/import_recording.h"
#include "sync/backup/hrn_backup_writer.h"
#include "sync/backup/hrn_import.h"
#include "tests/common/database_store_test_access.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

using namespace qvl;

// Starts from the 100 MB preset and then fixes three counts, so athletes, meets and results keep
// these figures whatever the preset gives for them; its other sizes stay as they are.
bench::SyntheticSizes sizes()
{
    bench::SyntheticSizes sizes = bench::sizesForMegabytes(100);
    sizes.athletes = 4548;
    sizes.meets = 1802;
    sizes.results = 76566;
    return sizes;
}

double msSince(const QElapsedTimer& timer)
{
    // Divided as a double from nanoseconds, so short steps keep their fraction: 2,500,000 ns gives
    // 2.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

// What both benchmarks share, built once. The backup stays null when the archive cannot be read,
// so a benchmark has to test it before use.
struct Fixture {
    std::shared_ptr<const HRNBackup> backup;
    double readMs = 0;
    qint64 sourceResults = 0;
    double archiveMB = 0;

    Fixture()
    {
        QTemporaryDir dir;
        QByteArray archive;
        {
            // The database, its index and the queue live only in this block; they are gone before
            // the archive is read, and just the bytes and the count of results are kept.
            const TeamDatabase db = bench::syntheticDatabase(sizes());
            const DatabaseIndex index(db);
            std::vector<QUuid> teams;
            for (const Team& team : db.teams)
                teams.push_back(team.id);
            SerialQueue queue(QStringLiteral("bench.hrn_import"));
            const SyncStateFiles files(queue, dir.path());
            const QDateTime now(QDate(2025, 3, 9), QTime(14, 0), Qt::UTC);
            archive = HRNInterop::exportBackup(db, index, teams, files, [now] { return now; }).archive;
            sourceResults = db.results.size();
        }
        archiveMB = double(archive.size()) / 1e6;
        QElapsedTimer timer;
        timer.start();
        std::optional<HRNBackup> read = HRNBackup::read(archive, QStringLiteral("Team.zivuravero"));
        readMs = msSince(timer);
        if (read)
            backup = std::make_shared<const HRNBackup>(std::move(*read));
    }
};

Fixture& fixture()
{
    // Built on the first call, which both benchmarks make before their loop, so generating and
    // exporting the database is not part of a run.
    static Fixture f;
    return f;
}

struct Steps {
    double copy = 0, worker = 0, replace = 0, log = 0;
    // Leaves the worker's time out, since it does not hold up the main thread: copy 40, worker
    // 900, replace 5 and log 2 give 40.
    double mainBlock() const { return std::max({copy, replace, log}); }
};

// One import as the page runs it, each step timed.
Steps importOnce(DatabaseStore& store, const HRNBackup& backup, benchmark::State& state)
{
    Steps steps;
    const QString fileName = QStringLiteral("Team.zivuravero");
    QElapsedTimer timer;
    timer.start();
    auto copy = std::make_shared<TeamDatabase>(store.db());
    steps.copy = msSince(timer);

    timer.start();
    // Runs on the calling thread here; only its time is booked as the worker's. It changes the
    // copy, and the store keeps its old contents until the edit below.
    const ImportReport report = importHRNBackup(backup, fileName, *copy, ImportOptions{}, SyncIDMap{}, {}, {});
    steps.worker = msSince(timer);

    timer.start();
    // The copy is moved from inside the edit, so its contents must not be read after this. The
    // report for the log entry was already made above.
    if (!store.mutate(QStringLiteral("Import ") + fileName, [&](TeamDatabase& db) { db = std::move(*copy); }))
        state.SkipWithError("the store refused the import");
    steps.replace = msSince(timer);

    timer.start();
    if (!recordImport(store, importLogEntry(report)))
        state.SkipWithError("the store refused the log entry");
    steps.log = msSince(timer);
    // Freed after the last reading of the timer, so releasing the copy is not charged to a step.
    copy.reset();
    return steps;
}

std::unique_ptr<DatabaseStore> emptyStore()
{
    auto store = std::make_unique<DatabaseStore>();
    StoreTimings timings;
    // Each of the three delays is a day, 24 * 3600 * 1000 = 86,400,000 ms, which still fits a
    // 32-bit int, so work they set off does not fall into a timed step.
    timings.autosaveMs = 24 * 3600 * 1000;
    timings.importSnapshotMs = 24 * 3600 * 1000;
    timings.safetyMs = 24 * 3600 * 1000;
    qvl::DatabaseStoreTestAccess::setTimings(*store, timings);
    return store;
}

void report(benchmark::State& state, const Steps& worst, double worker, int runs)
{
    // The worker's time is a mean (2,700 ms over 3 runs gives 900), while the main-thread steps
    // below are the worst seen. With no runs it is 0 instead of a division by zero.
    state.counters["worker_ms"] = runs > 0 ? worker / runs : 0.0;
    state.counters["copy_ms"] = worst.copy;
    state.counters["replace_ms"] = worst.replace;
    state.counters["log_ms"] = worst.log;
    state.counters["main_block_ms"] = worst.mainBlock();
    state.counters["read_ms"] = fixture().readMs;
    state.counters["archiveMB"] = fixture().archiveMB;
}

Steps worstOf(const Steps& a, const Steps& b)
{
    // Each step's maximum is taken by itself, so the result can mix runs: copy 40 and replace 5,
    // then copy 30 and replace 50, give 40 and 50. The values must follow the order of the fields
    // in Steps.
    return {std::max(a.copy, b.copy), std::max(a.worker, b.worker), std::max(a.replace, b.replace),
            std::max(a.log, b.log)};
}

void importIntoEmpty(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.backup) {
        state.SkipWithError("the backup could not be read");
        return;
    }
    Steps worst;
    double worker = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new store for each run, made with the timing paused, so that every import starts from
        // an empty database.
        std::unique_ptr<DatabaseStore> store = emptyStore();
        state.ResumeTiming();
        const Steps steps = importOnce(*store, *f.backup, state);
        // The library wants seconds and the steps are in milliseconds: 947 ms is passed as 0.947.
        state.SetIterationTime((steps.copy + steps.worker + steps.replace + steps.log) / 1000.0);
        worst = worstOf(worst, steps);
        worker += steps.worker;
        ++runs;
        if (store->db().results.size() != f.sourceResults)
            state.SkipWithError("the import did not give back every swim");
        state.PauseTiming();
        store.reset();
        // Waits for writes still queued, so that one run's disk work does not slow the next.
        DatabaseStore::writesQueue().waitUntilIdle();
        state.ResumeTiming();
    }
    report(state, worst, worker, runs);
}
BENCHMARK(importIntoEmpty)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void importAgain(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.backup) {
        state.SkipWithError("the backup could not be read");
        return;
    }
    std::unique_ptr<DatabaseStore> store = emptyStore();
    // The first import fills the store and its times are dropped; the counts taken after it are
    // what each later run must leave unchanged.
    importOnce(*store, *f.backup, state);
    const qsizetype meets = store->db().meets.size();
    const qsizetype results = store->db().results.size();
    Steps worst;
    double worker = 0;
    int runs = 0;
    for (auto _ : state) {
        const Steps steps = importOnce(*store, *f.backup, state);
        state.SetIterationTime((steps.copy + steps.worker + steps.replace + steps.log) / 1000.0);
        worst = worstOf(worst, steps);
        worker += steps.worker;
        ++runs;
        if (store->db().meets.size() != meets || store->db().results.size() != results)
            state.SkipWithError("importing again added something");
    }
    report(state, worst, worker, runs);
    store.reset();
    DatabaseStore::writesQueue().waitUntilIdle();
}
BENCHMARK(importAgain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Qt needs its application object before timers and event handling are used, and
    // BENCHMARK_MAIN would not make one.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistyped
    // option and ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
