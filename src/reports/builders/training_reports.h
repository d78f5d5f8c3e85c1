#pragma once

// The training reports: the practices of the practice calendar, saved
// season plans week by week, and the practice pool with its lanes and the
// practice groups. The first builder of each has the catalog's builder
// signature; the others serve the pages that print a day, a week or a month
// of practices, one plan, or the whole facility setup.

#include "model/facility_setup.h"
#include "model/practice_calendar_entry.h"
#include "model/practice_group.h"
#include "model/season_plan_record.h"
#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <map>

namespace qvl {

// "Practice Calendar": the calendar's practices from `since` through `until`
// (whole days, either end open), of the chosen team only when one is chosen
// (entries without a team then drop out, also when the chosen team is no
// longer in the database).
HTMLReport practiceCalendarReport(const ReportContext& context);
// The page every practice print shares: a summary by day when the entries
// fall on two days or more, then each day with its practices in the order
// they were written. `entries` come filtered, in any order.
HTMLReport practiceListReport(const QString& title, const QString& subtitle,
                              const QList<PracticeCalendarEntry>& entries, const TeamDatabase& db);
// "Practice Week": the entries of the week holding `containing`, the week
// starting on the locale's first day; the subtitle is the scope label and
// the week's dates.
HTMLReport practiceWeekReport(const QDateTime& containing, const QList<PracticeCalendarEntry>& entries,
                              const TeamDatabase& db, const QString& scopeLabel);
// One practice: its heading, the detail line, the practice text, the leave
// times and the notes.
void appendPracticeEntry(const PracticeCalendarEntry& entry, HTMLReport& report, const TeamDatabase& db);
// The text escaped in a monospaced block that keeps its line breaks and
// wraps long lines.
QString practiceTextBlockHTML(const QString& text);
// The team's name (its code when it has no name); the name stored with the
// entry when the team is gone, the entry has none, or the database has no
// teams.
QString practiceEntryTeamLabel(const PracticeCalendarEntry& entry, const TeamDatabase& db);
// The practice group's name; "" without an ID or for a group that is gone.
QString practiceGroupName(const std::optional<QUuid>& groupID, const TeamDatabase& db);
// The entries by the start of their day, each day's list in input order.
std::map<QDateTime, QList<PracticeCalendarEntry>> groupPracticeEntriesByDay(const QList<PracticeCalendarEntry>& entries);
// By `createdAt`; entries written at the same moment keep their order.
void sortPracticeCalendarEntries(QList<PracticeCalendarEntry>& entries);

HTMLReport seasonPlanReport(const ReportContext& context);
// One plan on its own: "Season Plan — " and its name, its season's dates
// as subtitle, landscape; with `includePractices`, every planned practice
// follows, a page per week.
HTMLReport seasonPlanPrintReport(const SeasonPlanRecord& plan, const TeamDatabase& db, bool includePractices = false);
// Appends one plan's block: settings, meets, days off and weeks, and with
// `includePractices` the practice pages of a built plan.
void addSeasonPlanBody(const SeasonPlanRecord& plan, HTMLReport& report, const TeamDatabase& db,
                       bool includePractices = false);
// "Mon EN-2 5200", "Tue AM Sprint 3000 (groups)", "Sat MEET County Champs",
// "Thu off (Thanksgiving)", "Sun off".
QString plannedDayText(const PlannedDay& day);

HTMLReport practiceGroupsReport(const ReportContext& context);
// The facility setup page prints all teams' groups (no team).
HTMLReport practiceGroupsReport(const TeamDatabase& db, const DatabaseIndex& index, const std::optional<QUuid>& teamID);
// No team chosen, a group for every team, or the group of the chosen team.
bool practiceGroupIsShown(const PracticeGroup& group, const std::optional<QUuid>& teamID);
// Name, "plans as" group, team code ("Any" without one), split days and
// the number of athlete IDs.
std::vector<ReportCell> practiceGroupRow(const PracticeGroup& group, const DatabaseIndex& index);

} // namespace qvl
