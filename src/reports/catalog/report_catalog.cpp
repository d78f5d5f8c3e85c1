#include "reports/catalog/report_catalog.h"

namespace qvl {

namespace {

// The options a catalog row takes, spelled as in the rows below.
namespace need {
enum : unsigned {
    none = 0,
    meet = 1u << 0,
    course = 1u << 1,
    standard = 1u << 2,
    recordSet = 1u << 3,
    event = 1u << 4,
    topN = 1u << 5,
    pointsTable = 1u << 6,
    opponents = 1u << 7,
    dates = 1u << 8,
    scoring = 1u << 9,
    designator = 1u << 10,
    distance = 1u << 11,
};
} // namespace need

using Builder = HTMLReport (*)(const ReportContext&);

struct Row {
    const char* id;
    const char* name;
    const char* group;
    unsigned needs;
    const char* description;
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
     "Event list (entry and result events) for a meet with qualifying times.", nullptr},
    {"topTimesName", "Top Times by Name", "Performance", need::course | need::standard | need::dates,
     "Each athlete's best time per event (with standards tags).", nullptr},
    {"topTimesEvent", "Top Times by Event", "Performance", need::course | need::standard | need::topN | need::dates, "Ranked list per event.",
     nullptr},
    {"topTimesSheet", "Top Times Spreadsheet", "Performance", need::course | need::dates,
     "Athletes \u00D7 events grid of best times.", nullptr},
    {"seasonSheet", "Seasonal Spreadsheet", "Performance", need::course | need::event | need::dates,
     "Athletes \u00D7 meets grid for one event.", nullptr},
    {"improvement", "Improvement / Best Times at Meet", "Performance", need::meet,
     "Time drops versus previous best for a meet.", nullptr},
    {"highPoint", "High Point", "Performance", need::dates, "Points scored per athlete across meets.", nullptr},
    {"powerPoints", "Points System (Power Points)", "Performance", need::course | need::pointsTable | need::dates,
     "Power points for each athlete's best times.", nullptr},
    {"predict", "Predict Results", "Performance", need::meet | need::opponents, "Dual-meet simulation from best times.", nullptr},
    {"recordMatch", "Record Match", "Performance", need::recordSet | need::dates, "Results that meet or beat a record set.",
     nullptr},
    {"standards", "Time Standards", "Performance", need::standard, "A time-standard set, all courses.", nullptr},
    {"records", "Records", "Performance", need::recordSet, "A record set.", nullptr},
    {"goals", "Goal Times", "Performance", need::course, "Athlete goals versus current best times.", nullptr},
    {"eligibility", "Meet Eligibility", "Entries", need::meet, "Eligible athletes and qualifying status per event.",
     nullptr},
    {"entriesEvent", "Meet Entries by Event", "Entries", need::meet,
     "Entries per event with entry times and proof of time.", nullptr},
    {"entriesName", "Meet Entries by Name", "Entries", need::meet, "Entries per athlete with entry times.", nullptr},
    {"entriesSheet", "Entries Spreadsheet", "Entries", need::meet,
     "Athletes \u00D7 events grid with seed times, exhibition / bonus / alternate flags, heat & lane, relay legs "
     "and totals.",
     nullptr},
    {"multiMeet", "Multiple Meet Entries", "Entries", need::dates, "Entry counts per athlete across upcoming meets.",
     nullptr},
    {"fees", "Entry Fees", "Entries", need::meet, "Fees per athlete and team total.", nullptr},
    {"splitSheets", "Split Sheets", "Entries", need::meet,
     "Split-recording sheets for each entry with a box for every length of the event (relays per leg).", nullptr},
    {"dualLineup", "Dual Meet Lineup", "Entries", need::meet, "Lane assignments per event.", nullptr},
    {"notEntered", "Athletes Entered / Not Entered", "Entries", need::meet, "Who is and isn't entered in a meet.",
     nullptr},
    {"resultsEvent", "Meet Results by Event", "Results", need::meet, "Results per event with places, points and splits.",
     nullptr},
    {"resultsName", "Meet Results by Name", "Results", need::meet, "Results per athlete.", nullptr},
    {"noShows", "No Shows / Scratches / DQs", "Results", need::meet, "NS, SCR and DQ swims for a meet.", nullptr},
    {"splashes", "Meets Attended / Splashes", "Results", need::dates, "Meets and swims per athlete.",
     &ReportCatalog::splashesReport},
    {"attendance", "Practice Attendance", "Team", need::dates, "Attendance summary per athlete.",
     &ReportCatalog::attendanceReport},
    {"journal", "Journal", "Team", need::dates, "Journal entries in date order.", &ReportCatalog::journalReport},
    {"labels", "Mailing Labels", "Team", need::none, "3-across address labels.", &ReportCatalog::labelsReport},
    {"awardLabels", "Award Labels", "Team", need::meet, "Labels for placing swims at a meet.", nullptr},
    {"importLog", "Import / Export Log", "Setup", need::none, "Files imported with exceptions.",
     &ReportCatalog::importLogReport},
};

ReportSpec specOf(const Row& row)
{
    ReportSpec spec;
    spec.id = QString::fromUtf8(row.id);
    spec.name = QString::fromUtf8(row.name);
    spec.group = QString::fromUtf8(row.group);
    spec.description = QString::fromUtf8(row.description);
    spec.needsMeet = (row.needs & need::meet) != 0;
    spec.needsCourse = (row.needs & need::course) != 0;
    spec.needsStandard = (row.needs & need::standard) != 0;
    spec.needsRecordSet = (row.needs & need::recordSet) != 0;
    spec.needsEvent = (row.needs & need::event) != 0;
    spec.needsTopN = (row.needs & need::topN) != 0;
    spec.needsPointsTable = (row.needs & need::pointsTable) != 0;
    spec.needsOpponents = (row.needs & need::opponents) != 0;
    spec.needsDates = (row.needs & need::dates) != 0;
    spec.needsScoring = (row.needs & need::scoring) != 0;
    spec.needsDesignator = (row.needs & need::designator) != 0;
    spec.needsDistance = (row.needs & need::distance) != 0;
    if (row.build)
        spec.build = row.build;
    return spec;
}

} // namespace

QString reportNotAvailableText()
{
    return QStringLiteral("This report is not available yet.");
}

std::vector<ReportSpec> ReportCatalog::all()
{
    std::vector<ReportSpec> specs;
    specs.reserve(std::size(kMainRows));
    for (const Row& row : kMainRows)
        specs.push_back(specOf(row));
    return specs;
}

std::optional<ReportSpec> ReportCatalog::spec(const QString& id)
{
    for (ReportSpec& spec : all())
        if (spec.id == id)
            return std::move(spec);
    return std::nullopt;
}

HTMLReport startReport(const ReportContext& context, const QString& title, bool landscape)
{
    HTMLReport report(title, context.filterDescription());
    report.landscape = landscape;
    return report;
}

HTMLReport startMeetReport(const ReportContext& context, const QString& title, const QString& shortTitle,
                           const Meet*& meet)
{
    meet = context.meet();
    if (!meet)
        return HTMLReport(shortTitle, QStringLiteral("No meet selected"));
    return HTMLReport(title + QStringLiteral(" \u2014 ") + meet->name, context.filterDescription());
}

bool inReportWindow(const QDateTime& date, const ReportContext& context)
{
    if (context.since && date < *context.since)
        return false;
    if (context.until && date > *context.until)
        return false;
    return true;
}

} // namespace qvl
