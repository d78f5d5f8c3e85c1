// Meet Results by Event for one meet of 3,000 swims inside a database of
// 100,000 results, with the change against the previous best on (every
// swim looks up its athlete's earlier swims).

#include "bench/synthetic_database.h"
#include "model/database_index.h"
#include "reports/catalog/report_catalog.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace qvl;

constexpr int kMeetSwims = 3000;

const ReportContext& bigMeetContext()
{
    static const ReportContext context = [] {
        bench::SyntheticSizes sizes;
        sizes.athletes = 2000;
        sizes.meets = 300;
        sizes.results = 100000;
        ReportContext c;
        c.db = bench::syntheticDatabase(sizes);
        // The latest meet gets 3,000 swims, so most swimmers have a history.
        const Meet* latest = &c.db.meets.front();
        for (const Meet& meet : c.db.meets)
            if (meet.startDate > latest->startDate)
                latest = &meet;
        const QUuid meetID = latest->id;
        for (int i = 0; i < kMeetSwims && i < c.db.results.size(); ++i) {
            SwimResult& r = c.db.results[i];
            r.meetID = meetID;
            r.eventNumber = 1 + i % 40;
            r.place = i % 3 == 0 ? 1 + (i / 40) % 8 : 0;
            r.round = i % 5 == 0 ? Round::prelim : Round::final;
        }
        c.index = DatabaseIndex(c.db);
        c.meetID = meetID;
        c.columnState = {{QStringLiteral("\u0394 prev"), true}};
        return c;
    }();
    return context;
}

void BM_ResultsByEvent(benchmark::State& state)
{
    const ReportContext& c = bigMeetContext();
    qsizetype parts = 0;
    for (auto _ : state) {
        const HTMLReport report = ReportCatalog::resultsEventReport(c);
        parts = report.parts.size();
        benchmark::DoNotOptimize(parts);
    }
    state.counters["parts"] = double(parts);
}
BENCHMARK(BM_ResultsByEvent)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
