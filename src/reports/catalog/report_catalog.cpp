/*
 * Turns two constant tables of report rows into the `ReportSpec` values that callers list and run,
 * and gives builders their opening steps and date test. A row packs its options as bits in
 * `needs`; `specOf` unpacks them through `kNeedFields` into the bools of the spec and decodes the
 * texts. `all` applies it to both tables, main rows first, and `spec` searches what `all` returns,
 * so a new row is listed and found without further code. The tables are read only and nothing is
 * cached between calls. A builder runs later, when `runCatalogReport` calls it with the context
 * made for that run.
 */
#include "reports/catalog/report_catalog.h"

#include "reports/builders/attendance_reports.h"
#include "reports/builders/diving_reports.h"
#include "reports/builders/performance_reports.h"
#include "reports/builders/meet_entry_reports.h"
#include "reports/builders/result_season_reports.h"
#include "reports/builders/roster_contact_reports.h"
#include "reports/builders/score_reports.h"
#include "reports/builders/standards_reports.h"
#include "reports/builders/training_reports.h"

#include <utility>

namespace qvl {

namespace {

// The options a catalog row takes, spelled as in the rows below.
namespace need {
// Each option has a bit of its own, so a row joins several with `|`. `topTimesEvent` has course 2,
// standard 4, topN 32 and dates 256, together 294. A new bit also needs a bool in `ReportSpec` and
// a pair in `kNeedFields`; without the pair `specOf` drops it silently and the bool stays false.
enum : unsigned {
    // Zero is not a bit, so it has no pair in `kNeedFields` and a row with it alone gets every
    // option false.
    none = 0,
    // `reportCanRun` refuses a report with this bit until a meet is chosen, and the run then takes
    // that meet and not `anyMeetID`.
    meet = 1u << 0,
    // The filters' course goes into the run's base context only for rows with this bit.
    course = 1u << 1,
    // This bit alone does not make a standard set compulsory: `reportCanRun` asks for one only on
    // account of `designator`.
    standard = 1u << 2,
    // Unlike `standard`, this bit holds the run back until a set is chosen.
    recordSet = 1u << 3,
    event = 1u << 4,
    topN = 1u << 5,
    pointsTable = 1u << 6,
    opponents = 1u << 7,
    dates = 1u << 8,
    scoring = 1u << 9,
    // A row with this bit should carry `standard` as well, as `zp.cutsAchieved` does, because
    // `reportCanRun` refuses the report until a standard set is chosen.
    designator = 1u << 10,
    // Without `course` beside it, this bit makes the run derive the course from the split
    // distance. Adding `course` to such a row would put the filters' course in its place.
    distance = 1u << 11,
};
} // namespace need

using Builder = HTMLReport (*)(const ReportContext&);

// Plain constant data: literals, a mask and a function pointer, with no `QString` made until
// `specOf` runs. The rows fill the fields by position, so a field added in the middle shifts every
// row. Name, group and description share one type, and swapping two of them still compiles.
struct Row {
    // What `spec` matches, and the key under which a run looks up the stored columns and the split
    // style, so a renamed report loses those settings. A prefix is part of the id:
    // `spec("zp.psychSheet")` finds a row, `spec("psychSheet")` does not. Ids must be unique
    // across both tables, because the search stops at the first match.
    const char* id;
    const char* name;
    // Rows of one group need not be neighbours: `codes` stands between `teams` and `meets`, while
    // `importLog`, also in "Setup", ends the main table. Code that shows the reports under group
    // headings has to gather them. The text is compared by nobody here, so a misspelt group simply
    // becomes another one.
    const char* group;
    unsigned needs;
    // Neighbouring literals join with nothing between them, so a description split over several
    // source lines needs its space inside one of the pieces, as in "relay legs " followed by "and
    // totals."
    const char* description;
    // A pointer to a free function or a static member, so a builder has no object to keep state
    // in. Where a builder's name is overloaded, as with `practiceGroupsReport`, the row takes the
    // form whose only parameter is the context.
    Builder build; // null until the report is written
};

// The main list. Rows without a builder are listed so that ids, order and
// options are fixed; they report themselves as not available yet.
const Row kMainRows[] = {
    {"athletes", "Athletes", "Roster", need::none, "Roster with age, birth date, team, group and registration ID.",
     &ReportCatalog::athletesReport},
    {"registration", "Registration / Contact List", "Roster", need::none, "Contact and registration details per athlete.",
     &ReportCatalog::registrationReport},
    {"medical", "Medical & Emergency", "Roster", need::none, "Medical conditions, medication and emergency contacts.",
     &ReportCatalog::medicalReport},
    {"teams", "Teams & Coaches", "Roster", need::none, "Team details with coaches.", &ReportCatalog::teamsReport},
    {"codes", "Codes", "Setup", need::none, "Group, subgroup, school-year and meet codes.", &ReportCatalog::codesReport},
    {"meets", "Meets", "Meets", need::dates, "Meet list with dates, course and location.", &ReportCatalog::meetsReport},
    {"meetEvents", "Meet Events", "Meets", need::meet,
     "Event list (entry and result events) for a meet with qualifying times.", &meetEventsReport},
    {"topTimesName", "Top Times by Name", "Performance", need::course | need::standard | need::dates,
     "Each athlete's best time per event (with standards tags).", &topTimesNameReport},
    {"topTimesEvent", "Top Times by Event", "Performance", need::course | need::standard | need::topN | need::dates, "Ranked list per event.",
     &topTimesEventReport},
    {"topTimesSheet", "Top Times Spreadsheet", "Performance", need::course | need::dates,
     "Athletes \u00D7 events grid of best times.", &topTimesSheetReport},
    {"seasonSheet", "Seasonal Spreadsheet", "Performance", need::course | need::event | need::dates,
     "Athletes \u00D7 meets grid for one event.", &seasonSheetReport},
    {"improvement", "Improvement / Best Times at Meet", "Performance", need::meet,
     "Time drops versus previous best for a meet.", &improvementReport},
    {"highPoint", "High Point", "Performance", need::dates, "Points scored per athlete across meets.", &highPointReport},
    {"powerPoints", "Points System (Power Points)", "Performance", need::course | need::pointsTable | need::dates,
     "Power points for each athlete's best times.", &powerPointsReport},
    {"predict", "Predict Results", "Performance", need::meet | need::opponents, "Dual-meet simulation from best times.", &predictReport},
    {"recordMatch", "Record Match", "Performance", need::recordSet | need::dates, "Results that meet or beat a record set.",
     &recordMatchReport},
    {"standards", "Time Standards", "Performance", need::standard, "A time-standard set, all courses.", &standardsReport},
    {"records", "Records", "Performance", need::recordSet, "A record set.", &recordsReport},
    {"goals", "Goal Times", "Performance", need::course, "Athlete goals versus current best times.", &goalsReport},
    {"eligibility", "Meet Eligibility", "Entries", need::meet, "Eligible athletes and qualifying status per event.",
     &eligibilityReport},
    {"entriesEvent", "Meet Entries by Event", "Entries", need::meet,
     "Entries per event with entry times and proof of time.", &entriesEventReport},
    {"entriesName", "Meet Entries by Name", "Entries", need::meet, "Entries per athlete with entry times.", &entriesNameReport},
    {"entriesSheet", "Entries Spreadsheet", "Entries", need::meet,
     "Athletes \u00D7 events grid with seed times, exhibition / bonus / alternate flags, heat & lane, relay legs "
     "and totals.",
     &entriesSheetReport},
    {"multiMeet", "Multiple Meet Entries", "Entries", need::dates, "Entry counts per athlete across upcoming meets.",
     &multiMeetReport},
    {"fees", "Entry Fees", "Entries", need::meet, "Fees per athlete and team total.", &feesReport},
    {"splitSheets", "Split Sheets", "Entries", need::meet,
     "Split-recording sheets for each entry with a box for every length of the event (relays per leg).", &splitSheetsReport},
    {"dualLineup", "Dual Meet Lineup", "Entries", need::meet, "Lane assignments per event.", &dualLineupReport},
    {"notEntered", "Athletes Entered / Not Entered", "Entries", need::meet, "Who is and isn't entered in a meet.",
     &notEnteredReport},
    {"resultsEvent", "Meet Results by Event", "Results", need::meet, "Results per event with places, points and splits.",
     &ReportCatalog::resultsEventReport},
    {"resultsName", "Meet Results by Name", "Results", need::meet, "Results per athlete.", &ReportCatalog::resultsNameReport},
    {"noShows", "No Shows / Scratches / DQs", "Results", need::meet, "NS, SCR and DQ swims for a meet.", &ReportCatalog::noShowsReport},
    {"splashes", "Meets Attended / Splashes", "Results", need::dates, "Meets and swims per athlete.",
     &ReportCatalog::splashesReport},
    {"attendance", "Practice Attendance", "Team", need::dates, "Attendance summary per athlete.",
     &ReportCatalog::attendanceReport},
    {"journal", "Journal", "Team", need::dates, "Journal entries in date order.", &ReportCatalog::journalReport},
    {"labels", "Mailing Labels", "Team", need::none, "3-across address labels.", &ReportCatalog::labelsReport},
    {"awardLabels", "Award Labels", "Team", need::meet, "Labels for placing swims at a meet.", &ReportCatalog::awardLabelsReport},
    {"importLog", "Import / Export Log", "Setup", need::none, "Files imported with exceptions.",
     &ReportCatalog::importLogReport},
};

// The second half of the list: diving, attendance, scoring and age groups,
// meet and roster reports, meet-day sheets and practice, in that order.
const Row kExtraRows[] = {
    {"diveSheets", "Dive Sheets", "Diving", need::meet,
     "One sheet per entered diver per diving event: dive, position, voluntary, DD and blank boxes for the judges' "
     "awards.",
     &diveSheetsReport},
    {"divingResults", "Diving Results", "Diving", need::meet, "Places, totals and per-dive scores for each diving event.",
     &divingResultsReport},
    {"diveCatalog", "Dive Catalog", "Diving", need::none,
     "The FINA / NFHS dive table with DDs for the database's diving board column.",
     &diveCatalogReport},
    {"attendanceSummary", "Attendance Summary", "Team", need::dates,
     "Session-based attendance per athlete: practices held, points attended, percentage, absences and tardies.",
     &attendanceSummaryReport},
    {"attendanceDetail", "Attendance Detail", "Team", need::dates,
     "Per athlete, every practice that did not earn a full point (absences, partial and tardy codes) with notes.",
     &attendanceDetailReport},
    {"attendanceGrid", "Attendance Grid", "Team", need::dates,
     "Athletes \u00D7 practice sessions grid of attendance codes (landscape).", &attendanceGridReport},
    {"attendanceCodes", "Attendance Codes", "Team", need::none,
     "The attendance codes with their point values and report behaviour.",
     static_cast<HTMLReport (*)(const ReportContext&)>(&attendanceCodesReport)},
    {"teamScores", "Team Scores", "Results", need::meet,
     "Team totals for a scored meet with women / men splits and firsts.", &teamScoresReport},
    {"runningScore", "Running Score by Event", "Results", need::meet,
     "Event-by-event points per team with running totals.", &runningScoreReport},
    {"bonusCheck", "Bonus Entry Check", "Entries", need::meet,
     "Cut-check problems and each athlete's bonus status for a meet with a bonus rule.", &bonusCheckReport},
    {"meetAgeGroups", "Meet Age Groups", "Meets", need::meet,
     "The meet's age-group system, age-up date and each event's age band.", &meetAgeGroupsReport},
    {"zp.psychSheet", "Psych Sheet", "Entries", need::meet,
     "Every entry per event ranked by seed time (NT last), with team, age, heat/lane and exhibition / bonus flags. "
     "Relays list their swimmers.",
     &ReportCatalog::psychSheetReport},
    {"zp.entrySummary", "Meet Entry Summary (by Athlete)", "Entries", need::meet,
     "One card per athlete: events with seed, heat/lane and flags, relay legs with stroke, entry counts against the "
     "meet's limits and fees. Team totals at the end.",
     &ReportCatalog::entrySummaryReport},
    {"zp.entriesHeatLane", "Entries by Event (Heat & Lane)", "Entries", need::meet,
     "Who is entered in each event, in heat and lane order, with seed times and every relay's legs.",
     &ReportCatalog::entriesHeatLaneReport},
    {"zp.entryTotals", "Event Entry Totals", "Entries", need::meet,
     "Individual, bonus and relay entries per athlete against the meet's per-athlete limits (open slots), plus "
     "entries per event.",
     &ReportCatalog::entryTotalsReport},
    {"zp.relayLegs", "Relay Leg Sheets", "Entries", need::meet,
     "Each relay with its legs, the stroke each swims, every swimmer's best leg time, the leg total against the seed, "
     "and boxes for splits and takeoffs.",
     &ReportCatalog::relayLegsReport},
    {"zp.distanceSplits", "Distance Split Tally Sheet", "Entries", need::distance,
     "Three-heat lap tally sheet for a distance freestyle (500 / 1000 / 1650 yd or 400 / 800 / 1500 m) with the bell "
     "row marked.",
     &ReportCatalog::distanceSplitsReport},
    {"zp.seedVsSwum", "Seed vs Swum", "Entries", need::meet,
     "Each swim's entry (seed) time against the time swum, with the difference and per-athlete and team summaries.",
     &seedVsSwumReport},
    {"zp.resultsScored", "Meet Results with Points & Team Scores", "Results", need::meet | need::scoring,
     "Places, prelim and finals times, place points per swim and splits (with lap times), then team scores by gender "
     "\u2014 scored from stored points, the meet's scoring setup or a format you pick.",
     &resultsScoredReport},
    {"zp.seasonResults", "Season Results by Athlete", "Results", need::dates,
     "Every athlete's swims across a season \u2014 individual and relay legs (with medley stroke and leg split) \u2014 "
     "with places, points and a summary line.",
     &seasonResultsReport},
    {"zp.seasonPoints", "Season Points Total", "Results", need::dates,
     "Individual points per athlete for every meet in the season, women and men, with section totals.", &seasonPointsReport},
    {"zp.bestTimesAthlete", "Best Times by Athlete (Improvement & Standards)", "Performance",
     need::course | need::standard | need::dates,
     "Each athlete's best time per event with where it was swum, the previous best and the drop, and the standard it "
     "achieves.",
     &bestTimesAthleteReport},
    {"zp.cutsAchieved", "Cuts Achieved", "Performance", need::course | need::standard | need::dates | need::designator,
     "Which cuts of a time-standard set each athlete has made (or one designator), the next cut and the gap, and who "
     "is within 3% of a cut.",
     &cutsAchievedReport},
    {"zp.seasonSummary", "Season Summary", "Performance", need::dates,
     "Per athlete: meets attended, individual swims, relay legs, personal bests, time dropped, DQs and points for the "
     "season.",
     &seasonSummaryReport},
    {"zp.birthdays", "Birthday Report", "Roster", need::none,
     "Roster birthdays by month with date of birth, current age and the age they turn.", &birthdaysReport},
    {"zp.rosterContacts", "Roster with Contacts", "Roster", need::none,
     "Roster grouped by training group with parent / guardian, phones, emails and emergency contact.", &rosterContactsReport},
    {"zp.teamSummary", "Team Summary", "Team", need::dates,
     "Active athletes by gender and age group and by training group, plus meets, swims and entries in the date "
     "range.",
     &teamSummaryReport},
    {"md.laneTimer", "Lane / Timer Sheets", "Entries", need::meet,
     "One block per heat with every lane, the swimmer and seed, and blank watch-time boxes \u2014 or one sheet per "
     "lane (Columns \u25B8 One sheet per lane).",
     &ReportCatalog::laneTimerReport},
    {"md.checkIn", "Check-In Sheets", "Entries", need::meet,
     "Sign-in sheet per session: each entered athlete with their events and boxes to check in, scratch and sign.",
     &ReportCatalog::checkInReport},
    {"md.scratchList", "Scratch List", "Entries", need::meet,
     "Every scratched entry, grouped by team, with the seed it was entered with.", &ReportCatalog::scratchListReport},
    {"md.entryCards", "Entry Cards", "Entries", need::meet,
     "Deck cards, eight to a page: one per entry with the event, seed, heat and lane (relays with their swimmers).",
     &ReportCatalog::entryCardsReport},
    {"md.medalCount", "Medal Count", "Results", need::meet,
     "First, second and third places by team, Olympic style \u2014 finals only.", &medalCountReport},
    {"md.meetSummary", "Meet Summary", "Results", need::meet,
     "One page of top-line numbers for a meet: swims, lifetime bests, time dropped, DQs, the top scorers and the "
     "biggest drops.",
     &meetSummaryReport},
    {"md.standardsAtMeet", "Standards Achieved at a Meet", "Results", need::meet | need::standard,
     "Every swim at the meet that made a cut of the chosen time-standard set, with the cut and its time.", &standardsAtMeetReport},
    {"practiceCalendar", "Practice Calendar", "Practice", need::dates,
     "Every practice calendar entry in the date range (team filter applies): title, session, group, yardage and the "
     "full practice text.",
     &practiceCalendarReport},
    {"seasonPlan", "Season Plan", "Practice", need::none,
     "Saved season plans (team filter applies): setup, meets, and week-by-week phase, target and planned yardage.",
     &seasonPlanReport},
    {"practiceGroups", "Practice Groups", "Practice", need::none,
     "Facility setup, lane assignments and each practice group with its athletes and split days.", static_cast<HTMLReport (*)(const ReportContext&)>(&practiceGroupsReport)},
};

// Which option of a report's settings (its `ReportSpec`) each bit of a row's needs sets.
constexpr std::pair<unsigned, bool ReportSpec::*> kNeedFields[] = {
    {need::meet, &ReportSpec::needsMeet},
    {need::course, &ReportSpec::needsCourse},
    {need::standard, &ReportSpec::needsStandard},
    {need::recordSet, &ReportSpec::needsRecordSet},
    {need::event, &ReportSpec::needsEvent},
    {need::topN, &ReportSpec::needsTopN},
    {need::pointsTable, &ReportSpec::needsPointsTable},
    {need::opponents, &ReportSpec::needsOpponents},
    {need::dates, &ReportSpec::needsDates},
    {need::scoring, &ReportSpec::needsScoring},
    {need::designator, &ReportSpec::needsDesignator},
    {need::distance, &ReportSpec::needsDistance},
};

// The one place where a row becomes a spec, so both tables are read by the same rules. The spec
// owns its strings and may be changed or moved without touching the row.
ReportSpec specOf(const Row& row)
{
    ReportSpec spec;
    // The texts have to be decoded as UTF-8 because some hold characters outside ASCII: the
    // multiplication sign in "Athletes × events" is two bytes in the literal and must become one
    // character. Reading them as Latin-1 would show two wrong ones.
    spec.id = QString::fromUtf8(row.id);
    spec.name = QString::fromUtf8(row.name);
    spec.group = QString::fromUtf8(row.group);
    spec.description = QString::fromUtf8(row.description);
    // Each pair tests one bit and writes the bool its member pointer names. `predict` has meet 1
    // and opponents 128, so `needs` is 129: 129 & 128 gives 128, which `!= 0` turns into true for
    // `needsOpponents`, while 129 & 2 gives 0 and `needsCourse` is false.
    for (const auto& [bit, field] : kNeedFields)
        spec.*field = (row.needs & bit) != 0;
    // With a null pointer `build` stays an empty `std::function`, which is what `isAvailable()`
    // tests.
    if (row.build)
        spec.build = row.build;
    return spec;
}

} // namespace

// Meant for a spec whose `isAvailable()` is false. Its `build` must not be called then, since
// calling an empty `std::function` throws `std::bad_function_call`.
QString reportNotAvailableText()
{
    return QStringLiteral("This report is not available yet.");
}

// Every call converts all rows again, so code that needs many specs should keep the vector and not
// call this, or `spec`, in a loop. The caller owns the result and can sort or trim it without
// affecting the next call.
std::vector<ReportSpec> ReportCatalog::all()
{
    std::vector<ReportSpec> specs;
    // Room for both tables at once, so the loops below never move specs already made. `std::size`
    // follows the arrays when rows are added.
    specs.reserve(std::size(kMainRows) + std::size(kExtraRows));
    for (const Row& row : kMainRows)
        specs.push_back(specOf(row));
    // These come after the main rows because catalog order is the order of this vector; swapping
    // the loops would reorder every list made from it.
    for (const Row& row : kExtraRows)
        specs.push_back(specOf(row));
    return specs;
}

// Walks the catalog from the start and compares ids exactly, upper and lower case included. The
// result is a value of its own that stays good after the call.
std::optional<ReportSpec> ReportCatalog::spec(const QString& id)
{
    // The vector returned by `all()` lives until the loop ends, and nobody else holds it. That is
    // why the reference is not const and the match can be moved out: the strings and the builder
    // change hands without a copy.
    for (ReportSpec& spec : all())
        if (spec.id == id)
            return std::move(spec);
    // An unknown id ends here, and so does an empty one, as no row has an empty id. Callers must
    // test the optional before using it.
    return std::nullopt;
}

// For reports that need no single meet; those that do begin with `startMeetReport`, which has no
// landscape choice and leaves that to its caller.
HTMLReport startReport(const ReportContext& context, const QString& title, bool landscape)
{
    HTMLReport report(title, context.filterDescription());
    // Orientation belongs to the report itself. `runCatalogReport` later sets `pageOptions` and
    // the logo but does not touch this field.
    report.landscape = landscape;
    return report;
}

// `meet` is an output, and the caller has to test it before going on: null means the returned
// report is to be handed back as it is. Otherwise the pointer must not be used after the context
// is gone.
HTMLReport startMeetReport(const ReportContext& context, const QString& title, const QString& shortTitle,
                           const Meet*& meet)
{
    // Assigned before the test, so the caller's pointer is set on both paths, whatever it held
    // before.
    meet = context.meet();
    // The filter line is left out here, and the subtitle gives the reason for the empty page
    // instead.
    if (!meet)
        return HTMLReport(shortTitle, QStringLiteral("No meet selected"));
    // A title "Psych Sheet" and a meet named "County Champs" give "Psych Sheet — County Champs".
    return HTMLReport(title + QStringLiteral(" \u2014 ") + meet->name, context.filterDescription());
}

// Compares full moments, not days, so whole-day results depend on the bounds `reportRunContext`
// sets. With `since` at 1 March 00:00:00 and `until` at 31 March 23:59:59, a practice on 31 March
// at 18:00 is in and one on 1 April at 00:00 is out. If `since` lies after `until`, nothing
// passes.
bool inReportWindow(const QDateTime& date, const ReportContext& context)
{
    // Strictly less, so a date equal to `since` stays in; the test on `until` mirrors it.
    if (context.since && date < *context.since)
        return false;
    if (context.until && date > *context.until)
        return false;
    // With both ends open this is reached without looking at the date at all.
    return true;
}

} // namespace qvl
