// The Import page's edit of a 10,000-line HY3 results file into synthetic
// databases of about 25, 50 and 100 MB, on the interface thread as the page
// runs it: the import engine alone on a copy of the database, the store's
// plain edit around it, and the store's edit that leaves no step when nothing
// changed (first import, and the same file again, which finds every swim
// stored). Beside them, what telling "unchanged" used to cost: two encodings
// of the database. Compare the rows of one run with each other.

#include "bench/io/grown_hy3_file.h"
#include "bench/synthetic_database.h"
#include "io/hy3_import.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace qvl;

const HY3File& grownFile()
{
    static const HY3File file = bench::grownHY3File(QStringLiteral(QVL_SOURCE_DIR));
    return file;
}

const TeamDatabase& databaseOf(int megabytes)
{
    return bench::syntheticDatabaseOfMegabytes(megabytes);
}

ImportReport importInto(TeamDatabase& db)
{
    return importHY3File(grownFile(), QStringLiteral("file.hy3"), db, ImportOptions{});
}

// A store holding the database, with the file already imported when `again`.
std::unique_ptr<DatabaseStore> storeWith(int megabytes, bool again)
{
    auto store = std::make_unique<DatabaseStore>();
    TeamDatabase start = databaseOf(megabytes);
    if (again)
        importInto(start);
    if (!store->mutateWithoutUndo([&](TeamDatabase& db) { db = std::move(start); }))
        qFatal("the store refused the database");
    return store;
}

void engineAlone(benchmark::State& state)
{
    const TeamDatabase& start = databaseOf(int(state.range(0)));
    TeamDatabase db;
    for (auto _ : state) {
        state.PauseTiming();
        db = TeamDatabase();
        state.ResumeTiming();
        // The copy the store's edit makes is part of the edit.
        db = start;
        benchmark::DoNotOptimize(importInto(db));
    }
}

template <typename Edit>
void throughTheStore(benchmark::State& state, bool again, Edit edit)
{
    const std::unique_ptr<DatabaseStore> store = storeWith(int(state.range(0)), again);
    ImportReport report;
    for (auto _ : state) {
        edit(*store, report);
        state.PauseTiming();
        if (store->undoActionName())
            store->undo();
        // The steps the edit and the undo dropped are let go of here, not
        // inside the next measurement.
        QCoreApplication::processEvents();
        DatabaseStore::writesQueue().waitUntilIdle();
        state.ResumeTiming();
    }
    state.counters["added"] = double(report.resultsAdded + report.relaysAdded);
    state.counters["duplicates"] = double(report.duplicatesSkipped);
}

void plainEdit(benchmark::State& state)
{
    throughTheStore(state, false, [](DatabaseStore& store, ImportReport& report) {
        benchmark::DoNotOptimize(
            store.mutate(QStringLiteral("Import"), [&](TeamDatabase& db) { report = importInto(db); }));
    });
}

void editIfChanged(benchmark::State& state)
{
    throughTheStore(state, false, [](DatabaseStore& store, ImportReport& report) {
        benchmark::DoNotOptimize(
            store.mutateIfChanged(QStringLiteral("Import"), [&](TeamDatabase& db) { report = importInto(db); }));
    });
}

void editIfChangedAgain(benchmark::State& state)
{
    throughTheStore(state, true, [](DatabaseStore& store, ImportReport& report) {
        benchmark::DoNotOptimize(
            store.mutateIfChanged(QStringLiteral("Import"), [&](TeamDatabase& db) { report = importInto(db); }));
    });
}

// What the edit cost on top of the import before: the database after the
// import and before it, each encoded whole.
void twoEncodings(benchmark::State& state)
{
    const TeamDatabase& before = databaseOf(int(state.range(0)));
    TeamDatabase after = before;
    importInto(after);
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::encodeDatabase(after) == qvl::encodeDatabase(before));
}

BENCHMARK(engineAlone)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(plainEdit)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(editIfChanged)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(editIfChangedAgain)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(twoEncodings)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The store's timers and queued releases need an application.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
