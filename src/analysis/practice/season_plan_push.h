#pragma once

// Writing a season plan onto the practice calendar.

#include "model/practice_calendar_entry.h"
#include "model/season_plan_record.h"

#include <QList>

#include <map>
#include <optional>

namespace qvl {

// Every planned practice and meet day of the plan becomes a season entry of
// the team, after the season entries that an earlier push for the same team
// left on the plan's days are taken away (hand edits of them included). With
// a group map, a day's grouped practices each get an entry, ordered by group
// name and tagged with the mapped practice group. Returns the number of
// entries written; the list ends in date order.
qint64 pushSeasonPlan(const SeasonPlan& plan, const std::optional<QUuid>& teamID, const QString& teamName,
                      const std::map<TrainingGroup, QUuid>& groupMap, QList<PracticeCalendarEntry>& entries);

} // namespace qvl
