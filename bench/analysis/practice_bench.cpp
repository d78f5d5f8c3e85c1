// The practice generator and the season plan builder at the sizes coaches
// use: one 90-minute College practice, and a 52-week season with six practice
// days a week and three lane groups practising apart on two of them.

#include "analysis/practice/practice_generator.h"
#include "analysis/practice/season_plan_builder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace qvl;

// Times generating one practice and building one season plan, each from a request filled in before
// its timed loop. The practice changes its seed from pass to pass, while the season uses the same
// setup throughout and checks the length of its result. Neither needs a database.
void BM_GeneratePractice(benchmark::State& state)
{
    PracticeRequest request;
    request.date = QDateTime(QDate(2025, 3, 4), QTime(12, 0)).toUTC();
    request.level = TrainingLevel::college;
    request.durationMinutes = 90;
    request.specialRequests = QStringLiteral("kick, starts off the blocks");
    request.sprintYards = 500;
    quint64 seed = 0;
    for (auto _ : state) {
        // The first pass uses seed 1 and later ones count up, so the time averages over many
        // variations instead of repeating one.
        request.variationSeed = ++seed;
        benchmark::DoNotOptimize(PracticeGenerator::generate(request));
    }
}
BENCHMARK(BM_GeneratePractice)->Unit(benchmark::kMicrosecond);

void BM_BuildSeason(benchmark::State& state)
{
    SeasonSetup setup;
    setup.startDate = QDateTime(QDate(2025, 9, 1), QTime(0, 0)).toUTC();
    // This is 357 days after the start, exactly 51 weeks, so the end date is the first day of week
    // 52.
    setup.endDate = QDateTime(QDate(2026, 8, 24), QTime(0, 0)).toUTC();
    setup.peakWeeklyYards = 55000;
    setup.groupSplitDays = {DayOfWeek::tuesday, DayOfWeek::thursday};
    for (TrainingGroup group : {TrainingGroup::distance, TrainingGroup::sprint, TrainingGroup::im}) {
        LaneAssignment lane;
        lane.group = group;
        lane.swimmerCount = 6;
        setup.poolSetup.laneAssignments.push_back(lane);
    }
    TrainingMeet champs;
    // The meet falls 186 days after the start, in the 27th week, which leaves almost half the plan
    // after it.
    champs.date = QDateTime(QDate(2026, 3, 6), QTime(9, 0)).toUTC();
    champs.isChampionshipMeet = true;
    setup.meets = {champs};
    for (auto _ : state) {
        const SeasonPlan plan = SeasonPlanBuilder::build(setup, {});
        // A plan of another length would make the timing meaningless, so the run is reported as an
        // error instead.
        if (plan.weeks.size() != 52)
            state.SkipWithError("expected 52 weeks");
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_BuildSeason)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
