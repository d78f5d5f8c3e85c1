// The Home page's meet cards, made each time the page is drawn (after an open,
// an import or a backup): the next meets and the past meets with results, in
// a database of about 100 MB, "today" halfway through its meets.

#include "app/home_list_panels.h"
#include "bench/synthetic_database.h"
#include "model/database_index.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace qvl;

struct Fixture {
    TeamDatabase db;
    DatabaseIndex index;
};

const Fixture& fixture()
{
    static const Fixture f = [] {
        Fixture made;
        made.db = bench::syntheticDatabase(bench::sizesForMegabytes(100));
        made.index = DatabaseIndex(made.db);
        return made;
    }();
    return f;
}

void BM_HomeMeetLists(benchmark::State& state)
{
    const Fixture& f = fixture();
    const QDateTime now(QDate(2019, 6, 1), QTime(12, 0));
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = homeUpcomingMeets(f.db, now).size();
        rows += homeRecentResultMeets(f.db, f.index, std::nullopt, now).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["meets"] = double(f.db.meets.size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_HomeMeetLists)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
