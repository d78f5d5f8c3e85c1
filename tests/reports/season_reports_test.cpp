// The season reports on a small database: which meets make the season and
// its span, which swims are an athlete's season swims, the points per athlete
// and meet, each athlete's season swims, and the one-line-per-athlete summary.

#include "reports/report_club_fixture.h"

#include "reports/builders/result_season_reports.h"

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::test;

namespace season_reports_test {
namespace {

namespace id {
constexpr int lions = 1, otters = 2;
constexpr int ann = 20, bo = 21, cal = 22;
// meet(n) and swim() both add their index to this, so index 2 means meet 102 in either. Athlete
// ids stay below it and result ids start at 5000, so the ranges do not meet.
constexpr int firstMeet = 100; // meets count on from here
} // namespace id

// Gives a time to the second, for the tests where the edge of the season window matters.
QDateTime at(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

Athlete athlete(int n, const char* first, const char* last, Gender gender)
{
    Athlete a;
    a.id = fixtureId(n);
    a.firstName = QString::fromUtf8(first);
    a.lastName = QString::fromUtf8(last);
    a.gender = gender;
    a.teamID = fixtureId(id::lions);
    a.age = 14;
    return a;
}

Meet meet(int n, const QString& name, QDateTime start)
{
    Meet m;
    m.id = fixtureId(id::firstMeet + n);
    m.name = name;
    m.startDate = start;
    m.endDate = start;
    return m;
}

// Shared by the tests in this file, so the ids a test gets depend on what ran before it. Compare
// with the id of the swim object, never with a literal number.
int nextResult = 5000;

// Every swim is a female 100 in event 1 unless changed afterwards. Stroke and course keep their
// defaults, which the reports print as Freestyle and Y.
SwimResult swim(int athlete, int meetIndex, double time, double points = 0)
{
    SwimResult r;
    r.id = fixtureId(nextResult++);
    r.meetID = fixtureId(id::firstMeet + meetIndex);
    r.athleteID = fixtureId(athlete);
    r.eventNumber = 1;
    r.gender = Gender::female;
    r.distance = 100;
    r.time = time;
    r.points = points;
    return r;
}

// Starts from an individual swim for athlete 0 and then clears that athlete, so only the legs say
// who swam. The team is the Otters, although the athletes belong to the Lions, which shows that
// relays are found by leg and not by team.
SwimResult relay(int meetIndex, std::vector<int> legs, double time, double points = 0)
{
    SwimResult r = swim(0, meetIndex, time, points);
    r.athleteID.reset();
    r.isRelay = true;
    r.relayLetter = QStringLiteral("A");
    r.teamID = fixtureId(id::otters);
    r.distance = 200;
    r.eventNumber = 9;
    for (int leg : legs)
        r.relayLegs.push_back(fixtureId(leg));
    return r;
}

// The starting point for most tests: two athletes and two meets but no results, which each test
// adds itself.
TeamDatabase database()
{
    TeamDatabase db;
    Team lions;
    lions.id = fixtureId(id::lions);
    lions.code = QStringLiteral("LION");
    lions.name = QStringLiteral("Lions Club");
    Team otters;
    otters.id = fixtureId(id::otters);
    otters.code = QStringLiteral("OTTR");
    db.teams = {lions, otters};
    db.athletes = {athlete(id::ann, "Ann", "Ames", Gender::female), athlete(id::bo, "Bo", "Bell", Gender::female)};
    db.meets = {meet(0, QStringLiteral("Winter Open"), fixtureDay(2025, 1, 10)),
                meet(1, QStringLiteral("Spring Open"), fixtureDay(2025, 3, 10))};
    return db;
}

// Leaves the dates, filters and columns at their defaults. The index is built from the copied
// database, so a test that changes its database later needs a new context.
ReportContext contextFor(const TeamDatabase& db)
{
    ReportContext c;
    c.db = db;
    c.index = DatabaseIndex(c.db);
    return c;
}

// Writes each section as its headers and then its rows, one line each, with cells split by a bar,
// so a whole table can be compared as one text and an empty cell shows as two bars in a row.
QString csvText(const HTMLReport& report)
{
    QStringList lines;
    for (const ReportCSVSection& section : report.csvSections) {
        lines << section.headers.join(QLatin1Char('|'));
        for (const QStringList& row : section.rows)
            lines << row.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString bodyText(const HTMLReport& report)
{
    return report.parts.join(QLatin1Char('\n'));
}

QStringList meetNames(const std::vector<Meet>& meets)
{
    QStringList names;
    for (const Meet& m : meets)
        names << m.name;
    return names;
}

} // namespace

TEST(SeasonMeets, WindowOrderAndSpan)
{
    TeamDatabase db;
    // "same start" is stored last but starts together with "midnight". It has to come right after
    // it, so meets sort by start and ties keep their stored order.
    db.meets = {meet(0, QStringLiteral("late Feb"), at(2025, 2, 28, 23)),
                meet(1, QStringLiteral("midnight"), at(2025, 3, 1, 0)),
                meet(2, QStringLiteral("at until"), at(2025, 3, 20, 12)),
                meet(3, QStringLiteral("after until"), at(2025, 3, 20, 12, 0, 1)),
                meet(4, QStringLiteral("same start"), at(2025, 3, 1, 0))};
    ReportContext c = contextFor(db);
    EXPECT_EQ(meetNames(seasonMeets(c)),
              (QStringList{"late Feb", "midnight", "same start", "at until", "after until"}));

    // The two ends work differently. Since is 3 pm, yet meets that began at midnight that day are
    // in, so it counts from the start of the day. Until is exact: a meet starting at 12:00:00 is
    // in and one starting a second later is out.
    c.since = at(2025, 3, 1, 15);
    c.until = at(2025, 3, 20, 12);
    EXPECT_EQ(meetNames(seasonMeets(c)), (QStringList{"midnight", "same start", "at until"}));
    EXPECT_EQ(seasonRangeText(c, seasonMeets(c)), QStringLiteral("3/1/2025 \u2013 3/20/2025"));

    c.since.reset();
    // With no lower date and no meets to take one from, the left side of the range stays blank.
    EXPECT_EQ(seasonRangeText(c, {}), QStringLiteral(" \u2013 3/20/2025"));
    c.until.reset();
    EXPECT_EQ(seasonRangeText(c, {}), QStringLiteral("All dates"));
    c.since = at(2025, 3, 1, 15);
    // The meet runs to 30 April, but the range ends on 5 March: without an until date the span
    // closes on the last meet's start and not on its end.
    Meet longMeet = meet(5, QStringLiteral("long"), at(2025, 3, 5, 9));
    longMeet.endDate = at(2025, 4, 30, 9);
    EXPECT_EQ(seasonRangeText(c, {longMeet}), QStringLiteral("3/1/2025 \u2013 3/5/2025"));
}

// Pins which swims belong to an athlete. A lead-off leg counts as an individual swim, a later leg
// does not, a scratch is still listed, and a relay counts for those named in its legs.
TEST(SeasonSwims, LegsAndRelays)
{
    TeamDatabase db = database();
    SwimResult leadOff = swim(id::ann, 0, 30);
    leadOff.legType = LegType::leadOff;
    SwimResult laterLeg = swim(id::ann, 0, 29);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult scratched = swim(id::ann, 1, 0);
    scratched.status = ResultStatus::scratch;
    // Ann is the second leg here and missing from the next relay, so she gets one relay and Bo
    // gets both.
    const SwimResult otterRelay = relay(0, {id::bo, id::ann}, 120);
    const SwimResult withoutAnn = relay(1, {id::bo}, 121);
    db.results = {leadOff, laterLeg, scratched, otterRelay, withoutAnn};
    const ReportContext c = contextFor(db);
    const SeasonSwimIndex index(c, seasonMeets(c));
    const SeasonSwims swims = index.swimsOf(db.athletes[0]);
    // The scratch is kept at this level; leaving it out of the counts is up to the report, as the
    // summary test shows.
    ASSERT_EQ(swims.individual.size(), 2);
    EXPECT_EQ(swims.individual[0].id, leadOff.id);
    EXPECT_EQ(swims.individual[1].id, scratched.id);
    ASSERT_EQ(swims.relays.size(), 1);
    EXPECT_EQ(swims.relays[0].id, otterRelay.id);
    EXPECT_EQ(index.swimsOf(db.athletes[1]).relays.size(), 2);
}

TEST(SeasonPointsReport, ColumnsTitlesAndTotals)
{
    // Words are cut to six characters and runs of spaces shrink to one. The first title also loses
    // its third word, while "A B CD" keeps all three. The last case shows that the cut counts
    // characters and not bytes, as each accented letter takes two bytes in UTF-8.
    const struct {
        const char* name;
        const char* title;
    } titles[] = {{"Winter Championships 2024", "Winter Champi 1/5/2024"},
                  {"A B CD", "A B CD 1/5/2024"},
                  {"  Big   Splash ", "Big Splash 1/5/2024"},
                  {"\u00C5ngstr\u00F6m Cup", "\u00C5ngstr Cup 1/5/2024"}};
    for (const auto& t : titles)
        EXPECT_EQ(seasonMeetColumnTitle(meet(0, QString::fromUtf8(t.name), fixtureDay(2024, 1, 5))),
                  QString::fromUtf8(t.title));

    TeamDatabase db = database();
    // Only a relay is swum here. The report covers individual events, so this meet gets no column
    // and the season line ends on 3/10 and not on 4/1.
    db.meets.append(meet(2, QStringLiteral("Relay Day"), fixtureDay(2025, 4, 1)));
    // Spring Open has swims but no points. It keeps its column, shows a dash for each athlete and
    // 0 in the total row, and is named in the note below the table.
    db.results = {swim(id::ann, 0, 60, 9.5), swim(id::bo, 1, 61, 0), swim(id::ann, 1, 62, 0),
                  relay(2, {id::ann, id::bo}, 120, 40)};
    const HTMLReport report = seasonPointsReport(contextFor(db));
    EXPECT_EQ(report.title, QStringLiteral("Season Points Total"));
    EXPECT_EQ(report.subtitle, QStringLiteral("Season: 1/10/2025 \u2013 3/10/2025 \u00B7 individual events only"));
    EXPECT_FALSE(report.landscape);
    EXPECT_EQ(csvText(report).toStdString(),
              "Athlete|Winter Open 1/10/2025|Spring Open 3/10/2025|Total\n"
              "Ames, Ann|9.5|\u2014|9.5\n"
              "Bell, Bo|\u2014|\u2014|0\n"
              "Women total \u2014 2 athletes|9.5|0|9.5");
    EXPECT_TRUE(bodyText(report).contains(QStringLiteral(
        "No points recorded for: Spring Open. Set the meet's scoring (or score the results) to include them.")));

    // Relay Day has no individual swims, so Winter and Spring Open plus meets 3 to n make exactly
    // n columns: three on the first pass and seven on the last.
    for (int n = 3; n <= 7; ++n) {
        db.meets.append(meet(n, QStringLiteral("Meet %1").arg(n), fixtureDay(2025, 5, n)));
        db.results.append(swim(id::ann, n, 60));
        // n meets with swims: landscape from seven.
        EXPECT_EQ(seasonPointsReport(contextFor(db)).landscape, n >= 7) << n;
    }

    // The database still has its two meets, but without results they make no season, so the range
    // falls back to "All dates".
    TeamDatabase none = database();
    const HTMLReport empty = seasonPointsReport(contextFor(none));
    EXPECT_EQ(empty.subtitle, QStringLiteral("Season: All dates \u00B7 individual events only"));
    EXPECT_TRUE(bodyText(empty).contains(QStringLiteral("No meets with results in this range.")));
}

TEST(SeasonResultsReport, RowsHeadingsAndSummary)
{
    TeamDatabase db = database();
    db.athletes[0].middleName = QStringLiteral("Mae");
    db.athletes[0].schoolYear = QStringLiteral("10");
    db.athletes[0].registrationID = QStringLiteral("123456");
    SwimResult first = swim(id::ann, 0, 60, 4);
    // Ties the earlier 60. Only the first of the two is marked BEST in the rows below, so
    // equalling a time is not an improvement.
    SwimResult equal = swim(id::ann, 1, 60);
    // At 59 this would be Ann's fastest, but a disqualified swim shows DQ in place of the time and
    // cannot be the best.
    SwimResult dq = swim(id::ann, 1, 59);
    dq.status = ResultStatus::dq;
    dq.eventNumber = 2;
    SwimResult medley = relay(1, {id::bo, id::ann}, 118);
    medley.stroke = Stroke::im;
    // One split per leg, in leg order. Ann is second, so her row shows 29.50 marked "split" and
    // not the relay's 118. The second leg of a medley relay is breaststroke, hence BR.
    medley.relayLegSplits = std::vector<double>{30.1, 29.5};
    // No splits are given, so the row falls back to the whole relay's 121.5, printed as 2:01.50
    // and marked "(team)".
    SwimResult free = relay(0, {id::ann}, 121.5);
    db.results = {first, equal, dq, medley, free};

    ReportContext c = contextFor(db);
    HTMLReport report = seasonResultsReport(c);
    EXPECT_EQ(report.subtitle, QStringLiteral("Season: 1/10/2025 \u2013 3/10/2025"));
    const QString body = bodyText(report);
    EXPECT_FALSE(body.contains(QStringLiteral("<h2>"))) << "one gender: no heading";
    EXPECT_TRUE(body.contains(QStringLiteral("Ames, Ann M  (F 14)  \u00B7  10 \u00B7 ID 123456 \u00B7 LION")));
    // Ann has three individual rows, but the disqualified one is left out of this count.
    EXPECT_TRUE(body.contains(QStringLiteral("2 individual swims \u00B7 2 relay legs \u00B7 4 pts")));
    // The closing "<" makes sure nothing follows, so zero points add no points part.
    EXPECT_TRUE(body.contains(QStringLiteral("0 individual swims \u00B7 1 relay leg<"))) << body.toStdString();
    // Takes the headers and Ann's five rows. Bo's section comes after them and is not compared
    // here.
    EXPECT_EQ(csvText(report).section(QLatin1Char('\n'), 0, 5).toStdString(),
              "Date|Meet|Event|Round|Time / Score|Pl|Pts|\n"
              "1/10/2025|Winter Open|#1 100 Freestyle|Finals|1:00.00Y||4|BEST\n"
              "1/10/2025|Winter Open|#9 200 Freestyle Relay ('A' leg 1)|Finals|2:01.50Y|||(team)\n"
              "3/10/2025|Spring Open|#1 100 Freestyle|Finals|1:00.00Y|||\n"
              "3/10/2025|Spring Open|#2 100 Freestyle|Finals|DQ|||\n"
              "3/10/2025|Spring Open|#9 200 Medley Relay ('A' leg 2 \u00B7 BR)|Finals|29.50|||split");

    c.columnState[QStringLiteral("Medley strokes")] = false;
    EXPECT_TRUE(csvText(seasonResultsReport(c)).contains(QStringLiteral("('A' leg 2)|")));
    // The relay legs leave the summary line along with their rows.
    c.includeRelays = false;
    EXPECT_TRUE(bodyText(seasonResultsReport(c)).contains(QStringLiteral(">2 individual swims \u00B7 4 pts<")));

    // Bo's one swim: singular, and no relay or points part.
    db.results.append(swim(id::bo, 0, 70));
    // The context holds its own copy of the database, so it must be rebuilt to see the new swim.
    // This also brings back the default columns.
    c = contextFor(db);
    c.includeRelays = false;
    EXPECT_TRUE(bodyText(seasonResultsReport(c)).contains(QStringLiteral(">1 individual swim<")));

    // A second gender among the athletes: both headings, even without swims.
    db.athletes.append(athlete(id::cal, "Cal", "Cole", Gender::male));
    const QString two = bodyText(seasonResultsReport(contextFor(db)));
    EXPECT_TRUE(two.contains(QStringLiteral("<h2>Women</h2>")));
    EXPECT_TRUE(two.contains(QStringLiteral("<h2>Men</h2>")));

    db.athletes.clear();
    EXPECT_TRUE(bodyText(seasonResultsReport(contextFor(db))).contains(QStringLiteral("No athletes match the filters.")));
}

TEST(SeasonSummaryReport, FiguresPerAthlete)
{
    TeamDatabase db = database();
    // Stored first and given index 5, so its id does not clash with the two meets already there.
    db.meets.prepend(meet(5, QStringLiteral("Two seasons ago"), fixtureDay(2023, 1, 10)));
    // Ann: a best two seasons old, a first swim of the 200, a faster 200 later,
    // a scratched swim at the second meet and a DQ relay.
    SwimResult old = swim(id::ann, 5, 62.0);
    // Drops 1.5 seconds from the 62.0 swum two seasons earlier. The later 200 drops another 1.5,
    // from 130.0 to 128.5, which makes the two PBs and the 3.00 expected below. The first 200 has
    // nothing to beat and counts as a first swim only.
    SwimResult beatsOld = swim(id::ann, 0, 60.5);
    SwimResult first200 = swim(id::ann, 0, 130.0);
    first200.distance = 200;
    SwimResult faster200 = swim(id::ann, 1, 128.5);
    faster200.distance = 200;
    SwimResult scratched = swim(id::ann, 1, 0);
    scratched.status = ResultStatus::scratch;
    // Counts under DQ but not as a relay leg: Ann is expected with one leg, from the relay that
    // scored.
    SwimResult dqRelay = relay(1, {id::ann}, 0);
    dqRelay.status = ResultStatus::dq;
    // Bo swam only a relay that scored 20.
    const SwimResult scored = relay(0, {id::bo, id::ann}, 120, 20);
    db.results = {old, beatsOld, first200, faster200, scratched, dqRelay, scored};

    ReportContext c = contextFor(db);
    // Leaves the 2023 meet out of the season figures, while its 62.0 still serves as the time to
    // beat.
    c.since = fixtureDay(2025, 1, 1);
    const HTMLReport report = seasonSummaryReport(c);
    // In the last row the meets figure adds up the athletes' own counts, 2 and 1, to 3, while its
    // label counts the 2 different meets. Bo's zero drop and zero DQ are left blank, but zeros in
    // the total row are printed, as the empty report below shows.
    EXPECT_EQ(csvText(report).toStdString(),
              "Athlete|Age|Meets|Ind swims|Relay legs|PBs|First swims|Time dropped|DQ|Points\n"
              "Ames, Ann|14|2|3|1|2|1|3.00|1|5\n"
              "Bell, Bo|14|1|0|1|0|0|||5\n"
              "2 athletes \u00B7 2 meets||3|3|2|2|1|3.00|1|10");
    EXPECT_TRUE(bodyText(report).contains(QStringLiteral("<span class=\"best\">2</span>")));
    EXPECT_TRUE(bodyText(report).contains(QStringLiteral("<span class=\"warn\">1</span>")));

    db.athletes.clear();
    // The new context has no since date, so the 2023 meet is counted again and the label says 3
    // meets. The header line is skipped.
    EXPECT_EQ(csvText(seasonSummaryReport(contextFor(db))).section(QLatin1Char('\n'), 1).toStdString(),
              "0 athletes \u00B7 3 meets||0|0|0|0|0|0.00|0|0");
}
} // namespace season_reports_test
