// The meet result reports built from a small meet made for each case: the
// order of swims in a round, results by event and by name, the swims that
// did not end ok, and the award labels.

#include "reports/builders/meet_result_reports.h"
#include "reports/catalog/report_catalog.h"

#include "platform/user_defaults.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace meet_result_reports_test {
namespace {

// The number is written in decimal and zero-padded to twelve digits, so uid(10) ends in
// 000000000010. Equal numbers give equal ids, which is how swims, teams and meets built in
// separate helpers refer to each other.
QUuid uid(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Teams, meets and athletes draw on distinct numbers so that no two of them share an id. Zero
// stays free because addSwim and addRelay read it as "no athlete" and "no team".
constexpr int kABC = 1, kXYZ = 2, kMeet = 100, kOldMeet = 101;
// Zoe Adams (F, ABC), Ana de la Cruz (F, ABC), Cara Cole (F, XYZ; ABC as
// second team), Dan Dunn (M, ABC).
constexpr int kZoe = 10, kAna = 11, kCara = 12, kDan = 13;

// The age is fixed at 12, and headings such as "Adams, Zoe  (F 12)" in the name report tests rely
// on it.
Athlete makeAthlete(int id, const char* last, const char* first, Gender gender, int team)
{
    Athlete a;
    a.id = uid(id);
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.age = 12;
    a.teamID = uid(team);
    return a;
}

// A meet lasts two days, so a start of March 7 shows as "3/7/2026 – 3/8/2026". Noon keeps both
// dates well away from midnight.
Meet makeMeet(int id, const char* name, QDate start)
{
    Meet meet;
    meet.id = uid(id);
    meet.name = QString::fromUtf8(name);
    meet.location = QStringLiteral("Pool");
    meet.startDate = QDateTime(start, QTime(12, 0));
    meet.endDate = QDateTime(start.addDays(1), QTime(12, 0));
    return meet;
}

// The stored order matters to callers: the award label test reaches Cara as athletes[2] and the
// current meet as meets.first(). Ana is stored ahead of Zoe, so a report listing Adams first must
// have sorted the names.
TeamDatabase baseDatabase()
{
    TeamDatabase db;
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    db.preferences.openDesignation = OpenDesignation::none;
    Team abc;
    abc.id = uid(kABC);
    abc.code = QStringLiteral("ABC");
    Team xyz;
    xyz.id = uid(kXYZ);
    xyz.code = QStringLiteral("XYZ");
    db.teams = {abc, xyz};
    Athlete cara = makeAthlete(kCara, "Cole", "Cara", Gender::female, kXYZ);
    // Cara swims for XYZ but has ABC as second team, which lets the filter tests show that the
    // second team does not count.
    cara.team2ID = uid(kABC);
    db.athletes = {makeAthlete(kAna, "de la Cruz", "Ana", Gender::female, kABC),
                   makeAthlete(kZoe, "Adams", "Zoe", Gender::female, kABC), cara,
                   makeAthlete(kDan, "Dunn", "Dan", Gender::male, kABC)};
    db.meets = {makeMeet(kMeet, "Spring Meet", QDate(2026, 3, 7)), makeMeet(kOldMeet, "Old Meet", QDate(2025, 1, 5))};
    return db;
}

// The swim goes into kMeet unless the caller changes meetID. The returned reference points into
// db.results, so finish setting fields through it before the next addSwim or addRelay. A time of 0
// stands for no time and a place of 0 for no place.
SwimResult& addSwim(TeamDatabase& db, int athlete, qint64 number, double time, qint64 place = 0)
{
    SwimResult r;
    r.meetID = uid(kMeet);
    r.eventNumber = number;
    if (athlete)
        r.athleteID = uid(athlete);
    r.gender = Gender::female;
    r.stroke = Stroke::free;
    r.distance = 100;
    // An upper age of 99 with no lower age set gives headings without an age band, such as "#5
    // Girls 100 Freestyle".
    r.highAge = 99;
    r.time = time;
    r.place = place;
    db.results.append(r);
    return db.results.last();
}

// Built on addSwim with athlete 0, so the relay has no athlete of its own, and no time until the
// caller sets one. Team 0 leaves the team unset. The reference has the same short life as the one
// from addSwim.
SwimResult& addRelay(TeamDatabase& db, qint64 number, const char* letter, RelayLegs legs, int team = kABC)
{
    SwimResult& r = addSwim(db, 0, number, 0);
    r.isRelay = true;
    r.distance = 200;
    r.relayLetter = QString::fromLatin1(letter);
    r.relayLegs = std::move(legs);
    if (team)
        r.teamID = uid(team);
    return r;
}

// The context holds its own copy of the database, so call this after the last swim is added; later
// changes to db do not reach it. The copy must come before the index, which is built from c.db and
// would otherwise see an empty database.
ReportContext contextOf(const TeamDatabase& db)
{
    ReportContext c;
    c.db = db;
    c.index = DatabaseIndex(c.db);
    c.meetID = uid(kMeet);
    return c;
}

QString html(const HTMLReport& report)
{
    return report.parts.join(QLatin1Char('\n'));
}

// QStringList::value gives an empty string for a missing column, so a row that is too short shows
// up as a failed comparison and not as an out-of-range access.
QStringList column(const std::vector<QStringList>& rows, int at)
{
    QStringList values;
    for (const QStringList& row : rows)
        values << row.value(at);
    return values;
}

QStringList texts(const std::vector<ReportCell>& cells)
{
    QStringList values;
    for (const ReportCell& cell : cells)
        values << cell.text;
    return values;
}

SwimResult swim(const char* name, qint64 place, double time, ResultStatus status = ResultStatus::ok)
{
    SwimResult r;
    r.relayLetter = QString::fromLatin1(name); // the case's label
    r.place = place;
    r.time = time;
    r.status = status;
    return r;
}

// Sorts a copy with the report's own comparison and joins the labels, so a whole order can be
// checked as one short string. The comparison can run in a circle, which std::sort does not allow;
// that is why the order comes from stableInsertionSort.
QString order(std::vector<SwimResult> swims)
{
    stableInsertionSort(swims, resultsEventSwimPrecedes);
    QString labels;
    for (const SwimResult& s : swims)
        labels += s.relayLetter;
    return labels;
}

// Holds the decimal separator at comma for one scope. The destructor removes the key even when a
// test returns early, so later tests in the same process get the default point again.
struct DecimalComma {
    DecimalComma() { UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma")); }
    ~DecimalComma() { UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator")); }
};

} // namespace

// ---------------------------------------------------------------------------
// Order inside a round

TEST(ResultsEventOrder, RulesInTurn)
{
    // One rule per case: the swims as stored, and the labels in the order they should come out.
    struct Case {
        const char* what;
        std::vector<SwimResult> stored;
        const char* expected;
    };
    // At 55.0 this swim falls between the ok swims of 50.0 and 60.0, so the expected "fxs" shows
    // that exhibition swims are neither moved to the end nor left out.
    SwimResult exhibition = swim("x", 0, 55.0);
    exhibition.isExhibition = true;
    SwimResult diveLow = swim("l", 0, 0);
    diveLow.stroke = Stroke::diving;
    diveLow.divePointsTotal = 150;
    SwimResult diveHigh = swim("h", 0, 0);
    diveHigh.stroke = Stroke::diving;
    diveHigh.divePointsTotal = 240;
    // Places decide only when both swims have one. A DQ placed 1 goes ahead of an ok swim placed
    // 2, but behind an ok swim that has no place, even though the DQ has the faster time.
    const std::vector<Case> cases = {
        {"places beat times", {swim("b", 2, 50.0), swim("a", 1, 60.0)}, "ab"},
        {"ok before DQ, both timed", {swim("d", 0, 50.0, ResultStatus::dq), swim("o", 0, 60.0)}, "od"},
        {"ok before DQ, one unplaced", {swim("d", 1, 50.0, ResultStatus::dq), swim("o", 0, 60.0)}, "od"},
        {"placed DQ keeps its place", {swim("d", 1, 50.0, ResultStatus::dq), swim("o", 2, 40.0)}, "do"},
        {"timed ok before untimed", {swim("n", 0, 0), swim("t", 0, 70.0)}, "tn"},
        {"exhibition among ok swims by time", {swim("s", 0, 60.0), exhibition, swim("f", 0, 50.0)}, "fxs"},
        {"full ties keep stored order", {swim("p", 0, 50.0), swim("q", 0, 50.0), swim("r", 0, 50.0)}, "pqr"},
        {"unplaced dives from the lowest total up", {diveHigh, diveLow}, "lh"},
        {"cycle: placed and unplaced meet", {swim("a", 1, 60.0), swim("b", 0, 50.0), swim("c", 2, 40.0)}, "bac"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(c.stored), QString::fromLatin1(c.expected)) << c.what;
}

TEST(ResultsEventOrder, CycleComesOutTheSameEveryTime)
{
    // a precedes c by place (1 before 2), c precedes b by time (40 before 50), and b precedes a by
    // time (50 before 60). No order satisfies the three at once. "bac" follows from the insertion:
    // b moves ahead of a, then c stops behind a and is never compared with b.
    const std::vector<SwimResult> trio = {swim("a", 1, 60.0), swim("b", 0, 50.0), swim("c", 2, 40.0)};
    EXPECT_TRUE(resultsEventSwimPrecedes(trio[0], trio[2]));
    EXPECT_TRUE(resultsEventSwimPrecedes(trio[2], trio[1]));
    EXPECT_TRUE(resultsEventSwimPrecedes(trio[1], trio[0]));
    for (int run = 0; run < 20; ++run)
        EXPECT_EQ(order(trio), QStringLiteral("bac"));
    // Many swims tangled the same way still keep every swim exactly once.
    std::vector<SwimResult> many;
    // Every third swim gets a place, from 1 up to 20, while times fall from 100.0 to 41.0, so
    // places and times pull in opposite directions. Swims 0, 3 and 1 already form a circle: 0
    // beats 3 by place, 3 beats 1 by time, 1 beats 0 by time.
    for (int i = 0; i < 60; ++i)
        many.push_back(swim(QByteArray(1, char('A' + i % 26)).constData(), i % 3 == 0 ? i / 3 + 1 : 0, 100.0 - i));
    std::vector<SwimResult> sorted = many;
    stableInsertionSort(sorted, resultsEventSwimPrecedes);
    ASSERT_EQ(sorted.size(), many.size());
    // Labels repeat after 26 swims but no two times are equal, so a swim matches only itself. With
    // the sizes equal, a count of 1 for each means that nothing was lost or doubled.
    for (const SwimResult& s : many)
        EXPECT_EQ(std::count(sorted.begin(), sorted.end(), s), 1);
}

// ---------------------------------------------------------------------------
// Meet results by event

TEST(ResultsEvent, WithoutMeetOrResults)
{
    TeamDatabase db = baseDatabase();
    ReportContext none = contextOf(db);
    none.meetID.reset();
    const HTMLReport missing = ReportCatalog::resultsEventReport(none);
    EXPECT_EQ(missing.title, QStringLiteral("Meet Results"));
    EXPECT_EQ(missing.subtitle, QStringLiteral("No meet selected"));

    const HTMLReport empty = ReportCatalog::resultsEventReport(contextOf(db));
    EXPECT_EQ(empty.title, QStringLiteral("Meet Results by Event \u2014 Spring Meet"));
    // The last separator stays in the subtitle even though nothing follows it.
    EXPECT_EQ(empty.subtitle, QStringLiteral("3/7/2026 \u2013 3/8/2026 \u00B7 Pool \u00B7 "));
    EXPECT_TRUE(empty.parts.isEmpty());
    EXPECT_FALSE(empty.landscape);

    // The swim carries no team of its own, so Cara's first team, XYZ, decides. The ABC filter then
    // leaves nothing, although ABC is her second team.
    addSwim(db, kCara, 1, 60.0); // XYZ only
    ReportContext abc = contextOf(db);
    abc.teamID = uid(kABC);
    EXPECT_TRUE(ReportCatalog::resultsEventReport(abc).parts.isEmpty());
}

TEST(ResultsEvent, SectionsAndRounds)
{
    TeamDatabase db = baseDatabase();
    // The prelim is stored ahead of the final, and event 5 ahead of event 3, so the expected
    // headings can only come from sorting.
    addSwim(db, kZoe, 5, 62.0).round = Round::prelim;
    addSwim(db, kZoe, 5, 61.0, 1);              // final of event 5
    SwimResult& young = addSwim(db, kAna, 3, 70.0); // event 3, 11-12
    young.lowAge = 11;
    young.highAge = 12;
    SwimResult& old = addSwim(db, kZoe, 3, 65.0); // event 3, 13-14
    old.lowAge = 13;
    old.highAge = 14;
    // Event number 0 means unnumbered: the heading has no "#" part and sorts ahead of event 3.
    SwimResult& unnumbered = addSwim(db, kAna, 0, 80.0); // no number, no age band
    unnumbered.stroke = Stroke::back;
    unnumbered.highAge = 0;
    const HTMLReport report = ReportCatalog::resultsEventReport(contextOf(db));
    const QString page = html(report);
    QStringList headings;
    for (const ReportCSVSection& s : report.csvSections)
        headings << s.title;
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Girls 100 Backstroke"), QStringLiteral("#3 Girls 11-12 100 Freestyle"),
                                     QStringLiteral("#3 Girls 13-14 100 Freestyle"),
                                     QStringLiteral("#5 Girls 100 Freestyle \u00B7 Finals"),
                                     QStringLiteral("#5 Girls 100 Freestyle \u00B7 Prelims")}));
    // Only event 5 has two rounds: finals first, with their own table.
    EXPECT_EQ(page.count(QStringLiteral("<p class=\"muted\">")), 2);
    const qsizetype finals = page.indexOf(QStringLiteral(">Finals<"));
    const qsizetype prelims = page.indexOf(QStringLiteral(">Prelims<"));
    // indexOf returns -1 when the text is missing, and -1 would pass the "less than" check below,
    // so the finals heading must be shown to exist first.
    ASSERT_GE(finals, 0);
    EXPECT_LT(finals, prelims);
    EXPECT_EQ(report.csvSections[3].rows.at(0).value(5), QStringLiteral("1:01.00Y"));
    EXPECT_EQ(report.csvSections[4].rows.at(0).value(5), QStringLiteral("1:02.00Y"));
}

// The age band splits an event into sections but does not order them. Bands stored as 13-14, 9-10,
// 11-12 come out that way and not youngest first.
TEST(ResultsEvent, SectionsTiedOnEveryKeyKeepFirstAppearance)
{
    TeamDatabase db = baseDatabase();
    const qint64 bands[][2] = {{13, 14}, {9, 10}, {11, 12}};
    for (const auto& band : bands) {
        SwimResult& r = addSwim(db, kZoe, 4, 60.0);
        r.lowAge = band[0];
        r.highAge = band[1];
    }
    QStringList headings;
    for (const ReportCSVSection& s : ReportCatalog::resultsEventReport(contextOf(db)).csvSections)
        headings << s.title;
    EXPECT_EQ(headings, (QStringList{QStringLiteral("#4 Girls 13-14 100 Freestyle"), QStringLiteral("#4 Girls 9-10 100 Freestyle"),
                                     QStringLiteral("#4 Girls 11-12 100 Freestyle")}));
}

// Checks single rows first, then the whole report. The cells run: place, name, age, team, seed,
// time, points, heat/lane, reaction time, change from the previous swim, splits.
TEST(ResultsEvent, RowCells)
{
    TeamDatabase db = baseDatabase();
    // Zoe's 60.00 at the older meet is the mark her 60.48 is measured against, giving "+0.48".
    SwimResult& earlier = addSwim(db, kZoe, 1, 60.00);
    earlier.meetID = uid(kOldMeet);
    SwimResult& slower = addSwim(db, kZoe, 1, 60.48, 2);
    slower.ageAtMeet = 12;
    slower.seedTime = 61.0;
    slower.points = 2.5;
    slower.heat = 3;
    // Lane 0 is a real lane and prints as "3/0"; it must not be taken for a missing value.
    slower.lane = 0;
    slower.reactionTime = -0.03;
    slower.splits = {29.0, 60.48};
    addSwim(db, kAna, 2, 59.48, 1);
    SwimResult& ex = addSwim(db, kDan, 3, 25.30);
    ex.distance = 25;
    ex.isExhibition = true;
    SwimResult& dq = addSwim(db, kDan, 4, 30.0);
    dq.status = ResultStatus::dq;
    dq.dqCode = QStringLiteral("7A");
    addSwim(db, kDan, 5, 0).status = ResultStatus::scratch;
    SwimResult& dive = addSwim(db, kAna, 6, 0, 1);
    dive.stroke = Stroke::diving;
    dive.distance = 1;
    dive.divePointsTotal = 245.5;
    dive.seedTime = 230.25;
    // Gives Ana an older 60.00 to compare with her 59.48. The new id keeps this copy from sharing
    // one with the swim it was made from.
    SwimResult anaEarlier = db.results[2];
    anaEarlier.meetID = uid(kOldMeet);
    anaEarlier.time = 60.0;
    anaEarlier.id = QUuid::createUuid();
    db.results.append(anaEarlier);
    // Copies: the references above do not survive the list growing.
    const SwimResult slowerCopy = db.results[1], fasterCopy = db.results[2], exCopy = db.results[3],
                     dqCopy = db.results[4], scratch = db.results[5], diveCopy = db.results[6];

    ReportContext c = contextOf(db);
    c.includeSplits = true;
    EXPECT_EQ(texts(resultsEventRow(c, slowerCopy, true)),
              (QStringList{QStringLiteral("2"), QStringLiteral("Adams, Zoe"), QStringLiteral("12"), QStringLiteral("ABC"),
                           QStringLiteral("1:01.00"), QStringLiteral("1:00.48Y"), QStringLiteral("2.5"),
                           QStringLiteral("3/0"), QStringLiteral("-0.03"), QStringLiteral("+0.48"),
                           QStringLiteral("29.00  1:00.48")}));
    // 59.48 against 60.00 is -0.52, a new best, so the name cell carries the star as markup. The
    // whole cell is compared here, because the text alone would not show that it is marked as
    // HTML.
    const std::vector<ReportCell> best = resultsEventRow(c, fasterCopy, true);
    EXPECT_EQ(best[1], ReportCell::html(QStringLiteral("de la Cruz, Ana <span class=\"best\">\u2605</span>")));
    EXPECT_EQ(best[9].text, QStringLiteral("-0.52"));
    // With the last argument false the change cell is empty, although an earlier swim exists.
    EXPECT_EQ(resultsEventRow(c, fasterCopy, false)[9].text, QString());
    EXPECT_EQ(resultsEventRow(c, exCopy, true)[5].text, QStringLiteral("25.30Y X"));
    // The status and its code replace the time, even though 30.0 is stored, and no change is
    // worked out.
    EXPECT_EQ(resultsEventRow(c, dqCopy, true)[5].text, QStringLiteral("DQ 7A"));
    EXPECT_EQ(resultsEventRow(c, dqCopy, true)[9].text, QString());
    EXPECT_EQ(resultsEventRow(c, scratch, true)[5].text, QStringLiteral("SCR"));
    const QStringList diveCells = texts(resultsEventRow(c, diveCopy, true));
    // Dive scores are plain numbers with two decimals. Formatted as a time, 230.25 would read
    // 3:50.25.
    EXPECT_EQ(diveCells[4], QStringLiteral("230.25"));
    EXPECT_EQ(diveCells[5], QStringLiteral("245.50"));

    c.columnState = {{QStringLiteral("Best mark"), false}};
    EXPECT_EQ(resultsEventRow(c, fasterCopy, true)[1].text, QStringLiteral("de la Cruz, Ana"));
    {
        // The block ends the comma setting before the report checks below, which expect "+0.48"
        // with a point.
        DecimalComma comma;
        EXPECT_EQ(resultsEventRow(c, exCopy, true)[5].text, QStringLiteral("25,30Y X"));
        EXPECT_EQ(resultsEventRow(c, slowerCopy, true)[9].text, QStringLiteral("+0,48"));
    }

    // The Δ prev switch of the report comes from the column state.
    const HTMLReport on = ReportCatalog::resultsEventReport(contextOf(db));
    EXPECT_EQ(on.csvSections.at(0).rows.at(0).value(9), QStringLiteral("+0.48"));
    ReportContext off = contextOf(db);
    off.columnState = {{QStringLiteral("\u0394 prev"), false}};
    EXPECT_EQ(ReportCatalog::resultsEventReport(off).csvSections.at(0).rows.at(0).value(9), QString());
    // A diving section heads column 6 "Points".
    EXPECT_EQ(on.csvSections.back().headers.value(5), QStringLiteral("Points"));
    EXPECT_EQ(on.csvSections.front().headers.value(5), QStringLiteral("Time"));
}

TEST(ResultsEvent, RelayNameCell)
{
    TeamDatabase db = baseDatabase();
    // This is a copy, so the time set next does not reach the database; the row is built straight
    // from the swim passed in.
    SwimResult relay = addRelay(db, 9, "A", {uid(kZoe), uid(kAna)});
    relay.time = 110.0;
    ReportContext c = contextOf(db);
    const std::vector<ReportCell> row = resultsEventRow(c, relay, true);
    // Two of the four legs are named, and the other two are filled in as "not named". The text is
    // compared with its markup.
    EXPECT_EQ(row[1].text, QStringLiteral("ABC 'A'") + QStringLiteral("<br><span class=\"muted\">Adams, Zoe, de la Cruz, Ana, Leg 3 \u2014 not "
                                                "named, Leg 4 \u2014 not named</span>"));
    EXPECT_EQ(row[2].text, QString());
    c.columnState = {{QStringLiteral("Relay swimmers"), false}};
    EXPECT_EQ(resultsEventRow(c, relay, true)[1].text, QStringLiteral("ABC 'A'"));
}

// The swim's own team decides when it is set, otherwise the athlete's first team. So Zoe's swim
// and Cara's 62.0 pass the ABC filter, while Cara's 61.0 counts for XYZ and drops out.
TEST(ResultsEvent, TeamFilterReadsTheFirstTeamOnly)
{
    TeamDatabase db = baseDatabase();
    addSwim(db, kZoe, 1, 60.0);                   // no team on the swim, Zoe is ABC
    addSwim(db, kCara, 1, 61.0);                  // Cara: XYZ first, ABC second
    addSwim(db, kCara, 1, 62.0).teamID = uid(kABC); // swum for ABC
    ReportContext c = contextOf(db);
    c.teamID = uid(kABC);
    const HTMLReport report = ReportCatalog::resultsEventReport(c);
    // ASSERT ends the test here, because the lines below index the first section.
    ASSERT_EQ(report.csvSections.size(), 1u);
    EXPECT_EQ(column(report.csvSections[0].rows, 1),
              (QStringList{QStringLiteral("Adams, Zoe \u2605"), QStringLiteral("Cole, Cara")}));
    EXPECT_EQ(column(report.csvSections[0].rows, 3), (QStringList{QStringLiteral("ABC"), QStringLiteral("ABC")}));
}

// ---------------------------------------------------------------------------
// Meet results by name

TEST(ResultsName, AthletesRowsAndRelayLegs)
{
    TeamDatabase db = baseDatabase();
    addSwim(db, kAna, 5, 60.0, 1);
    SwimResult& prelim5 = addSwim(db, kAna, 5, 61.0);
    prelim5.round = Round::prelim;
    SwimResult& lead = addSwim(db, kAna, 12, 59.0);
    lead.legType = LegType::leadOff;
    SwimResult& dive = addSwim(db, kAna, 2, 0, 1);
    dive.stroke = Stroke::diving;
    dive.distance = 1;
    dive.divePointsTotal = 245.5;
    SwimResult& relay = addRelay(db, 20, "B", {uid(kAna), uid(kZoe)});
    relay.time = 115.0;
    relay.place = 3;
    // Splits line up with the legs by position: 29.0 belongs to Ana on leg 1 and 28.10 to Zoe on
    // leg 2.
    relay.relayLegSplits = std::vector<double>{29.0, 28.10};
    addSwim(db, kDan, 7, 70.0); // another athlete, swum first in event 7

    const HTMLReport report = ReportCatalog::resultsNameReport(contextOf(db));
    EXPECT_EQ(report.title, QStringLiteral("Meet Results by Name \u2014 Spring Meet"));
    EXPECT_EQ(report.subtitle, QStringLiteral("3/7/2026 \u2013 3/8/2026 \u00B7 "));
    QStringList headings;
    for (const ReportCSVSection& s : report.csvSections)
        headings << s.title;
    // Names sort without regard to case. By plain character codes "Dunn" would come before "de la
    // Cruz", as capitals precede small letters.
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Adams, Zoe  (F 12)"), QStringLiteral("de la Cruz, Ana  (F 12)"),
                                     QStringLiteral("Dunn, Dan  (M 12)")}));
    // Zoe swam only a relay leg.
    EXPECT_EQ(report.csvSections[0].rows.at(0).value(0), QStringLiteral("#20 200 Freestyle Relay 'B' leg 2"));
    // A relay row shows the whole relay's time, 115.0 seconds as 1:55.00; the swimmer's own leg is
    // in the last column as a split.
    EXPECT_EQ(report.csvSections[0].rows.at(0).value(3), QStringLiteral("1:55.00Y"));
    EXPECT_EQ(report.csvSections[0].rows.at(0).value(9), QStringLiteral("split 28.10"));

    const std::vector<QStringList>& ana = report.csvSections[1].rows;
    // Rows go by event number, not by stored order, and within event 5 the final precedes the
    // prelim.
    EXPECT_EQ(column(ana, 0), (QStringList{QStringLiteral("#2 Diving"), QStringLiteral("#5 100 Freestyle"),
                                           QStringLiteral("#5 100 Freestyle"), QStringLiteral("#12 100 Freestyle (Lead-Off)"),
                                           QStringLiteral("#20 200 Freestyle Relay 'B' leg 1")}));
    EXPECT_EQ(column(ana, 1), (QStringList{QStringLiteral("Finals"), QStringLiteral("Finals"), QStringLiteral("Prelims"),
                                           QStringLiteral("Finals"), QStringLiteral("Finals")}));
    EXPECT_EQ(ana[0].value(3), QStringLiteral("245.50 pts"));
    EXPECT_EQ(ana[0].value(8), QString());
    EXPECT_EQ(ana[4].value(9), QStringLiteral("split 29.00"));
    EXPECT_EQ(report.csvSections[1].headers.value(9), QString());

    // Without relay swims Zoe has no rows left, so her section disappears altogether, and Ana goes
    // from five rows to four.
    ReportContext noRelays = contextOf(db);
    noRelays.columnState = {{QStringLiteral("Relay swims"), false}};
    const HTMLReport without = ReportCatalog::resultsNameReport(noRelays);
    ASSERT_EQ(without.csvSections.size(), 2u);
    EXPECT_EQ(without.csvSections[0].title, QStringLiteral("de la Cruz, Ana  (F 12)"));
    EXPECT_EQ(without.csvSections[0].rows.size(), 4u);
}

TEST(ResultsName, DeltaBestAndStatusCells)
{
    TeamDatabase db = baseDatabase();
    SwimResult& earlier = addSwim(db, kZoe, 1, 60.0);
    earlier.meetID = uid(kOldMeet);
    addSwim(db, kZoe, 1, 59.5);
    SwimResult& dq = addSwim(db, kZoe, 3, 58.0);
    dq.status = ResultStatus::dq;
    dq.dqCode = QStringLiteral("7A");
    dq.isExhibition = true;
    const HTMLReport report = ReportCatalog::resultsNameReport(contextOf(db));
    ASSERT_EQ(report.csvSections.size(), 1u);
    const std::vector<QStringList>& rows = report.csvSections[0].rows;
    EXPECT_EQ(rows[0].value(3), QStringLiteral("59.50Y"));
    // 59.50 against 60.00 from the older meet gives -0.50. That older swim is used for the
    // comparison but gets no row.
    EXPECT_EQ(rows[0].value(8), QStringLiteral("-0.50"));
    EXPECT_EQ(rows[0].value(9), QStringLiteral("BEST"));
    EXPECT_EQ(rows[1].value(3), QStringLiteral("DQ")); // no code, no exhibition mark here
    EXPECT_EQ(rows[1].value(8), QString());
}

// This report filters by the athlete's first team, unlike the event report, which looks at the
// swim's team first. Zoe stays although she swam for XYZ, and Cara stays out although her relay
// leg was for ABC.
TEST(ResultsName, TeamFilterKeepsTheTeamsAthletesOnly)
{
    TeamDatabase db = baseDatabase();
    addSwim(db, kZoe, 1, 60.0).teamID = uid(kXYZ); // Zoe (ABC) swam for XYZ
    addRelay(db, 20, "A", {uid(kCara)}, kABC);   // Cara (XYZ) swam a leg for ABC
    ReportContext c = contextOf(db);
    c.teamID = uid(kABC);
    const HTMLReport report = ReportCatalog::resultsNameReport(c);
    ASSERT_EQ(report.csvSections.size(), 1u);
    EXPECT_EQ(report.csvSections[0].title, QStringLiteral("Adams, Zoe  (F 12)"));
    EXPECT_EQ(report.csvSections[0].rows.size(), 1u);
}

// ---------------------------------------------------------------------------
// No shows, scratches and DQs

TEST(NoShows, ListsEveryStatusInStoredOrder)
{
    TeamDatabase db = baseDatabase();
    // Event 9 is stored first and is expected first: this list is not sorted by event number.
    // Ana's ok swim next to it must not appear.
    addSwim(db, kZoe, 9, 0).status = ResultStatus::dnf;
    addSwim(db, kAna, 1, 60.0);
    SwimResult& dq = addRelay(db, 2, "A", {});
    dq.status = ResultStatus::dq;
    dq.dqCode = QStringLiteral("7A");
    dq.judgesDecision = QStringLiteral("early take-off");
    SwimResult& lost = addRelay(db, 2, "A", {});
    lost.status = ResultStatus::ns;
    // A team id that is not in the database gives an empty code, so the name becomes " 'A'" with
    // its leading space, and the row is still listed.
    lost.teamID = QUuid::createUuid();
    SwimResult& dfs = addSwim(db, kDan, 3, 0);
    dfs.status = ResultStatus::dfs;
    dfs.round = Round::prelim;
    const HTMLReport report = ReportCatalog::noShowsReport(contextOf(db));
    EXPECT_EQ(report.title, QStringLiteral("No Shows / Scratches / DQs \u2014 Spring Meet"));
    ASSERT_EQ(report.csvSections.size(), 1u);
    const std::vector<QStringList> expected = {
        {QStringLiteral("Adams, Zoe"), QStringLiteral("100 Freestyle"), QStringLiteral("Finals"), QStringLiteral("DNF"),
         QString(), QString()},
        {QStringLiteral("ABC 'A'"), QStringLiteral("200 Freestyle Relay"), QStringLiteral("Finals"), QStringLiteral("DQ"),
         QStringLiteral("7A"), QStringLiteral("early take-off")},
        {QStringLiteral(" 'A'"), QStringLiteral("200 Freestyle Relay"), QStringLiteral("Finals"), QStringLiteral("NS"),
         QString(), QString()},
        {QStringLiteral("Dunn, Dan"), QStringLiteral("100 Freestyle"), QStringLiteral("Prelims"), QStringLiteral("DFS"),
         QString(), QString()},
    };
    EXPECT_EQ(report.csvSections[0].rows, expected);
    EXPECT_FALSE(html(report).contains(QStringLiteral("None.")));
}

TEST(NoShows, AllOkGivesHeaderAndNone)
{
    TeamDatabase db = baseDatabase();
    addSwim(db, kZoe, 1, 60.0);
    ReportContext none = contextOf(db);
    none.meetID.reset();
    // Without a meet the title is the short form, not the full one with the meet name.
    EXPECT_EQ(ReportCatalog::noShowsReport(none).title, QStringLiteral("No Shows"));
    const HTMLReport report = ReportCatalog::noShowsReport(contextOf(db));
    // With nothing to list, the section and its six headers remain, so an export still has its
    // columns, and "None." appears on the page.
    ASSERT_EQ(report.csvSections.size(), 1u);
    EXPECT_TRUE(report.csvSections[0].rows.empty());
    EXPECT_EQ(report.csvSections[0].headers.size(), 6);
    EXPECT_TRUE(report.parts.last().contains(QStringLiteral("None.")));
}

// ---------------------------------------------------------------------------
// Award labels

TEST(AwardLabels, PlacesStatusesAndOrder)
{
    TeamDatabase db = baseDatabase();
    // Markup characters in the names show where escaping happens: the title keeps them raw, while
    // the labels turn them into entities.
    db.meets.first().name = QStringLiteral("Fish & <Chips>");
    db.athletes[2].lastName = QStringLiteral("Cole & <Co>");
    addSwim(db, kZoe, 7, 61.0, 4);
    // Dan and Ana tie for place 2 in event 7. Their labels follow the stored order, Dan first,
    // though de la Cruz precedes Dunn by name.
    addSwim(db, kDan, 7, 60.0, 2);
    addSwim(db, kAna, 7, 60.0, 2);
    addSwim(db, kCara, 7, 59.0, 1);
    SwimResult& dq = addSwim(db, kZoe, 3, 50.0, 1);
    dq.status = ResultStatus::dq;
    // An exhibition swim with a place still gets a label, while the DQ just above, placed 1, does
    // not.
    SwimResult& ex = addSwim(db, kAna, 3, 52.0, 2);
    ex.isExhibition = true;
    addSwim(db, kDan, 1, 0, 1); // ok without a time
    SwimResult& dive = addSwim(db, kAna, 9, 0, 1);
    dive.stroke = Stroke::diving;
    dive.distance = 1;
    dive.divePointsTotal = 245.5;
    addRelay(db, 8, "A", {}).place = 1;
    // Team 0 leaves this relay without a team, so its label starts with an empty code. The time
    // set on the next line belongs to this relay only; the one before it has none and prints "NT".
    addRelay(db, 8, "A", {}, 0).place = 2;
    db.results.last().time = 100.0;

    ReportContext c = contextOf(db);
    c.topN = 3;
    const HTMLReport report = ReportCatalog::awardLabelsReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Award Labels \u2014 Fish & <Chips>"));
    ASSERT_EQ(report.parts.size(), 1);
    const QString text = report.parts[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("<div class=\"labels\"><div class=\"label\">")));
    const QString meet = QStringLiteral("</b><br>Fish &amp; &lt;Chips&gt;<br>");
    // Labels go by event number (1, 3, 7, 8, 9) and by place within an event.
    const QStringList labels = {
        QStringLiteral("<b>Dunn, Dan") + meet + QStringLiteral("100 Freestyle \u2014 Place 1<br>NT  3/7/2026</div>"),
        QStringLiteral("<b>de la Cruz, Ana") + meet + QStringLiteral("100 Freestyle \u2014 Place 2<br>52.00Y  3/7/2026"),
        QStringLiteral("<b>Cole &amp; &lt;Co&gt;, Cara") + meet + QStringLiteral("100 Freestyle \u2014 Place 1<br>59.00Y"),
        QStringLiteral("<b>Dunn, Dan") + meet + QStringLiteral("100 Freestyle \u2014 Place 2<br>1:00.00Y"),
        QStringLiteral("<b>de la Cruz, Ana") + meet + QStringLiteral("100 Freestyle \u2014 Place 2<br>1:00.00Y"),
        QStringLiteral("<b>ABC 'A' Relay") + meet + QStringLiteral("200 Freestyle Relay \u2014 Place 1<br>NT"),
        QStringLiteral("<b> 'A' Relay") + meet + QStringLiteral("200 Freestyle Relay \u2014 Place 2<br>1:40.00Y"),
        QStringLiteral("<b>de la Cruz, Ana") + meet + QStringLiteral("Diving \u2014 Place 1<br>245.50 pts  3/7/2026"),
    };
    // The placed DQ (Zoe, event 3) and place 4 get no label.
    EXPECT_FALSE(text.contains(QStringLiteral("Adams, Zoe")));
    // Each search starts where the previous label was found, so a label that is present but out of
    // order fails too. When one is missing, max keeps the position from dropping to -1 and the
    // remaining labels are still checked.
    qsizetype at = 0;
    for (const QString& label : labels) {
        const qsizetype found = text.indexOf(label, at);
        EXPECT_GE(found, at) << label.toStdString();
        at = std::max(at, found);
    }
    // Ten swims were added; the DQ and the fourth place, beyond topN of 3, fall away, which leaves
    // 8.
    EXPECT_EQ(text.count(QStringLiteral("<div class=\"label\">")), 8);
    EXPECT_TRUE(text.endsWith(QStringLiteral("</div></div>")));
}

TEST(AwardLabels, NoLabelsStillGivesTheContainer)
{
    TeamDatabase db = baseDatabase();
    addSwim(db, kZoe, 1, 60.0, 1);
    ReportContext c = contextOf(db);
    // A limit of 0 means no labels at all, not "no limit": even the first place is left out and
    // only the empty container remains.
    c.topN = 0;
    const HTMLReport report = ReportCatalog::awardLabelsReport(c);
    EXPECT_EQ(report.parts, QStringList{QStringLiteral("<div class=\"labels\"></div>")});
    c.meetID.reset();
    const HTMLReport none = ReportCatalog::awardLabelsReport(c);
    EXPECT_EQ(none.subtitle, QStringLiteral("No meet selected"));
    // Having no meet differs from having no labels: here not even the container is written.
    EXPECT_TRUE(none.parts.isEmpty());
}
} // namespace meet_result_reports_test
