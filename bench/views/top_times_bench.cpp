// The Top Times page builds its ranking on every redraw: the individual list
// (2,000 athletes, 100,000 results, other courses converted) and the relay
// list over the same database.

#include "bench/synthetic_database.h"
#include "model/database_index.h"
#include "views/performance/top_times_list.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace qvl;

struct Fixture {
    TeamDatabase db;
    DatabaseIndex index;
};

const Fixture& fixture()
{
    static const Fixture f = [] {
        bench::SyntheticSizes sizes;
        sizes.athletes = 2000;
        sizes.meets = 400;
        sizes.results = 100000;
        Fixture made;
        made.db = bench::syntheticDatabase(sizes);
        made.index = DatabaseIndex(made.db);
        return made;
    }();
    return f;
}

void BM_IndividualTopTimesConverted(benchmark::State& state)
{
    const Fixture& f = fixture();
    TopTimesState choices;
    choices.filter.status = AthleteStatusFilter::all;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = topTimesRows(choices, f.db, f.index, {}).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_IndividualTopTimesConverted)->Unit(benchmark::kMillisecond);

void BM_RelayTopTimes(benchmark::State& state)
{
    const Fixture& f = fixture();
    TopTimesState choices;
    choices.eventKey = EventKey{Stroke::free, 200, true};
    qsizetype rows = 0;
    for (auto _ : state)
        rows = topTimesRows(choices, f.db, f.index, {}).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RelayTopTimes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
