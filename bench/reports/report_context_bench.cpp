// The context a report run receives, made from the Reports page's filters
// over a synthetic database of 100,000 results: the early return when no
// record filter applies, and a full filtering of a copy with its new index.

#include "bench/synthetic_database.h"
#include "model/database_index.h"
#include "reports/context/report_context.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace qvl;
using G = ReportOptionGroups;

const ReportContext& baseContext()
{
    static const ReportContext base = [] {
        bench::SyntheticSizes sizes;
        sizes.athletes = 2000;
        sizes.meets = 300;
        sizes.results = 100000;
        ReportContext c;
        c.db = bench::syntheticDatabase(sizes);
        c.index = DatabaseIndex(c.db);
        return c;
    }();
    return base;
}

const G resultsGroups = ReportOptionGroups::table().value(QStringLiteral("resultsEvent"));

void BM_MakeContextNoRecordFilter(benchmark::State& state)
{
    const ReportContext& base = baseContext();
    const ReportFilterSet filters;
    for (auto _ : state)
        benchmark::DoNotOptimize(filters.makeContext(resultsGroups, base));
}
BENCHMARK(BM_MakeContextNoRecordFilter)->Unit(benchmark::kMillisecond);

// range(0): 1 with filter ages 11-14 (each entry's age at its meet is
// worked out), 0 without.
void BM_MakeContextFiltered(benchmark::State& state)
{
    const ReportContext& base = baseContext();
    ReportFilterSet filters;
    for (const Team& team : base.db.teams)
        filters.teamIDs.push_back(team.id);
    filters.gender = Gender::female;
    if (state.range(0) != 0) {
        filters.lowAge = 11;
        filters.highAge = 14;
    }
    filters.sessions = {1, 2};
    filters.strokes = {Stroke::free, Stroke::back};
    filters.includeDQ = false;
    filters.placesPerEvent = 8;
    qint64 kept = 0;
    qint64 entriesKept = 0;
    for (auto _ : state) {
        const ReportContext c = filters.makeContext(resultsGroups, base);
        kept = c.db.results.size();
        entriesKept = c.db.entries.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["results kept"] = double(kept);
    state.counters["entries kept"] = double(entriesKept);
}
BENCHMARK(BM_MakeContextFiltered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
