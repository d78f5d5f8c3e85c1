// A click in the Season Planner's weeks view of a plan of 156 weeks, the
// longest a plan may be: the clicked chip becomes the selected day, the day
// pane shows it, and the weeks are brought up to date. Measured against the
// baseline of building every week row, which is what a click cost while the
// view rebuilt its whole table: the click should stay under 50 ms and far
// below the baseline.
//
// The plan has seven days a week, one of them split into AM and PM, and a
// group table on one day, so each week holds eight chips like a real build.

#include "model/season_plan_record.h"
#include "store/database_store.h"
#include "views/training/season/season_plan_weeks_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>

#include <map>
#include <memory>
#include <optional>

namespace {

using namespace qvl;

Practice practiceOf(qint64 yards)
{
    Practice p;
    p.totalYards = yards;
    p.estimatedMinutes = yards / 50;
    return p;
}

SeasonPlanRecord longPlan()
{
    SeasonPlanRecord plan;
    plan.name = QStringLiteral("Three seasons");
    const QDateTime start(QDate(2026, 8, 31), QTime(0, 0), Qt::LocalTime);
    plan.setup.startDate = start;
    plan.setup.endDate = start.addDays(7 * 156 - 1);
    for (int w = 0; w < 156; ++w) {
        PlannedWeek week;
        week.weekNumber = w + 1;
        week.startDate = start.addDays(7 * w);
        week.phase = SeasonPhase(w % 5);
        week.targetWeeklyYards = 30000 + 500 * (w % 7);
        week.volumeMultiplier = 1.0;
        for (int d = 0; d < 7; ++d) {
            PlannedDay day;
            day.date = week.startDate.addDays(d);
            day.dayOfWeek = PlannedDay::weekdayOf(day.date);
            day.zone = EnergyZone(d % 6);
            day.targetYards = 4500;
            if (d == 2)
                day.groupedPractices = std::map<TrainingGroup, Practice>{{TrainingGroup::sprint, practiceOf(3500)},
                                                                         {TrainingGroup::distance, practiceOf(5500)}};
            else
                day.practice = practiceOf(4000 + 100 * d);
            if (d == 3) {
                day.session = DaySession::am;
                PlannedDay pm = day;
                pm.id = QUuid::createUuid();
                pm.session = DaySession::pm;
                week.days.push_back(day);
                week.days.push_back(pm);
                continue;
            }
            week.days.push_back(day);
        }
        plan.weeks.push_back(week);
    }
    return plan;
}

struct Page {
    DatabaseStore store;
    QUuid planID;
    std::optional<QUuid> selected;

    Page()
    {
        const SeasonPlanRecord plan = longPlan();
        planID = plan.id;
        if (!store.mutateWithoutUndo([&plan](TeamDatabase& db) { db.seasonPlans = {plan}; }))
            qFatal("The store refused the benchmark's plan.");
    }
    std::unique_ptr<SeasonPlanWeeksView> view()
    {
        auto v = std::make_unique<SeasonPlanWeeksView>(
            store, planID, [this] { return selected; }, [this](const std::optional<QUuid>& id) { selected = id; },
            1.0);
        v->resize(1280, 800);
        v->show();
        QCoreApplication::processEvents();
        return v;
    }
};

// The baseline: the whole weeks table built and laid out.
void BM_SeasonWeeksBuildEveryRow(benchmark::State& state)
{
    Page page;
    for (auto _ : state) {
        auto view = page.view();
        benchmark::DoNotOptimize(view.get());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["weeks"] = 156;
}
BENCHMARK(BM_SeasonWeeksBuildEveryRow)->Unit(benchmark::kMillisecond);

// One click: another day selected, the view refreshed and laid out.
void BM_SeasonWeeksClickADay(benchmark::State& state)
{
    Page page;
    auto view = page.view();
    const QList<SeasonDayChip*> chips = view->chips();
    if (chips.size() < 2)
        qFatal("The benchmark's plan shows no chips.");
    qsizetype next = 0;
    for (auto _ : state) {
        next = (next + 97) % chips.size();
        page.selected = chips.at(next)->chip().dayID;
        view->refresh();
        QCoreApplication::processEvents();
    }
    state.counters["rowsBuilt"] = double(view->rowsBuilt());
}
BENCHMARK(BM_SeasonWeeksClickADay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
