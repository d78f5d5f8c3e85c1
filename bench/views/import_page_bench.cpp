// The Import page's import of a 10,000-line HY3 results file into synthetic
// databases of about 25, 50 and 100 MB, as the window lives it: the longest
// the interface thread goes without serving its events (bench_support's
// stall probe) from the run's start until the page is no longer busy, with
// what the window does after the change included: the page's refresh (its
// list of target meets) and the pages' lookup index, asked for on the change
// as the pages ask. The file is read from memory (the reader is the page's
// own step on a worker), so the figures are the import's.
//
// `page` is the page as it runs now; `interfaceThread` is the same import
// made as one edit on the interface thread (the engine, the comparison with
// the database, the index brought up to date there), as the page made it
// before. The second argument 1 imports the file again into a database that
// holds it already, which changes nothing. Compare the rows of one run with
// each other: the manual time is the longest stall, `operation_ms` the whole
// import.

#include "bench/bench_support.h"
#include "bench/io/grown_hy3_file.h"
#include "bench/synthetic_database.h"
#include "io/hy3_import.h"
#include "store/database_store.h"
#include "views/database/import_page_model.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace qvl;

const HY3File& grownFile()
{
    static const HY3File file = bench::grownHY3File(QStringLiteral(QVL_SOURCE_DIR));
    return file;
}

ImportReport importInto(TeamDatabase& db)
{
    return importHY3File(grownFile(), QStringLiteral("file.hy3"), db, ImportOptions{});
}

const TeamDatabase& databaseOf(int megabytes)
{
    return bench::syntheticDatabaseOfMegabytes(megabytes);
}

// A store holding the database (with the file already imported when
// `again`), its index made as the pages make it, and the page over it.
struct Page {
    DatabaseStore store;
    ImportPageModel model{store};
    int refreshes = 0;

    Page(int megabytes, bool again)
    {
        TeamDatabase start = databaseOf(megabytes);
        if (again)
            importInto(start);
        if (!store.mutateWithoutUndo([&](TeamDatabase& db) { db = std::move(start); }))
            qFatal("the store refused the database");
        (void)store.index();
        model.setReader([](const ImportJob&) {
            ImportReading reading;
            reading.prepared = PreparedImport{QStringLiteral("Import file.hy3"), &importInto};
            return reading;
        });
        QObject::connect(&store, &DatabaseStore::databaseChanged, &model, [this] {
            // What the window does on the change: the page's list of meets,
            // and the index every page reads.
            benchmark::DoNotOptimize(model.targetMeetChoices());
            benchmark::DoNotOptimize(store.index().athletes.size());
            ++refreshes;
        });
    }

    // Back to the database before the import, outside the figures.
    void reset()
    {
        if (store.undoActionName())
            store.undo();
        (void)store.index();
        DatabaseStore::writesQueue().waitUntilIdle();
        QCoreApplication::processEvents();
    }
};

// Each iteration's longest stall is its manual time; the counters give the
// longest of all and the whole import's mean time.
template <typename Import>
void measure(benchmark::State& state, Import import)
{
    Page p(int(state.range(0)), state.range(1) != 0);
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        const bench::Stall stall = bench::longestStall([&] { import(p); });
        state.SetIterationTime(stall.longestMs / 1000.0);
        longest = std::max(longest, stall.longestMs);
        total += stall.totalMs;
        p.reset();
    }
    state.counters["longest_ms"] = longest;
    state.counters["operation_ms"] = total / double(state.iterations());
    state.counters["added"] = p.model.report() ? double(p.model.report()->resultsAdded) : 0;
    // Changes the window was told of, the imports' and the undos' (none
    // when the file was stored already).
    state.counters["refreshes"] = double(p.refreshes);
}

void page(benchmark::State& state)
{
    measure(state, [](Page& p) {
        p.model.run(ImportCardRun::meetFile, QStringLiteral("file.hy3"));
        bench::processEventsUntil([&] { return !p.model.busy(); });
    });
}

void interfaceThread(benchmark::State& state)
{
    measure(state, [](Page& p) {
        ImportReport report;
        const DatabaseStore::EditOutcome outcome = p.store.mutateIfChanged(
            QStringLiteral("Import file.hy3"), [&](TeamDatabase& db) { report = importInto(db); });
        if (outcome != DatabaseStore::EditOutcome::refused)
            p.model.finishImport(report);
    });
}

BENCHMARK(page)->ArgsProduct({{25, 50, 100}, {0, 1}})->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(interfaceThread)
    ->ArgsProduct({{25, 50, 100}, {0, 1}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Settings, backups and the import log's folders stay out of the user's.
    QTemporaryDir home;
    if (!bench::useScratchHome(home))
        qFatal("no scratch home");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
