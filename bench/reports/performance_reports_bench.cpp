// Top Times by Event over a synthetic database of 2,000 athletes and 100,000
// results: both genders, every event of the course, times converted from the
// other courses, relays included.

#include "bench/synthetic_database.h"
#include "model/database_index.h"
#include "reports/builders/performance_reports.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace qvl;

const ReportContext& topTimesContext()
{
    static const ReportContext base = [] {
        bench::SyntheticSizes sizes;
        sizes.athletes = 2000;
        sizes.meets = 60;
        sizes.results = 100000;
        ReportContext c;
        c.db = bench::syntheticDatabase(sizes);
        c.includeInactive = true;
        c.showConverted = true;
        c.includeRelays = true;
        c.index = DatabaseIndex(c.db);
        return c;
    }();
    return base;
}

void BM_TopTimesByEvent(benchmark::State& state)
{
    const ReportContext& c = topTimesContext();
    for (auto _ : state)
        benchmark::DoNotOptimize(topTimesEventReport(c));
    state.counters["athletes"] = double(c.athletes().size());
}
BENCHMARK(BM_TopTimesByEvent)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
