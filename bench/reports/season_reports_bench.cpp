// The season summary over a synthetic database of 500 athletes, 40 meets and
// 100,000 results, every meet scored by its own setup: each meet is scored
// once and each athlete's earlier bests looked up per valid swim.

#include "bench/synthetic_database.h"
#include "model/database_index.h"
#include "reports/builders/result_season_reports.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace qvl;

const ReportContext& seasonContext()
{
    static const ReportContext base = [] {
        bench::SyntheticSizes sizes;
        sizes.athletes = 500;
        sizes.meets = 40;
        sizes.results = 100000;
        ReportContext c;
        c.db = bench::syntheticDatabase(sizes);
        for (Meet& meet : c.db.meets) {
            MeetScoringSettings settings;
            settings.format = ScoringFormat::usaSwimming16;
            meet.scoring = settings;
        }
        for (SwimResult& r : c.db.results)
            r.points = 0;
        c.includeInactive = true;
        c.index = DatabaseIndex(c.db);
        return c;
    }();
    return base;
}

void BM_SeasonSummary(benchmark::State& state)
{
    const ReportContext& c = seasonContext();
    for (auto _ : state)
        benchmark::DoNotOptimize(seasonSummaryReport(c));
    state.counters["athletes"] = double(c.athletes().size());
}
BENCHMARK(BM_SeasonSummary)->Unit(benchmark::kMillisecond);

void BM_SeasonPoints(benchmark::State& state)
{
    const ReportContext& c = seasonContext();
    for (auto _ : state)
        benchmark::DoNotOptimize(seasonPointsReport(c));
}
BENCHMARK(BM_SeasonPoints)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
