// The dive sheets, diving results and dive catalog built from a small diving
// meet, compared with golden HTML fragments and checked for the rules that
// matter on their own: padding, order, page breaks, columns and texts. Set
// QVL_UPDATE_GOLDENS=1 to rewrite the goldens, then read the diff.

#include "reports/report_club_fixture.h"

#include "analysis/diving/dive_info.h"
#include "common/test_support.h"
#include "reports/report_goldens_support.h"
#include "reports/builders/diving_reports.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

using namespace qvl;
using namespace qvl::test;

namespace diving_reports_test {
namespace {

namespace id {
// Plain numbers that fixtureId() turns into ids. Teams, meets, athletes and events share one range
// without overlap, so an id of one kind cannot match another by accident.
constexpr int lions = 1, otters = 2, meet = 10, emptyMeet = 11;
constexpr int ada = 20, bea = 21, cy = 22, dee = 23, eve = 24;
// resultOne and resultThree are separate events that repeat the numbers 1 and 3 of springboard and
// threeMeter, one set for entries and one for results.
constexpr int springboard = 30, eleven = 31, threeMeter = 32, noNumber = 33, huge = 34, freestyle = 35,
              unentered = 36, resultOne = 40, resultThree = 41;
} // namespace id

Athlete athlete(int n, const char* first, const char* last, Gender gender, int team)
{
    Athlete a;
    a.id = fixtureId(n);
    a.firstName = QString::fromUtf8(first);
    a.lastName = QString::fromUtf8(last);
    a.gender = gender;
    a.teamID = fixtureId(team);
    // The number also picks the birthday: athlete 20 is born on May 10, 2006 and athlete 24 on May
    // 14. Numbers outside 11 to 41 would give no valid day in May.
    a.birthDate = fixtureDay(2006, 5, n - 10);
    return a;
}

MeetEvent event(int n, qint64 number, Gender gender, qint64 numDives, std::optional<qint64> board,
                EventKind kind = EventKind::entry, Stroke stroke = Stroke::diving)
{
    MeetEvent e;
    e.id = fixtureId(n);
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = stroke == Stroke::diving ? 1 : 100;
    e.numDives = numDives;
    e.diveBoard = board;
    e.kind = kind;
    return e;
}

// The dive order is stored in the lane, and 0 means the diver has none. teamID stays unset, so a
// test that needs a team on the entry sets it itself.
MeetEntry entry(int event, int athlete, qint64 order, QStringList dives)
{
    MeetEntry e;
    e.meetID = fixtureId(id::meet);
    e.eventID = fixtureId(event);
    e.athleteID = fixtureId(athlete);
    e.lane = order;
    e.diveList = std::move(dives);
    return e;
}

DiveScore dive(const char* code, double dd, std::vector<double> awards, bool failed = false)
{
    DiveScore d;
    d.code = QString::fromUtf8(code);
    d.dd = dd;
    d.awards = std::move(awards);
    d.isFailed = failed;
    return d;
}

// Without an event id a result is tied to its event by number and gender alone, which is how Bea's
// result and the stray one are built.
SwimResult result(int athlete, std::optional<int> event, qint64 eventNumber, Gender gender, double total,
                  qint64 place, double points, Round round = Round::final)
{
    SwimResult r;
    r.meetID = fixtureId(id::meet);
    r.eventID = event ? std::optional<QUuid>(fixtureId(*event)) : std::nullopt;
    r.eventNumber = eventNumber;
    r.athleteID = fixtureId(athlete);
    r.gender = gender;
    r.stroke = Stroke::diving;
    r.distance = 1;
    r.round = round;
    r.divePointsTotal = total;
    r.place = place;
    r.points = points;
    r.ageAtMeet = 18;
    return r;
}

// One small meet that holds the awkward cases of all the reports. Several tests depend on exact
// counts, totals and order here, so a new entry or result changes the goldens and the expected
// lists below.
TeamDatabase divingDatabase()
{
    TeamDatabase db;
    Team lions;
    lions.id = fixtureId(id::lions);
    lions.code = QStringLiteral("LION");
    lions.name = QStringLiteral("Lions");
    lions.teamType = TeamType::college;
    Team otters;
    otters.id = fixtureId(id::otters);
    otters.code = QStringLiteral("OTTR");
    otters.name = QStringLiteral("Otters");
    otters.teamType = TeamType::highSchool;
    db.teams = {lions, otters};

    db.athletes = {athlete(id::ada, "Ada", "Abbot", Gender::female, id::lions),
                   athlete(id::bea, "Bea <b>", "Bold", Gender::female, id::lions),
                   athlete(id::cy, "Cy", "Cole", Gender::female, id::otters),
                   athlete(id::dee, "Dee", "Dunn", Gender::male, id::lions),
                   athlete(id::eve, "Eve", "Earl", Gender::female, id::lions)};

    Meet meet;
    meet.id = fixtureId(id::meet);
    meet.name = QStringLiteral("Winter Diving");
    meet.location = QStringLiteral("Natatorium");
    meet.startDate = fixtureDay(2025, 1, 10);
    meet.endDate = fixtureDay(2025, 1, 11);
    // Events are listed out of number order on purpose, so sheets in the order 1, 3, 4, 5 prove
    // that the report sorts them. Number 2 and number 7 have no entries and must leave no sheet.
    meet.events = {
        event(id::freestyle, 6, Gender::female, 0, std::nullopt, EventKind::entry, Stroke::free),
        event(id::threeMeter, 3, Gender::female, 6, 3),
        event(id::springboard, 1, Gender::female, 6, 1),
        event(id::eleven, 2, Gender::male, 11, std::nullopt),
        event(id::noNumber, 4, Gender::male, 0, std::nullopt),
        event(id::huge, 5, Gender::female, 2147483647, std::nullopt),
        event(id::unentered, 7, Gender::female, 6, std::nullopt),
        event(id::resultThree, 3, Gender::female, 6, 3, EventKind::result),
        event(id::resultOne, 1, Gender::female, 6, 1, EventKind::result),
    };
    Meet empty;
    empty.id = fixtureId(id::emptyMeet);
    empty.name = QStringLiteral("Dry Meet");
    empty.startDate = fixtureDay(2025, 2, 1);
    empty.endDate = empty.startDate;
    db.meets = {meet, empty};

    // Exhibition and alternate divers still get a sheet, and this one has a single dive, so five
    // of its six rows are padding.
    MeetEntry flagged = entry(id::springboard, id::eve, 0, {QStringLiteral("101A")});
    flagged.isExhibition = true;
    flagged.isAlternate = true;
    // Eleven dives in an event that asks for six: the list must print whole rather than be cut to
    // the event's number.
    MeetEntry otterEntry = entry(id::springboard, id::cy, 0,
                                 {"101B", "201B", "301B", "401B", "5111A", "102B", "202B", "302B", "402B", "103B",
                                  "203B"});
    otterEntry.teamID = fixtureId(id::otters);
    // Ada comes before Bea here although her dive order is higher, so the sheets cannot simply
    // follow this list. Bea's codes mix lower case, blanks, markup, an unknown dive and an empty
    // one. The freestyle entry must produce no sheet, which leaves seven sheets from eight
    // entries.
    db.entries = {
        entry(id::springboard, id::ada, 2, {"101cv", "201B", "301B", "401B", "5132D", "103B"}),
        entry(id::springboard, id::bea, 1, {"101a", "  201BV ", "<b>", "999A", "", "5132D"}),
        otterEntry,
        flagged,
        entry(id::threeMeter, id::ada, 0, {"104A", "5126D", "101A"}),
        entry(id::noNumber, id::dee, 0, {"101A", "101B", "201A"}),
        entry(id::huge, id::bea, 0, {"101A", "201A"}),
        entry(id::freestyle, id::ada, 0, {}),
    };

    // One dive more than the results table has columns for, with the fourth one failed.
    std::vector<DiveScore> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(dive("101A", 1.4, {7, 7, 7}, i == 3));
    // Ada belongs to the Lions but her result carries the Otters, and Cy's result below is the
    // reverse. The pair shows that the team filter accepts either the athlete's team or the
    // result's.
    SwimResult ada = result(id::ada, id::resultOne, 1, Gender::female, 245.5, 1, 16);
    ada.diveSheet = twelve;
    ada.teamID = fixtureId(id::otters);
    SwimResult bea = result(id::bea, std::nullopt, 1, Gender::female, 230.25, 2, 13.5);
    // The second dive has markup for a code, no DD and no awards, so its cell has to be escaped
    // and drawn without a score.
    bea.diveSheet = std::vector<DiveScore>{dive("201B", 1.6, {6.5, 6, 6}), dive("<b>", 0, {})};
    SwimResult cy = result(id::cy, id::resultOne, 1, Gender::female, 245.5, 0, 0);
    cy.isExhibition = true;
    cy.teamID = fixtureId(id::lions);
    // The highest total in event 1 but no place, so the diver must be listed after the placed
    // ones.
    SwimResult eve = result(id::eve, id::resultOne, 1, Gender::female, 250, 0, 0);
    SwimResult dq = result(id::eve, id::resultThree, 3, Gender::female, 0, 0, 0);
    dq.status = ResultStatus::dq;
    // Event 3 has both a prelim and finals, so it is the event that needs round lines; event 1 has
    // finals only.
    SwimResult prelim = result(id::ada, id::resultThree, 3, Gender::female, 150, 1, 0, Round::prelim);
    SwimResult final3 = result(id::ada, id::resultThree, 3, Gender::female, 260, 1, 20);
    SwimResult otterThree = result(id::cy, id::resultThree, 3, Gender::female, 240, 2, 16);
    otterThree.teamID = fixtureId(id::otters);
    // No event of the meet has number 9, so this result ends up under the heading for other diving
    // results.
    SwimResult stray = result(id::dee, std::nullopt, 9, Gender::male, 180, 1, 9);
    // A swimming result that the diving report must leave out. It has to stay last in the list
    // below, because the sorting test drops it with removeLast().
    SwimResult swim = result(id::ada, std::nullopt, 6, Gender::female, 0, 1, 9);
    swim.stroke = Stroke::free;
    db.results = {prelim, ada, bea, cy, eve, dq, final3, otterThree, stray, swim};
    return db;
}

// The index is built from the context's own db, so db has to be assigned first. Preferences and
// entries must be in place before this call, while filters such as teamID can be set on the
// returned context. Passing nullopt leaves no meet selected.
ReportContext contextFor(const TeamDatabase& db, std::optional<int> meet = id::meet)
{
    ReportContext c;
    c.db = db;
    c.index = DatabaseIndex(c.db);
    if (meet)
        c.meetID = fixtureId(*meet);
    return c;
}

void compareGolden(const char* name, const HTMLReport& report)
{
    compareWithGolden(fixturePath(QStringLiteral("reports/golden/")) + QString::fromLatin1(name) + QStringLiteral(".html"),
                      reportBodyText(report));
}

// Holds only for tables with exactly one header and one footer row: eight rows in the markup mean
// six dives. Searching for the opening without its closing bracket also counts rows that have
// attributes.
int rowCount(const QString& tablePart)
{
    return int(tablePart.count(QStringLiteral("<tr"))) - 2; // header and footer rows
}

// The default locale belongs to the whole process. SetUp pins it so the goldens do not depend on
// the machine, and TearDown puts the C locale back for the tests that follow, also after the
// German one.
class DivingReports : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(DivingReports, DiveSheetsMatchTheirGolden)
{
    const HTMLReport report = diveSheetsReport(contextFor(divingDatabase()));
    compareGolden("dive_sheets", report);
    EXPECT_TRUE(report.landscape);
    EXPECT_EQ(report.title, QStringLiteral("Dive Sheets \u2014 Winter Diving"));
    // Without a team filter nothing follows the last dot; with one, the team's name stands there.
    EXPECT_TRUE(report.subtitle.endsWith(QStringLiteral(" \u00b7 1 Meter DDs \u00b7 ")))
        << report.subtitle.toStdString();
}

TEST_F(DivingReports, DiveSheetsOrderPadAndBreak)
{
    const HTMLReport report = diveSheetsReport(contextFor(divingDatabase()));
    // One sheet per entry of a diving event; a break before all but the first.
    const QStringList headings = report.parts.filter(QRegularExpression(QStringLiteral("^<h2>")));
    // Four sheets for event 1 and one each for events 3, 4 and 5. Six breaks between seven sheets
    // mean no blank page at the start.
    ASSERT_EQ(headings.size(), 7);
    EXPECT_EQ(report.parts.count(QStringLiteral("<div class=\"pb\"></div>")), 6);
    EXPECT_TRUE(report.parts.first().startsWith(QStringLiteral("<h2>")));

    QStringList divers;
    QStringList tables;
    for (const QString& part : report.parts) {
        // The kv table names the diver and is the only source of names; it must be tested first,
        // since the dive tables match the shorter prefix too. The name is the text of the first td
        // cell, still escaped.
        if (part.startsWith(QStringLiteral("<table class=\"kv\">")))
            divers << part.section(QStringLiteral("<td>"), 1, 1).section(QStringLiteral("</td>"), 0, 0);
        else if (part.startsWith(QStringLiteral("<table")))
            tables << part;
    }
    // Event 1 by dive order (Bea 1, Ada 2) with the unordered divers merged
    // in by name; then events 3, 4 and 5 (event 2 has no entries).
    EXPECT_EQ(divers, (QStringList{"Bold, Bea &lt;b&gt;", "Abbot, Ada", "Cole, Cy", "Earl, Eve", "Abbot, Ada", "Dunn, Dee",
                                   "Bold, Bea &lt;b&gt;"}));
    // Padded to six, a longer list whole, no number gives six, a huge number
    // eleven.
    ASSERT_EQ(tables.size(), 7);
    // In sheet order: Bea and Ada list six dives, Cy eleven, Eve one, Ada three in event 3, Dee
    // three in an event with no number, and Bea two in the event with the huge number. Without the
    // limit of eleven that last sheet would try to print over two billion rows.
    const int expectedRows[] = {6, 6, 11, 6, 6, 6, 11};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rowCount(tables[i]), expectedRows[i]) << i;
}

TEST_F(DivingReports, DiveSheetsCornerCases)
{
    TeamDatabase db = divingDatabase();
    EXPECT_EQ(reportBodyText(diveSheetsReport(contextFor(db, std::nullopt))),
              QByteArray("title: Dive Sheets\nsubtitle: No meet selected\nlandscape: no\n"));
    const HTMLReport dry = diveSheetsReport(contextFor(db, id::emptyMeet));
    EXPECT_EQ(dry.parts, QStringList{"<p class=\"\">No diving entries for this meet. Enter divers on the Entries "
                                     "page (diving events) to print their sheets.</p>"});

    // The team filter leaves only the Otters' diver, whose sheet is then the
    // first and has no page break.
    ReportContext otters = contextFor(db);
    otters.teamID = fixtureId(id::otters);
    const HTMLReport one = diveSheetsReport(otters);
    EXPECT_EQ(one.parts.count(QStringLiteral("<div class=\"pb\"></div>")), 0);
    EXPECT_TRUE(one.subtitle.endsWith(QStringLiteral(" DDs \u00b7 Otters"))) << one.subtitle.toStdString();

    // Dive orders are never broken; a diver without one is merged in by name
    // (Cole before Earl), even where that puts him before a lower order.
    TeamDatabase crossed = divingDatabase();
    // Name and order contradict each other here: Cole goes before Earl by name, Earl before Abbot
    // by order, and Abbot before Cole by name. A single pairwise comparison would run in a circle,
    // so the ordered divers are lined up first (Earl 1, Abbot 2) and Cole is then placed before
    // Earl.
    crossed.entries = {entry(id::unentered, id::ada, 2, {}), entry(id::unentered, id::cy, 0, {}),
                       entry(id::unentered, id::eve, 1, {})};
    QStringList names;
    for (const QString& part : diveSheetsReport(contextFor(crossed)).parts)
        if (part.startsWith(QStringLiteral("<table class=\"kv\">")))
            names << part.section(QStringLiteral("<td>"), 1, 1).section(QStringLiteral("</td>"), 0, 0);
    EXPECT_EQ(names, (QStringList{"Cole, Cy", "Earl, Eve", "Abbot, Ada"}));

    // The subtitle names the database's column even when an event uses another.
    db.preferences.divingDDColumn = QStringLiteral("highSchool");
    const HTMLReport highSchool = diveSheetsReport(contextFor(db));
    EXPECT_TRUE(highSchool.subtitle.contains(QStringLiteral(" \u00b7 High School (1M) DDs \u00b7 ")));
}

TEST_F(DivingReports, DivingResultsMatchTheirGolden)
{
    const TeamDatabase db = divingDatabase();
    const HTMLReport report = divingResultsReport(contextFor(db));
    compareGolden("diving_results", report);

    ReportContext divesOff = contextFor(db);
    // Switching the column off in the context must remove the dive cells and nothing else, which
    // the separate golden pins down.
    divesOff.columnState[QStringLiteral("Dives")] = false;
    compareGolden("diving_results_dives_off", divingResultsReport(divesOff));

    ReportContext lions = contextFor(db);
    lions.teamID = fixtureId(id::lions);
    const HTMLReport lionsReport = divingResultsReport(lions);
    compareGolden("diving_results_lions", lionsReport);
    // Ada is a Lion whose result carries the Otters, Cy an Otter whose result
    // carries the Lions: both are listed.
    EXPECT_TRUE(reportBodyText(lionsReport).contains("Abbot, Ada"));
    EXPECT_TRUE(reportBodyText(lionsReport).contains("Cole, Cy"));
    // 240.00 is Cy's result in event 3, where both the athlete and the result are Otters, so the
    // Lions filter drops it. The check after it shows that the full report does print this total.
    EXPECT_FALSE(reportBodyText(lionsReport).contains("240.00"));
    EXPECT_TRUE(reportBodyText(report).contains("240.00"));
}

TEST_F(DivingReports, DivingResultsRules)
{
    const TeamDatabase db = divingDatabase();
    const HTMLReport report = divingResultsReport(contextFor(db));
    const QStringList& parts = report.parts;
    ASSERT_GE(parts.size(), 2);
    // Event 1 holds finals only: no round line before its table.
    EXPECT_EQ(parts[0], QStringLiteral("<h3>#1 Women 1 M Diving</h3>").left(4) + parts[0].mid(4));
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("<table")));
    // These lines belong to event 3. Finals must come after event 1's heading and table, which are
    // parts 0 and 1, and prelims after the finals.
    const qsizetype finals = parts.indexOf(QStringLiteral("<p class=\"muted\">Finals</p>"));
    const qsizetype prelims = parts.indexOf(QStringLiteral("<p class=\"muted\">Prelims</p>"));
    EXPECT_GT(finals, 1);
    EXPECT_GT(prelims, finals);
    // The stray result makes the last section: its heading is the last part but one, followed by
    // its table.
    EXPECT_EQ(parts.indexOf(QStringLiteral("<h3>Other diving results</h3>")), parts.size() - 2);

    // Twelve dives give eleven dive columns.
    EXPECT_TRUE(parts[1].contains(QStringLiteral(">D11<")));
    EXPECT_FALSE(parts[1].contains(QStringLiteral(">D12<")));

    QList<SwimResult> results = db.results.toList();
    // Takes off the freestyle result, the last in the list, so that just the diving results are
    // sorted.
    results.removeLast();
    sortDivingResults(results);
    QList<double> totals;
    for (const SwimResult& r : results)
        totals << r.divePointsTotal;
    // Places come first and equal places go by the higher total: 260, 245.5, 180 and 150 are all
    // first places. Place 0 means unplaced and goes to the end, so Eve's 250 follows the 230.25 of
    // second place.
    EXPECT_EQ(totals, (QList<double>{260, 245.5, 180, 150, 240, 230.25, 250, 245.5, 0}));

    // Three awards of 7 make 21, times a DD of 2.2 gives 46.20. The failed dive shows F in place
    // of its 1.4 x 27 = 37.80. The code is printed as stored, lower case included, but escaped,
    // and an index past the end of the sheet gives an empty cell.
    std::vector<DiveScore> sheet{dive("5132d<", 2.2, {7, 7, 7}), dive("101A", 1.4, {9, 9, 9}, true)};
    EXPECT_EQ(diveScoreCell(0, sheet).toHtml(), QStringLiteral("<span class=\"muted\">5132d&lt; 2.2</span><br>46.20"));
    EXPECT_EQ(diveScoreCell(1, sheet).toHtml(), QStringLiteral("<span class=\"muted\">101A 1.4</span><br>F"));
    EXPECT_EQ(diveScoreCell(2, sheet), ReportCell());

    const HTMLReport none = divingResultsReport(contextFor(db, id::emptyMeet));
    EXPECT_EQ(none.parts, QStringList{"<p class=\"\">No diving results for this meet.</p>"});
    EXPECT_EQ(divingResultsReport(contextFor(db, std::nullopt)).subtitle, QStringLiteral("No meet selected"));
}

// DDs, scores and dates never follow the user's locale.
TEST_F(DivingReports, GermanLocaleChangesNoNumber)
{
    // With the variable set a comparison writes the golden instead of checking it, so this run
    // would replace the files with its own German output.
    if (qEnvironmentVariableIntValue("QVL_UPDATE_GOLDENS") == 1)
        GTEST_SKIP() << "goldens are being written";
    // Set after SetUp and before the reports are built. A number that followed the locale would
    // print 46,20 for 46.20 and differ from the golden.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const ReportContext context = contextFor(divingDatabase());
    compareGolden("dive_sheets", diveSheetsReport(context));
    compareGolden("diving_results", divingResultsReport(context));
}

TEST_F(DivingReports, DiveCatalog)
{
    TeamDatabase db = divingDatabase();
    db.preferences.divingDDColumn = QStringLiteral("highSchool");
    // The catalog needs no meet, only the DD column from the preferences.
    const HTMLReport report = diveCatalogReport(contextFor(db, std::nullopt));
    compareGolden("dive_catalog_high_school", report);
    EXPECT_FALSE(report.landscape);
    EXPECT_EQ(report.title, QStringLiteral("Dive Catalog \u2014 High School (1M)"));
    // value() gives an empty string when the part is missing, so the checks below fail instead of
    // reading past the list.
    const QString forward = report.parts.value(1);
    const qsizetype a = forward.indexOf(QStringLiteral(">101A<"));
    const qsizetype b = forward.indexOf(QStringLiteral(">101B<"));
    const qsizetype c = forward.indexOf(QStringLiteral(">103B<"));
    // indexOf() returns -1 for a missing code. The first test rules that out for a, and the rising
    // chain rules it out for b and c.
    EXPECT_TRUE(a > 0 && a < b && b < c);
    EXPECT_FALSE(forward.contains(QStringLiteral(">103A<")));
    EXPECT_FALSE(report.parts.join(QString()).contains(QStringLiteral("Armstand")));

    // Counted from the dive table itself, so the expected note stays right when dives are added or
    // gain a high school DD.
    int withHighSchoolDD = 0;
    for (const DiveInfo& info : DiveInfo::all())
        if (info.ddHS)
            ++withHighSchoolDD;
    EXPECT_EQ(report.parts.last(), QStringLiteral("<p class=\"note\">") + QString::number(withHighSchoolDD)
                                       + QStringLiteral(" dives with a DD from the High School (1M) column. Change "
                                                        "the column in Preferences (diving DD column) to print "
                                                        "another board.</p>"));
}

} // namespace
} // namespace diving_reports_test
