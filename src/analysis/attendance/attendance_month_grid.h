#pragma once

// What the attendance calendar draws for one month: the weekday initials,
// six weeks of days and how many sessions a team has on each day.

#include "model/team_database.h"

#include <map>
#include <optional>
#include <vector>

namespace qvl {

namespace AttendanceEngine {

// The locale's one-letter weekday names, starting with `firstWeekday` (the
// calendar pane's weeks begin on Sunday).
QStringList weekdaySymbols(Qt::DayOfWeek firstWeekday = Qt::Sunday);
// 42 days (starts of day): the days before the month's first that complete
// its first week, the month, then the days after it.
std::vector<std::optional<QDateTime>> monthGrid(const QDateTime& date, Qt::DayOfWeek firstWeekday = Qt::Sunday);
// The team's sessions by day (start of day), AM and PM together; days
// without sessions have no entry.
std::map<QDate, qint64> sessionCountsByDay(const QUuid& teamID, const TeamDatabase& db);

} // namespace AttendanceEngine

} // namespace qvl
