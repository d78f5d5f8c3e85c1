#pragma once

// The training reports: saved season plans week by week, and the practice
// pool with its lanes and the practice groups. The first builder of each
// has the catalog's builder signature; the others serve the pages that
// print one plan or the whole facility setup.

#include "model/facility_setup.h"
#include "model/practice_group.h"
#include "model/season_plan_record.h"
#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

namespace qvl {

HTMLReport seasonPlanReport(const ReportContext& context);
// One plan on its own: "Season Plan — " and its name, its season's dates
// as subtitle, landscape.
HTMLReport seasonPlanPrintReport(const SeasonPlanRecord& plan, const TeamDatabase& db);
// Appends one plan's block: settings, meets, days off and weeks.
void addSeasonPlanBody(const SeasonPlanRecord& plan, HTMLReport& report, const TeamDatabase& db);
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
