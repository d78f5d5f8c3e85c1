#include "reports/columns/report_column_catalog.h"

#include <QCoreApplication>

#include <vector>

namespace qvl {

namespace {

using K = ReportColumnKind;

struct Entry {
    const char16_t* key;
    const char16_t* label;
    bool defaultOn;
    K kind;
};

struct Report {
    const char16_t* id;
    std::vector<Entry> entries;
};

QHash<QString, QList<ReportColumn>> buildCatalog()
{
    const std::vector<Report> reports{
        {u"athletes", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"G", u"Gender", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Birth", u"Birth date", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Group", u"Group", true, K::column},
            {u"Sub", u"Subgroup", true, K::column},
            {u"Yr", u"School year", true, K::column},
            {u"Reg ID", u"Registration ID", true, K::column},
            {u"Status", u"Inactive flag", true, K::column},
            {u"Athlete Email", u"Athlete email", false, K::column},
            {u"Parent / Guardian", u"Parent / guardian", false, K::column},
            {u"Cell", u"Parent cell", false, K::column},
            {u"Email", u"Parent email", false, K::column},
        }},
        {u"registration", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Birth", u"Birth date", true, K::column},
            {u"Reg ID", u"Registration ID", true, K::column},
            {u"Status", u"Registration status", true, K::column},
            {u"Mail To", u"Mail to", true, K::column},
            {u"Address", u"Address", true, K::column},
            {u"City/State/Zip", u"City / state / ZIP", true, K::column},
            {u"Phone", u"Phone", true, K::column},
            {u"Cell", u"Cell", true, K::column},
            {u"Email", u"Email", true, K::column},
            {u"Athlete Email", u"Athlete email", true, K::column},
        }},
        {u"zp.birthdays", {
            {u"Day", u"Day", true, K::column},
            {u"Name", u"Name", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Group", u"Group", true, K::column},
            {u"DOB", u"Birth date", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Turns", u"Age they turn", true, K::column},
        }},
        {u"zp.rosterContacts", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"G", u"Gender", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Yr", u"School year", true, K::column},
            {u"Parent / Guardian", u"Parent / guardian", true, K::column},
            {u"Cell", u"Cell", true, K::column},
            {u"Phone", u"Phone", true, K::column},
            {u"Email", u"Email", true, K::column},
            {u"Athlete email", u"Athlete email", true, K::column},
            {u"Emergency", u"Emergency contact", true, K::column},
        }},
        {u"meets", {
            {u"Meet", u"Meet", true, K::column},
            {u"Dates", u"Dates", true, K::column},
            {u"Course", u"Course", true, K::column},
            {u"Location", u"Location", true, K::column},
            {u"City", u"City", true, K::column},
            {u"Type", u"Meet type", true, K::column},
            {u"Entry events", u"Entry events", true, K::column},
            {u"Result events", u"Result events", true, K::column},
            {u"Results", u"Result count", true, K::column},
        }},
        {u"topTimesName", {
            {u"Event", u"Event", true, K::column},
            {u"Time", u"Time", true, K::column},
            {u"Std", u"Standard achieved", true, K::column},
            {u"Leg", u"Relay lead-off mark", true, K::column},
            {u"Meet", u"Meet", true, K::column},
            {u"Date", u"Date", true, K::column},
            {u"Splits", u"Splits", false, K::column},
        }},
        {u"topTimesEvent", {
            {u"#", u"Rank", true, K::column},
            {u"Athlete", u"Athlete", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", false, K::column},
            {u"Time", u"Time", true, K::column},
            {u"Std", u"Standard achieved", true, K::column},
            {u"Meet", u"Meet", true, K::column},
            {u"Date", u"Date", true, K::column},
            {u"Splits", u"Splits", false, K::column},
            {u"Swimmers", u"Relay swimmers", true, K::column},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
        }},
        {u"topTimesSheet", {
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", false, K::column},
            {u"Group", u"Group", false, K::column},
        }},
        {u"seasonSheet", {
            {u"Best", u"Best time", true, K::column},
        }},
        {u"improvement", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"Age", u"Age", false, K::column},
            {u"Team", u"Team", false, K::column},
            {u"Event", u"Event", true, K::column},
            {u"Round", u"Round", true, K::column},
            {u"Time", u"Time", true, K::column},
            {u"Prev Best", u"Previous best", true, K::column},
            {u"Δ", u"Time change", true, K::column},
            {u"Best", u"Lifetime best mark", true, K::column},
        }},
        {u"highPoint", {
            {u"#", u"Rank", true, K::column},
            {u"Athlete", u"Athlete", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", false, K::column},
            {u"Points", u"Points", true, K::column},
            {u"Ind swims", u"Individual swims", true, K::column},
            {u"Relay legs", u"Relay legs", true, K::column},
            {u"Relay points", u"Relay points (split among the four legs)", true, K::detail},
        }},
        {u"powerPoints", {
            {u"#", u"Rank", true, K::column},
            {u"Athlete", u"Athlete", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", false, K::column},
            {u"Event", u"Event", true, K::column},
            {u"Time", u"Time", true, K::column},
            {u"Points", u"Points", true, K::column},
            {u"Meet", u"Meet", false, K::column},
            {u"Date", u"Date", false, K::column},
        }},
        {u"recordMatch", {
            {u"Event", u"Event", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"G", u"Gender", true, K::column},
            {u"New time", u"New time", true, K::column},
            {u"Athlete / Relay", u"Athlete / Relay", true, K::column},
            {u"Meet", u"Meet", true, K::column},
            {u"Old record", u"Old record", true, K::column},
            {u"Holder", u"Old record holder", true, K::column},
            {u"Status", u"NEW / TIE", true, K::column},
        }},
        {u"records", {
            {u"Age", u"Age", true, K::column},
            {u"Event", u"Event", true, K::column},
            {u"Time", u"Time", true, K::column},
            {u"Holder", u"Holder", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Date", u"Date", true, K::column},
            {u"Meet", u"Meet", true, K::column},
            {u"Leg", u"Relay lead-off mark", true, K::column},
        }},
        {u"goals", {
            {u"Event", u"Event", true, K::column},
            {u"Course", u"Course", true, K::column},
            {u"Goal", u"Goal", true, K::column},
            {u"Current Best", u"Current best", true, K::column},
            {u"Gap", u"Gap", true, K::column},
        }},
        {u"zp.bestTimesAthlete", {
            {u"Event", u"Event", true, K::column},
            {u"Best", u"Best time", true, K::column},
            {u"Std", u"Standard achieved", true, K::column},
            {u"Meet", u"Meet", true, K::column},
            {u"Date", u"Date", true, K::column},
            {u"Prev best", u"Previous best", true, K::column},
            {u"Δ", u"Time change", true, K::column},
            {u"Swims", u"Number of swims", true, K::column},
        }},
        {u"zp.cutsAchieved", {
            {u"Event", u"Event", true, K::column},
            {u"Course", u"Course", true, K::column},
            {u"Best", u"Best time", true, K::column},
            {u"Cut", u"Cut", true, K::column},
            {u"Cut time", u"Cut time", true, K::column},
            {u"Meet", u"Meet", true, K::column},
            {u"Date", u"Date", true, K::column},
            {u"Next cut", u"Next cut (gap)", true, K::column},
            {u"Gap", u"Gap", true, K::column},
            {u"Close", u"Within 3% of a cut", true, K::section},
        }},
        {u"zp.seasonSummary", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Meets", u"Meets", true, K::column},
            {u"Ind swims", u"Individual swims", true, K::column},
            {u"Relay legs", u"Relay legs", true, K::column},
            {u"PBs", u"Personal bests", true, K::column},
            {u"First swims", u"First swims", true, K::column},
            {u"Time dropped", u"Time dropped", true, K::column},
            {u"DQ", u"DQs", true, K::column},
            {u"Points", u"Points", true, K::column},
        }},
        {u"eligibility", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Best time", u"Best time", true, K::column},
            {u"Status", u"Below-cut warning", true, K::column},
        }},
        {u"entriesEvent", {
            {u"#", u"Seed rank", false, K::column},
            {u"Athlete", u"Athlete", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", false, K::column},
            {u"Birth", u"Birth date", false, K::column},
            {u"Reg ID", u"Registration ID", false, K::column},
            {u"Entry time", u"Seed time", true, K::column},
            {u"Proof of time", u"Proof of time", true, K::column},
            {u"Heat/Lane", u"Heat & lane", true, K::column},
            {u"Flags", u"Exhibition / alternate / bonus flags", true, K::column},
            {u"Relay swimmers", u"Relay swimmers", true, K::detail},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
            {u"Summary", u"Totals line", true, K::section},
            {u"Statement", u"Official statement & signature", true, K::section},
        }},
        {u"entriesName", {
            {u"Event", u"Event", true, K::column},
            {u"Entry time", u"Seed time", true, K::column},
            {u"Proof of time", u"Proof of time", true, K::column},
            {u"Heat/Lane", u"Heat & lane", false, K::column},
            {u"Flags", u"Exhibition / alternate / bonus flags", true, K::column},
            {u"Relay legs", u"Relay legs", true, K::detail},
        }},
        {u"fees", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"Entries", u"Entries", true, K::column},
            {u"Event fees", u"Event fees", true, K::column},
            {u"Surcharge", u"Surcharge", true, K::column},
            {u"Total", u"Total", true, K::column},
            {u"Totals", u"Totals block", true, K::section},
        }},
        {u"dualLineup", {
            {u"Heat", u"Heat", true, K::column},
            {u"Lane", u"Lane", true, K::column},
            {u"Swimmer / Relay", u"Swimmer / Relay", true, K::column},
            {u"Age", u"Age", false, K::column},
            {u"Team", u"Team", false, K::column},
            {u"Entry time", u"Seed time", true, K::column},
            {u"Flags", u"Exhibition / alternate / bonus flags", true, K::column},
            {u"Relay swimmers", u"Relay swimmers", true, K::detail},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
        }},
        {u"zp.psychSheet", {
            {u"#", u"Rank", true, K::column},
            {u"Name", u"Name", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Seed", u"Seed time", true, K::column},
            {u"Proof of time", u"Proof of time", false, K::column},
            {u"H/L", u"Heat & lane", true, K::column},
            {u"Swimmers", u"Relay swimmers", true, K::column},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
            {u"Flags", u"Exhibition / alternate / bonus flags", true, K::detail},
        }},
        {u"zp.entriesHeatLane", {
            {u"#", u"Rank", true, K::column},
            {u"Name", u"Name", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Heat", u"Heat", true, K::column},
            {u"Lane", u"Lane", true, K::column},
            {u"Seed", u"Seed time", true, K::column},
            {u"Relay swimmers", u"Relay swimmers", true, K::detail},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
            {u"Flags", u"Exhibition / alternate / bonus flags", true, K::detail},
        }},
        {u"zp.entryTotals", {
            {u"#", u"Rank", true, K::column},
            {u"Athlete", u"Athlete", true, K::column},
            {u"G", u"Gender", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Ind", u"Individual entries", true, K::column},
            {u"Bonus", u"Bonus entries", true, K::column},
            {u"Relay", u"Relay entries", true, K::column},
            {u"Total", u"Total", true, K::column},
            {u"Open", u"Open slots", true, K::column},
            {u"Per event", u"Entries per event", true, K::section},
            {u"Over only", u"Only athletes over a limit", false, K::option},
        }},
        {u"zp.relayLegs", {
            {u"Leg", u"Leg", true, K::column},
            {u"Stroke", u"Stroke", true, K::column},
            {u"Swimmer", u"Swimmer", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Best", u"Best leg time", true, K::column},
            {u"Split", u"Split box", true, K::column},
            {u"Takeoff", u"Takeoff box", true, K::column},
        }},
        {u"zp.seedVsSwum", {
            {u"Athlete / Relay", u"Athlete / Relay", true, K::column},
            {u"Event", u"Event", true, K::column},
            {u"Round", u"Round", true, K::column},
            {u"Seed", u"Seed time", true, K::column},
            {u"Swum", u"Time swum", true, K::column},
            {u"Δ", u"Time change", true, K::column},
            {u"%", u"Change %", true, K::column},
            {u"Summary", u"Summary", true, K::section},
        }},
        {u"resultsEvent", {
            {u"Pl", u"Place", true, K::column},
            {u"Name", u"Name", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Seed", u"Seed time", false, K::column},
            {u"Time", u"Time / points", true, K::column},
            {u"Pts", u"Points", true, K::column},
            {u"H/L", u"Heat & lane", true, K::column},
            {u"Reaction", u"Reaction time", false, K::column},
            {u"Δ prev", u"Time change vs previous best", false, K::column},
            {u"Splits", u"Splits", false, K::column},
            {u"Relay swimmers", u"Relay swimmers", true, K::detail},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
            {u"Best mark", u"Lifetime best ★", true, K::detail},
        }},
        {u"resultsName", {
            {u"Event", u"Event", true, K::column},
            {u"Round", u"Round", true, K::column},
            {u"Seed", u"Seed time", false, K::column},
            {u"Time", u"Time", true, K::column},
            {u"Pl", u"Place", true, K::column},
            {u"Pts", u"Points", true, K::column},
            {u"H/L", u"Heat & lane", false, K::column},
            {u"Reaction", u"Reaction time", false, K::column},
            {u"Δ prev", u"Time change vs previous best", true, K::column},
            {u"Best", u"Lifetime best mark", true, K::column},
            {u"Splits", u"Splits", false, K::column},
            {u"Relay swims", u"Relay swims", true, K::detail},
        }},
        {u"noShows", {
            {u"Athlete / Relay", u"Athlete / Relay", true, K::column},
            {u"Event", u"Event", true, K::column},
            {u"Round", u"Round", true, K::column},
            {u"Status", u"Status", true, K::column},
            {u"DQ code", u"DQ code", true, K::column},
            {u"Notes", u"Notes", true, K::column},
        }},
        {u"splashes", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"Meets", u"Meets", true, K::column},
            {u"Ind swims", u"Individual swims", true, K::column},
            {u"Relay legs", u"Relay legs", true, K::column},
            {u"NS", u"No-shows", true, K::column},
            {u"DQ", u"DQs", true, K::column},
            {u"Lifetime bests", u"Lifetime bests", true, K::column},
        }},
        {u"divingResults", {
            {u"Pl", u"Place", true, K::column},
            {u"Diver", u"Diver", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Dives", u"Each dive's score", true, K::detail},
            {u"Total", u"Total", true, K::column},
            {u"Pts", u"Points", true, K::column},
        }},
        {u"teamScores", {
            {u"Firsts", u"First places", true, K::column},
        }},
        {u"zp.resultsScored", {
            {u"Pl", u"Place", true, K::column},
            {u"Name", u"Name", true, K::column},
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Seed", u"Seed time", false, K::column},
            {u"Prelims", u"Prelims time", true, K::column},
            {u"Time", u"Time / finals", true, K::column},
            {u"H/L", u"Heat & lane", false, K::column},
            {u"Reaction", u"Reaction time", false, K::column},
            {u"Pts", u"Points", true, K::column},
            {u"Splits", u"Splits (under the name)", false, K::detail},
            {u"Relay swimmers", u"Relay swimmers", true, K::detail},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
            {u"Best mark", u"Lifetime best ★", true, K::detail},
            {u"Running score", u"Running score after each event", true, K::section},
            {u"Team scores", u"Team scores", true, K::section},
        }},
        {u"splitSheets", {
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
        }},
        {u"zp.entrySummary", {
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
        }},
        {u"zp.seasonResults", {
            {u"Date", u"Date", true, K::column},
            {u"Meet", u"Meet", true, K::column},
            {u"Event", u"Event", true, K::column},
            {u"Round", u"Round", true, K::column},
            {u"Time / Score", u"Time / Score", true, K::column},
            {u"Pl", u"Place", true, K::column},
            {u"Pts", u"Points", true, K::column},
            {u"Mark", u"Best / split mark", true, K::column},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
            {u"Relay legs", u"Relay legs", true, K::detail},
            {u"Summary", u"Summary line", true, K::section},
        }},
        {u"md.laneTimer", {
            {u"Team", u"Team", true, K::column},
            {u"Seed", u"Seed time", true, K::column},
            {u"Watch 1", u"Watch 1", true, K::column},
            {u"Watch 2", u"Watch 2", true, K::column},
            {u"Watch 3", u"Watch 3", true, K::column},
            {u"Final time", u"Final time box", true, K::column},
            {u"Relay swimmers", u"Relay swimmers", true, K::detail},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
            {u"By lane", u"One sheet per lane", false, K::option},
        }},
        {u"md.checkIn", {
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Events", u"Events", true, K::column},
            {u"In", u"Check-in box", true, K::column},
            {u"Scratch", u"Scratch box", true, K::column},
            {u"Signature", u"Signature", true, K::column},
        }},
        {u"md.scratchList", {
            {u"Age", u"Age", true, K::column},
            {u"Seed", u"Seed time", true, K::column},
            {u"Heat/Lane", u"Heat & lane", true, K::column},
        }},
        {u"md.entryCards", {
            {u"Seed", u"Seed time", true, K::detail},
            {u"Heat & lane", u"Heat & lane", true, K::detail},
            {u"Relay swimmers", u"Relay swimmers", true, K::detail},
            {u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", true, K::detail},
        }},
        {u"md.medalCount", {
            {u"Points", u"Points", false, K::column},
        }},
        {u"md.meetSummary", {
            {u"Team scores", u"Team scores", true, K::section},
            {u"Top scorers", u"Top individual scorers", true, K::section},
            {u"Biggest drops", u"Biggest time drops", true, K::section},
        }},
        {u"md.standardsAtMeet", {
            {u"Age", u"Age", true, K::column},
            {u"Team", u"Team", true, K::column},
            {u"Round", u"Round", true, K::column},
            {u"Cut time", u"Cut time", true, K::column},
            {u"First time", u"NEW (first time at this cut)", true, K::column},
            {u"By athlete", u"One list instead of one per cut", false, K::option},
        }},
        {u"attendance", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"Present", u"Present", true, K::column},
            {u"Absent", u"Absent", true, K::column},
            {u"%", u"Attendance %", true, K::column},
            {u"Yardage", u"Yardage", true, K::column},
        }},
        {u"attendanceSummary", {
            {u"Athlete", u"Athlete", true, K::column},
            {u"Group", u"Group", true, K::column},
            {u"Practice Membership", u"Practice membership", true, K::column},
            {u"Practice Attended", u"Practice attended", true, K::column},
            {u"%", u"Attendance %", true, K::column},
            {u"Absences", u"Absences", true, K::column},
            {u"Tardies", u"Tardies", true, K::column},
        }},
    };
    QHash<QString, QList<ReportColumn>> catalog;
    for (const Report& report : reports) {
        QList<ReportColumn> columns;
        for (const Entry& e : report.entries)
            columns.append(ReportColumn{QString::fromUtf16(e.key), QString::fromUtf16(e.label), e.defaultOn, e.kind});
        catalog.insert(QString::fromUtf16(report.id), columns);
    }
    return catalog;
}

bool effective(const ReportColumn& column, const ReportColumnState& state)
{
    const auto found = state.find(column.key);
    return found != state.end() ? found->second : column.defaultOn;
}

} // namespace

size_t qHash(const ReportColumn& column, size_t seed)
{
    return qHashMulti(seed, column.key, column.label, column.defaultOn, int(column.kind));
}

const QHash<QString, QList<ReportColumn>>& reportColumnCatalog()
{
    static const QHash<QString, QList<ReportColumn>> built = buildCatalog();
    return built;
}

QList<ReportColumn> reportColumns(const QString& reportID)
{
    return reportColumnCatalog().value(reportID);
}

ReportColumnState reportColumnState(const QString& reportID, const std::optional<std::map<QString, bool>>& choices,
                                    bool showSplits)
{
    ReportColumnState state;
    for (const ReportColumn& column : reportColumns(reportID)) {
        bool on = column.defaultOn;
        if (column.key == QLatin1String("Splits"))
            on = showSplits;
        if (choices) {
            const auto found = choices->find(column.key);
            if (found != choices->end())
                on = found->second;
        }
        state[column.key] = on;
    }
    return state;
}

QSet<QString> hiddenColumnKeys(const QString& reportID, const ReportColumnState& state)
{
    QSet<QString> hidden;
    for (const ReportColumn& column : reportColumns(reportID)) {
        const auto found = state.find(column.key);
        if (found != state.end() && !found->second)
            hidden.insert(column.key);
    }
    return hidden;
}

QString columnSummaryText(const QString& reportID, const ReportColumnState& state)
{
    qint64 columns = 0;
    qint64 shown = 0;
    qint64 changed = 0;
    for (const ReportColumn& column : reportColumns(reportID)) {
        const bool on = effective(column, state);
        if (column.kind == K::column) {
            ++columns;
            shown += on ? 1 : 0;
        } else if (on != column.defaultOn) {
            ++changed;
        }
    }
    QString text;
    if (columns > 0)
        text = QCoreApplication::translate("ReportColumns", "%1 of %2 columns").arg(shown).arg(columns);
    if (changed == 0)
        return text;
    if (!text.isEmpty())
        text += QStringLiteral(" · ");
    return text + QCoreApplication::translate("ReportColumns", "%1 changed").arg(changed);
}

} // namespace qvl
