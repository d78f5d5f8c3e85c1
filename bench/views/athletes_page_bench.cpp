// The rows of the Athletes page: filtering the database's athletes, building
// one row per athlete kept and sorting them, with 5,000 athletes and 100,000
// results. The index is built once beforehand, as the store keeps it between
// edits.

#include "app/navigation_state.h"
#include "bench/synthetic_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "views/roster/athletes_browser_model.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

using namespace qvl;

const TeamDatabase& database()
{
    static const TeamDatabase db = [] {
        bench::SyntheticSizes sizes;
        sizes.athletes = 5000;
        sizes.results = 100000;
        return bench::syntheticDatabase(sizes);
    }();
    return db;
}

struct Page {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    DatabaseStore store;
    NavigationState navigation;
    AthletesBrowserModel model{store, navigation, defaults};

    Page()
    {
        if (!store.mutateWithoutUndo([](TeamDatabase& db) { db = database(); }))
            qFatal("The store refused the benchmark's database.");
        store.index();
    }
};

void run(benchmark::State& state, const std::function<void(AthletesBrowserModel&)>& setUp)
{
    Page page;
    setUp(page.model);
    qint64 rows = 0;
    for (auto _ : state) {
        const QList<AthleteRow> list = page.model.rows();
        rows = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["athletes"] = double(page.store.db().athletes.size());
    state.counters["results"] = double(page.store.db().results.size());
    state.counters["rows"] = double(rows);
}

// Every athlete, by name.
void BM_AthleteRowsAll(benchmark::State& state)
{
    run(state, [](AthletesBrowserModel& model) {
        AthleteFilter filter;
        filter.status = AthleteStatusFilter::all;
        model.setFilter(filter);
    });
}
BENCHMARK(BM_AthleteRowsAll)->Unit(benchmark::kMillisecond);

// The default filter with a search text, sorted by age.
void BM_AthleteRowsSearchSortedByAge(benchmark::State& state)
{
    run(state, [](AthletesBrowserModel& model) {
        model.setSearch(QStringLiteral("a"));
        model.sortByColumn(QStringLiteral("age"));
    });
}
BENCHMARK(BM_AthleteRowsSearchSortedByAge)->Unit(benchmark::kMillisecond);

// Sorted descending by birth text, the slowest text key.
void BM_AthleteRowsSortedByBirth(benchmark::State& state)
{
    run(state, [](AthletesBrowserModel& model) {
        AthleteFilter filter;
        filter.status = AthleteStatusFilter::all;
        model.setFilter(filter);
        model.sortByColumn(QStringLiteral("birth"));
        model.sortByColumn(QStringLiteral("birth"));
    });
}
BENCHMARK(BM_AthleteRowsSortedByBirth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
