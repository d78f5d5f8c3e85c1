/*
 * Holds the table of what each report lets the user show or hide, and works out which of it is in
 * force. The table is written as compact literals, converted to Qt types on first use and kept for
 * the rest of the program. reportColumnState() merges defaults, the splits switch and the user's
 * choices into one on/off value per key; hiddenColumnKeys() and columnSummaryText() then read such
 * a state. Keys tie these steps together, so they have to match exactly, while labels are carried
 * along as text.
 */
#include "reports/columns/report_column_catalog.h"

#include <QCoreApplication>

#include <vector>

namespace qvl {

namespace {

using K = ReportColumnKind;

// One column, option or section a report offers; shown unless `off`.
struct Column {
    // A raw pointer is enough here because string literals live as long as the program, and it
    // lets the constants below be constexpr. The key identifies the entry within its report, so
    // two entries of one report must not share a key: they would share one on/off value.
    const char16_t* key;
    // The UTF-16 literals carry signs such as ★ and Δ without depending on the compiler's narrow
    // character set.
    const char16_t* label;
    // Decides how columnSummaryText() counts the entry: K::column goes into "x of y columns",
    // while the other kinds are mentioned once they differ from their default.
    K kind = K::column;
    // Thanks to the defaults, an entry with just a key and a label is a shown column.
    bool defaultOn = true;

    // The same one, hidden until the user shows it.
    constexpr Column off() const { return {key, label, kind, false}; }
};

// What several reports offer under the same key and label.
namespace col {
// A report that needs another label or kind under the same key writes its own entry instead of
// using the constant: `athletes` offers "Cell" as "Parent cell", and `zp.resultsScored` offers
// "Splits" as a detail.
constexpr Column age{u"Age", u"Age"};
constexpr Column athlete{u"Athlete", u"Athlete"};
// Keys are case-sensitive. This "Athlete Email" is a different key from the "Athlete email"
// written out in `zp.rosterContacts`.
constexpr Column athleteEmail{u"Athlete Email", u"Athlete email"};
constexpr Column athleteRelay{u"Athlete / Relay", u"Athlete / Relay"};
constexpr Column attendancePercent{u"%", u"Attendance %"};
// Shares the key "Best" with `lifetimeBest` but not its label, so a report can use one of the two,
// not both.
constexpr Column best{u"Best", u"Best time"};
constexpr Column bestMark{u"Best mark", u"Lifetime best ★", K::detail};
constexpr Column birth{u"Birth", u"Birth date"};
constexpr Column cell{u"Cell", u"Cell"};
constexpr Column changeFromPrevious{u"Δ prev", u"Time change vs previous best"};
constexpr Column course{u"Course", u"Course"};
constexpr Column cutTime{u"Cut time", u"Cut time"};
constexpr Column date{u"Date", u"Date"};
constexpr Column dq{u"DQ", u"DQs"};
constexpr Column email{u"Email", u"Email"};
// Carries the same label as `seed` under a different key, so a choice stored for one does not
// apply to the other.
constexpr Column entryTime{u"Entry time", u"Seed time"};
constexpr Column event{u"Event", u"Event"};
constexpr Column flags{u"Flags", u"Exhibition / alternate / bonus flags"};
// Same key and label as `flags`, but as a detail it stays out of the column count.
constexpr Column flagsDetail{u"Flags", u"Exhibition / alternate / bonus flags", K::detail};
constexpr Column gap{u"Gap", u"Gap"};
constexpr Column gender{u"G", u"Gender"};
constexpr Column group{u"Group", u"Group"};
constexpr Column heat{u"Heat", u"Heat"};
constexpr Column heatLane{u"Heat/Lane", u"Heat & lane"};
// The key differs from that of `heatLane` although the user reads the same label for both.
constexpr Column heatLaneShort{u"H/L", u"Heat & lane"};
constexpr Column indSwims{u"Ind swims", u"Individual swims"};
constexpr Column lane{u"Lane", u"Lane"};
constexpr Column leg{u"Leg", u"Relay lead-off mark"};
constexpr Column lifetimeBest{u"Best", u"Lifetime best mark"};
constexpr Column medleyStrokes{u"Medley strokes", u"Medley relay strokes (BK · BR · FLY · FR)", K::detail};
constexpr Column meet{u"Meet", u"Meet"};
constexpr Column meets{u"Meets", u"Meets"};
constexpr Column name{u"Name", u"Name"};
constexpr Column parentGuardian{u"Parent / Guardian", u"Parent / guardian"};
constexpr Column phone{u"Phone", u"Phone"};
constexpr Column place{u"Pl", u"Place"};
constexpr Column points{u"Points", u"Points"};
constexpr Column pointsShort{u"Pts", u"Points"};
constexpr Column proofOfTime{u"Proof of time", u"Proof of time"};
constexpr Column rank{u"#", u"Rank"};
constexpr Column reaction{u"Reaction", u"Reaction time"};
constexpr Column regId{u"Reg ID", u"Registration ID"};
constexpr Column relayLegs{u"Relay legs", u"Relay legs"};
constexpr Column relayLegsDetail{u"Relay legs", u"Relay legs", K::detail};
// A detail with its own key; `swimmers` has the same label but is a column and counts as one.
constexpr Column relaySwimmers{u"Relay swimmers", u"Relay swimmers", K::detail};
constexpr Column round{u"Round", u"Round"};
constexpr Column schoolYear{u"Yr", u"School year"};
constexpr Column seed{u"Seed", u"Seed time"};
// reportColumnState() looks for this exact key to apply the splits switch, so renaming it would
// cut that link.
constexpr Column splits{u"Splits", u"Splits"};
constexpr Column standard{u"Std", u"Standard achieved"};
constexpr Column swimmers{u"Swimmers", u"Relay swimmers"};
constexpr Column team{u"Team", u"Team"};
constexpr Column teamScores{u"Team scores", u"Team scores", K::section};
constexpr Column time{u"Time", u"Time"};
constexpr Column timeChange{u"Δ", u"Time change"};
constexpr Column total{u"Total", u"Total"};
} // namespace col

// One row of the table: a report's id and what it offers, in the order in which reportColumns()
// returns it.
struct Report {
    const char16_t* id;
    std::vector<Column> columns;
};

// Runs once, from reportColumnCatalog(). The literals are copied into QStrings, so the result does
// not depend on the local table.
QHash<QString, QList<ReportColumn>> buildCatalog()
{
    // off() returns a changed copy, so hiding `col::team` by default in one report leaves it shown
    // in the others. Entries written out here need the type name, as in `Column{...}.off()`,
    // because a bare brace list has no type to call off() on.
    const std::vector<Report> reports{
        {u"athletes", {col::athlete, col::gender, col::age, col::birth, col::team, col::group, {u"Sub", u"Subgroup"},
            col::schoolYear, col::regId, {u"Status", u"Inactive flag"}, col::athleteEmail.off(),
            col::parentGuardian.off(), Column{u"Cell", u"Parent cell"}.off(), Column{u"Email", u"Parent email"}.off()}},
        {u"registration", {col::athlete, col::age, col::birth, col::regId, {u"Status", u"Registration status"},
            {u"Mail To", u"Mail to"}, {u"Address", u"Address"}, {u"City/State/Zip", u"City / state / ZIP"}, col::phone,
            col::cell, col::email, col::athleteEmail}},
        {u"zp.birthdays", {{u"Day", u"Day"}, col::name, col::team, col::group, {u"DOB", u"Birth date"}, col::age,
            {u"Turns", u"Age they turn"}}},
        {u"zp.rosterContacts", {col::athlete, col::gender, col::age, col::schoolYear, col::parentGuardian, col::cell,
            col::phone, col::email, {u"Athlete email", u"Athlete email"}, {u"Emergency", u"Emergency contact"}}},
        {u"meets", {col::meet, {u"Dates", u"Dates"}, col::course, {u"Location", u"Location"}, {u"City", u"City"},
            {u"Type", u"Meet type"}, {u"Entry events", u"Entry events"}, {u"Result events", u"Result events"},
            {u"Results", u"Result count"}}},
        {u"topTimesName", {col::event, col::time, col::standard, col::leg, col::meet, col::date, col::splits.off()}},
        {u"topTimesEvent", {col::rank, col::athlete, col::age, col::team.off(), col::time, col::standard, col::meet,
            col::date, col::splits.off(), col::swimmers, col::medleyStrokes}},
        {u"topTimesSheet", {col::age, col::team.off(), col::group.off()}},
        {u"seasonSheet", {col::best}},
        {u"improvement", {col::athlete, col::age.off(), col::team.off(), col::event, col::round, col::time,
            {u"Prev Best", u"Previous best"}, col::timeChange, col::lifetimeBest}},
        {u"highPoint", {col::rank, col::athlete, col::age, col::team.off(), col::points, col::indSwims, col::relayLegs,
            {u"Relay points", u"Relay points (split among the four legs)", K::detail}}},
        {u"powerPoints", {col::rank, col::athlete, col::age, col::team.off(), col::event, col::time, col::points,
            col::meet.off(), col::date.off()}},
        {u"recordMatch", {col::event, col::age, col::gender, {u"New time", u"New time"}, col::athleteRelay, col::meet,
            {u"Old record", u"Old record"}, {u"Holder", u"Old record holder"}, {u"Status", u"NEW / TIE"}}},
        {u"records", {col::age, col::event, col::time, {u"Holder", u"Holder"}, col::team, col::date, col::meet,
            col::leg}},
        {u"goals", {col::event, col::course, {u"Goal", u"Goal"}, {u"Current Best", u"Current best"}, col::gap}},
        {u"zp.bestTimesAthlete", {col::event, col::best, col::standard, col::meet, col::date,
            {u"Prev best", u"Previous best"}, col::timeChange, {u"Swims", u"Number of swims"}}},
        {u"zp.cutsAchieved", {col::event, col::course, col::best, {u"Cut", u"Cut"}, col::cutTime, col::meet, col::date,
            {u"Next cut", u"Next cut (gap)"}, col::gap, {u"Close", u"Within 3% of a cut", K::section}}},
        {u"zp.seasonSummary", {col::athlete, col::age, col::meets, col::indSwims, col::relayLegs,
            {u"PBs", u"Personal bests"}, {u"First swims", u"First swims"}, {u"Time dropped", u"Time dropped"}, col::dq,
            col::points}},
        {u"eligibility", {col::athlete, col::age, {u"Best time", u"Best time"}, {u"Status", u"Below-cut warning"}}},
        {u"entriesEvent", {Column{u"#", u"Seed rank"}.off(), col::athlete, col::age, col::team.off(), col::birth.off(),
            col::regId.off(), col::entryTime, col::proofOfTime, col::heatLane, col::flags, col::relaySwimmers,
            col::medleyStrokes, {u"Summary", u"Totals line", K::section},
            {u"Statement", u"Official statement & signature", K::section}}},
        {u"entriesName", {col::event, col::entryTime, col::proofOfTime, col::heatLane.off(), col::flags,
            col::relayLegsDetail}},
        {u"fees", {col::athlete, {u"Entries", u"Entries"}, {u"Event fees", u"Event fees"}, {u"Surcharge", u"Surcharge"},
            col::total, {u"Totals", u"Totals block", K::section}}},
        {u"dualLineup", {col::heat, col::lane, {u"Swimmer / Relay", u"Swimmer / Relay"}, col::age.off(),
            col::team.off(), col::entryTime, col::flags, col::relaySwimmers, col::medleyStrokes}},
        {u"zp.psychSheet", {col::rank, col::name, col::age, col::team, col::seed, col::proofOfTime.off(),
            col::heatLaneShort, col::swimmers, col::medleyStrokes, col::flagsDetail}},
        {u"zp.entriesHeatLane", {col::rank, col::name, col::age, col::team, col::heat, col::lane, col::seed,
            col::relaySwimmers, col::medleyStrokes, col::flagsDetail}},
        {u"zp.entryTotals", {col::rank, col::athlete, col::gender, col::age, {u"Ind", u"Individual entries"},
            {u"Bonus", u"Bonus entries"}, {u"Relay", u"Relay entries"}, col::total, {u"Open", u"Open slots"},
            {u"Per event", u"Entries per event", K::section},
            Column{u"Over only", u"Only athletes over a limit", K::option}.off()}},
        {u"zp.relayLegs", {{u"Leg", u"Leg"}, {u"Stroke", u"Stroke"}, {u"Swimmer", u"Swimmer"}, col::age,
            {u"Best", u"Best leg time"}, {u"Split", u"Split box"}, {u"Takeoff", u"Takeoff box"}}},
        {u"zp.seedVsSwum", {col::athleteRelay, col::event, col::round, col::seed, {u"Swum", u"Time swum"},
            col::timeChange, {u"%", u"Change %"}, {u"Summary", u"Summary", K::section}}},
        {u"resultsEvent", {col::place, col::name, col::age, col::team, col::seed.off(), {u"Time", u"Time / points"},
            col::pointsShort, col::heatLaneShort, col::reaction.off(), col::changeFromPrevious.off(), col::splits.off(),
            col::relaySwimmers, col::medleyStrokes, col::bestMark}},
        {u"resultsName", {col::event, col::round, col::seed.off(), col::time, col::place, col::pointsShort,
            col::heatLaneShort.off(), col::reaction.off(), col::changeFromPrevious, col::lifetimeBest,
            col::splits.off(), {u"Relay swims", u"Relay swims", K::detail}}},
        {u"noShows", {col::athleteRelay, col::event, col::round, {u"Status", u"Status"}, {u"DQ code", u"DQ code"},
            {u"Notes", u"Notes"}}},
        {u"splashes", {col::athlete, col::meets, col::indSwims, col::relayLegs, {u"NS", u"No-shows"}, col::dq,
            {u"Lifetime bests", u"Lifetime bests"}}},
        {u"divingResults", {col::place, {u"Diver", u"Diver"}, col::age, col::team,
            {u"Dives", u"Each dive's score", K::detail}, col::total, col::pointsShort}},
        {u"teamScores", {{u"Firsts", u"First places"}}},
        {u"zp.resultsScored", {col::place, col::name, col::age, col::team, col::seed.off(),
            {u"Prelims", u"Prelims time"}, {u"Time", u"Time / finals"}, col::heatLaneShort.off(), col::reaction.off(),
            col::pointsShort, Column{u"Splits", u"Splits (under the name)", K::detail}.off(), col::relaySwimmers,
            col::medleyStrokes, col::bestMark, {u"Running score", u"Running score after each event", K::section},
            col::teamScores}},
        {u"splitSheets", {col::medleyStrokes}},
        {u"zp.entrySummary", {col::medleyStrokes}},
        {u"zp.seasonResults", {col::date, col::meet, col::event, col::round, {u"Time / Score", u"Time / Score"},
            col::place, col::pointsShort, {u"Mark", u"Best / split mark"}, col::medleyStrokes, col::relayLegsDetail,
            {u"Summary", u"Summary line", K::section}}},
        {u"md.laneTimer", {col::team, col::seed, {u"Watch 1", u"Watch 1"}, {u"Watch 2", u"Watch 2"},
            {u"Watch 3", u"Watch 3"}, {u"Final time", u"Final time box"}, col::relaySwimmers, col::medleyStrokes,
            Column{u"By lane", u"One sheet per lane", K::option}.off()}},
        {u"md.checkIn", {col::age, col::team, {u"Events", u"Events"}, {u"In", u"Check-in box"},
            {u"Scratch", u"Scratch box"}, {u"Signature", u"Signature"}}},
        {u"md.scratchList", {col::age, col::seed, col::heatLane}},
        {u"md.entryCards", {{u"Seed", u"Seed time", K::detail}, {u"Heat & lane", u"Heat & lane", K::detail},
            col::relaySwimmers, col::medleyStrokes}},
        {u"md.medalCount", {col::points.off()}},
        {u"md.meetSummary", {col::teamScores, {u"Top scorers", u"Top individual scorers", K::section},
            {u"Biggest drops", u"Biggest time drops", K::section}}},
        {u"md.standardsAtMeet", {col::age, col::team, col::round, col::cutTime,
            {u"First time", u"NEW (first time at this cut)"},
            Column{u"By athlete", u"One list instead of one per cut", K::option}.off()}},
        {u"attendance", {col::athlete, {u"Present", u"Present"}, {u"Absent", u"Absent"}, col::attendancePercent,
            {u"Yardage", u"Yardage"}}},
        {u"attendanceSummary", {col::athlete, col::group, {u"Practice Membership", u"Practice membership"},
            {u"Practice Attended", u"Practice attended"}, col::attendancePercent, {u"Absences", u"Absences"},
            {u"Tardies", u"Tardies"}}},
    };
    QHash<QString, QList<ReportColumn>> catalog;
    for (const Report& report : reports) {
        QList<ReportColumn> columns;
        for (const Column& c : report.columns)
            columns.append(ReportColumn{QString::fromUtf16(c.key), QString::fromUtf16(c.label), c.defaultOn, c.kind});
        // insert() replaces an existing value, so if an id stood in the table twice, the later row
        // would win.
        catalog.insert(QString::fromUtf16(report.id), columns);
    }
    return catalog;
}

// A key missing from the state counts as its default, unlike in hiddenColumnKeys(), where a
// missing key counts as not hidden.
bool effective(const ReportColumn& column, const ReportColumnState& state)
{
    const auto found = state.find(column.key);
    return found != state.end() ? found->second : column.defaultOn;
}

} // namespace

size_t qHash(const ReportColumn& column, size_t seed)
{
    // All four fields go in, so the two "Flags" constants, which differ only in kind, are hashed
    // from different data. A field that equality ignores must not be added, or equal columns could
    // get different hashes.
    return qHashMulti(seed, column.key, column.label, column.defaultOn, int(column.kind));
}

const QHash<QString, QList<ReportColumn>>& reportColumnCatalog()
{
    // Built on the first call; the language makes this initialisation safe when several threads
    // arrive at once. Later calls return the same object, which is const and so can be shared by
    // reference.
    static const QHash<QString, QList<ReportColumn>> built = buildCatalog();
    return built;
}

QList<ReportColumn> reportColumns(const QString& reportID)
{
    // An unknown id gives an empty list, from which the functions below get an empty state, no
    // hidden keys and an empty summary.
    return reportColumnCatalog().value(reportID);
}

ReportColumnState reportColumnState(const QString& reportID, const std::optional<std::map<QString, bool>>& choices,
                                    bool showSplits)
{
    ReportColumnState state;
    for (const ReportColumn& column : reportColumns(reportID)) {
        // Three sources in rising priority: the catalog default, the splits switch for "Splits"
        // alone, then the user's explicit choice. With the switch on and a stored choice of false
        // for "Splits", the column ends up off.
        bool on = column.defaultOn;
        if (column.key == QLatin1String("Splits"))
            on = showSplits;
        if (choices) {
            // The lookup goes from the report's columns to the choices, so stored keys that the
            // report does not offer are ignored.
            const auto found = choices->find(column.key);
            if (found != choices->end())
                on = found->second;
        }
        // Written for every column, chosen or not, so the state is complete and hiddenColumnKeys()
        // can rely on it.
        state[column.key] = on;
    }
    return state;
}

// Only an explicit false hides a key. With an empty state even a column that is off by default,
// such as "Team" in `topTimesEvent`, is not listed, so pass a complete state from
// reportColumnState().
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

// With its defaults, `powerPoints` gives "6 of 9 columns". Hiding the "Summary" section of
// `zp.seedVsSwum` gives "7 of 7 columns · 1 changed", because sections do not enter the column
// count.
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
            // The comparison is with the catalog default, not with the user's choices. In
            // `zp.resultsScored`, where "Splits" is a detail and off by default, turning on the
            // splits switch therefore counts as a change.
            ++changed;
        }
    }
    QString text;
    // A report without real columns, such as `splitSheets`, gets no "0 of 0"; its text stays empty
    // until something is changed.
    if (columns > 0)
        text = QCoreApplication::translate("ReportColumns", "%1 of %2 columns").arg(shown).arg(columns);
    if (changed == 0)
        return text;
    // The dot separates two parts, so it is left out when there is no column count before it.
    if (!text.isEmpty())
        text += QStringLiteral(" · ");
    return text + QCoreApplication::translate("ReportColumns", "%1 changed").arg(changed);
}

} // namespace qvl
