#pragma once

// Building a season plan: Monday weeks from the season's start through its
// end, a training phase per week (each championship meet closes a block of
// general preparation, speed endurance, race pace and taper), a volume ramp
// with recovery weeks, an energy zone per practice day with hard and easy
// days interleaved, meet and blacked-out days, yardage targets, and a
// generated practice per training day (or per training group on split days).
// Pure computations over their arguments and the local calendar.

#include "model/season_plan_record.h"
#include "model/set_template.h"

#include <QList>

#include <vector>

namespace qvl::SeasonPlanBuilder {

// A plan covers at most this many weeks. A mistyped year would otherwise
// make one practice per training day for centuries.
inline constexpr qint64 maxWeeks = 156;
// What the planner shows when it refuses a longer season.
inline constexpr const char* tooLongTitle = "Season too long";
inline constexpr const char* tooLongDetail = "A season plan can cover at most 156 weeks.";

// The number of Monday week starts from the Monday on or before `start`
// through `end`, counted without walking the weeks (so a season of
// centuries is measured at once); 0 when that Monday is after the end.
qint64 mondayWeekCount(const QDateTime& start, const QDateTime& end);

// The Mondays from the one on or before `from` (keeping its time of day)
// while on or before `through`, at most `maxWeeks` of them.
QList<QDateTime> weekStarts(const QDateTime& from, const QDateTime& through);

std::vector<SeasonPhase> phases(const QList<QDateTime>& weekStarts, const QDateTime& seasonEnd,
                                const std::vector<QDateTime>& championshipDates);

PlannedWeek planWeek(qint64 number, const QDateTime& start, SeasonPhase phase, const SeasonSetup& setup);

std::vector<EnergyZone> zoneSequence(SeasonPhase phase, qint64 count);
std::vector<EnergyZone> interleaveHardEasy(const std::vector<EnergyZone>& zones);
std::vector<PlannedWeek> markRecoveryWeeks(std::vector<PlannedWeek> weeks);
std::vector<double> volumeRamp(const std::vector<PlannedWeek>& weeks);
// A hard day right after a hard day of the same week becomes EN-1 Secondary.
std::vector<PlannedWeek> applyRestSpacing(std::vector<PlannedWeek> weeks, RestDaySpacing spacing);

bool isHardZone(EnergyZone zone);
PracticeFocus focusForZone(EnergyZone zone);
PracticeFocus focusForGroup(TrainingGroup group);

SeasonPlan build(const SeasonSetup& setup, const std::vector<MainSetTemplate>& customTemplates);

} // namespace qvl::SeasonPlanBuilder
