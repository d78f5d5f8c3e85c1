/*
 * Maps a report id to the filter groups that report offers, then adjusts them to what the report's
 * spec needs. The data starts as rows that pair one set of groups with the ids sharing it, and is
 * flattened into a hash on the first lookup. All later lookups read that same hash. The spec's
 * date and meet needs are applied to a copy of the found value, so the shared hash stays as built.
 */
#include "reports/settings/report_option_groups.h"

#include "reports/catalog/report_catalog.h"

#include <utility>
#include <vector>

namespace qvl {

namespace report_option_groups {
namespace {

using G = ReportOptionGroups;

// One row of the source list: a set of groups and the report ids that offer exactly that set. A
// report that needs even one group more or less belongs in another row; zp.resultsScored is apart
// from resultsEvent and resultsName only because it lacks placesPerEvent.
struct GroupRow {
    // The members in braces are joined bit by bit, so singleTeam (2) and gender (4) give 6, and
    // their order does not matter. Empty braces give 0, no groups.
    ReportOptionGroups groups;
    // Pointers to string literals, which live as long as the program, so the row owns no text.
    std::vector<const char16_t*> ids;
};

// An id in the row with empty groups is not the same as an id left out: the first is found and
// offers nothing by itself, while the second gets the four default groups in reportOptionGroups. A
// new report without filters therefore still needs an entry here. No row names dateRange, since
// that group comes from the spec.
QHash<QString, ReportOptionGroups> buildTable()
{
    // Grouped by the groups they share.
    const std::vector<GroupRow> rows{
        {{}, {u"teams", u"codes", u"importLog", u"diveCatalog", u"attendanceCodes", u"standards", u"records", u"zp.distanceSplits", u"meetAgeGroups", u"meets", u"journal"}},
        {{G::singleTeam}, {u"practiceCalendar", u"seasonPlan", u"practiceGroups"}},
        {{G::singleTeam, G::gender}, {u"md.meetSummary"}},
        {{G::singleTeam, G::gender, G::ageGroup, G::inactive}, {u"attendanceSummary", u"attendanceDetail", u"attendanceGrid"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort}, {u"athletes", u"registration", u"medical", u"labels", u"goals", u"zp.birthdays", u"zp.rosterContacts", u"zp.teamSummary", u"attendance"}},
        {{G::teams, G::gender, G::relayMode}, {u"md.medalCount"}},
        {{G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::strokes, G::distances, G::relayMode}, {u"meetEvents"}},
        {{G::singleTeam, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::strokes, G::distances, G::relayMode}, {u"predict"}},
        {{G::gender, G::eventNumbers, G::sessions, G::rounds, G::strokes, G::distances, G::relayMode}, {u"teamScores", u"runningScore"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort, G::rounds, G::exhibition}, {u"seasonSheet"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort, G::strokes, G::distances, G::exhibition}, {u"powerPoints", u"zp.bestTimesAthlete", u"zp.cutsAchieved"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort, G::rounds, G::strokes, G::distances, G::relayMode, G::resultCourses, G::exhibition, G::resultStatuses}, {u"splashes", u"zp.seasonResults", u"zp.seasonPoints", u"zp.seasonSummary"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort, G::relayMode, G::exhibition, G::entryFlags}, {u"multiMeet"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort, G::strokes, G::distances, G::exhibition, G::showConverted}, {u"topTimesSheet"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort, G::strokes, G::distances, G::relayMode, G::exhibition, G::showConverted}, {u"topTimesEvent"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort, G::strokes, G::distances, G::relayMode, G::exhibition, G::splits, G::showConverted}, {u"topTimesName"}},
        {{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::strokes, G::distances, G::relayMode, G::swimAthleteFilters}, {u"eligibility"}},
        {{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::rounds, G::strokes, G::distances, G::resultCourses, G::exhibition, G::resultStatuses, G::swimAthleteFilters}, {u"md.standardsAtMeet"}},
        {{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::rounds, G::strokes, G::distances, G::relayMode, G::resultCourses, G::exhibition, G::resultStatuses, G::swimAthleteFilters}, {u"improvement"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort, G::eventNumbers, G::sessions, G::strokes, G::distances, G::relayMode, G::exhibition, G::entryFlags, G::swimAthleteFilters}, {u"notEntered"}},
        {{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::rounds, G::strokes, G::distances, G::relayMode, G::resultCourses, G::exhibition, G::resultStatuses, G::heatParity, G::swimAthleteFilters}, {u"noShows", u"awardLabels"}},
        {{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::strokes, G::distances, G::relayMode, G::exhibition, G::entryFlags, G::heatParity, G::swimAthleteFilters}, {u"entriesEvent", u"entriesName", u"entriesSheet", u"fees", u"splitSheets", u"dualLineup", u"zp.psychSheet", u"zp.entrySummary", u"zp.entriesHeatLane", u"zp.entryTotals", u"zp.relayLegs", u"bonusCheck", u"diveSheets", u"md.laneTimer", u"md.checkIn", u"md.entryCards", u"md.scratchList"}},
        {{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::rounds, G::strokes, G::distances, G::relayMode, G::resultCourses, G::exhibition, G::resultStatuses, G::entryFlags, G::heatParity, G::swimAthleteFilters}, {u"zp.seedVsSwum"}},
        {{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::rounds, G::exhibition, G::resultStatuses, G::heatParity, G::placesPerEvent, G::swimAthleteFilters}, {u"divingResults"}},
        {{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::rounds, G::strokes, G::distances, G::relayMode, G::resultCourses, G::exhibition, G::resultStatuses, G::heatParity, G::splits, G::swimAthleteFilters}, {u"zp.resultsScored"}},
        {{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::sessions, G::rounds, G::strokes, G::distances, G::relayMode, G::resultCourses, G::exhibition, G::resultStatuses, G::heatParity, G::placesPerEvent, G::splits, G::swimAthleteFilters}, {u"resultsEvent", u"resultsName"}},
        {{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort, G::rounds, G::strokes, G::distances, G::relayMode, G::meet}, {u"highPoint"}},
        {{G::teams, G::gender, G::rounds, G::strokes, G::distances, G::relayMode, G::exhibition, G::meet}, {u"recordMatch"}},
    };
    // Turned round from groups-to-ids into id-to-groups, so that a lookup needs only the id.
    QHash<QString, ReportOptionGroups> table;
    // insert replaces the value of a key already present, so an id listed in two rows would
    // silently end up with the groups of the later row. Keep each id in one row.
    for (const GroupRow& row : rows)
        for (const char16_t* id : row.ids)
            table.insert(QString::fromUtf16(id), row.groups);
    return table;
}

} // namespace
} // namespace report_option_groups

// Callers get a reference to the one shared hash, not a copy.
const QHash<QString, ReportOptionGroups>& ReportOptionGroups::table()
{
    // A local static is filled when control first gets here, so this also works when called while
    // other static objects are still being set up.
    static const QHash<QString, ReportOptionGroups> built = report_option_groups::buildTable();
    return built;
}

// For example, highPoint offers meet in the table; if its spec has needsMeet set, the result is
// the same groups without meet, and with needsDates set as well, dateRange is added.
ReportOptionGroups reportOptionGroups(const ReportSpec& spec)
{
    const auto& table = ReportOptionGroups::table();
    // The id must match exactly, upper and lower case included. A miss is not an error: it yields
    // the default groups, 2 + 4 + 8 + 16 = 30 as a raw value.
    const auto found = table.constFind(spec.id);
    ReportOptionGroups groups =
        found != table.constEnd()
            ? *found
            : ReportOptionGroups{report_option_groups::G::singleTeam, report_option_groups::G::gender,
                                 report_option_groups::G::ageGroup, report_option_groups::G::inactive};
    // The two adjustments touch different bits, so their order does not matter.
    if (spec.needsDates)
        groups.insert(report_option_groups::G::dateRange);
    // Only highPoint and recordMatch have this bit in the table; for other reports the removal
    // changes nothing.
    if (spec.needsMeet)
        groups.remove(report_option_groups::G::meet);
    return groups;
}

} // namespace qvl
