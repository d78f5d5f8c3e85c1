// The performance reports on small databases: the shared top-times search
// and its cells, the rankings and grids built on it, improvement, high point,
// power points, the predicted meet, goals, standards, records and record
// matches.

#include "reports/report_club_fixture.h"

#include "analysis/nisca_table.h"
#include "analysis/power_points.h"
#include "model/course_conversion.h"
#include "platform/user_defaults.h"
#include "reports/builders/performance_reports.h"
#include "reports/catalog/report_catalog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using namespace qvl;
using namespace qvl::test;

namespace performance_reports_test {
namespace {

namespace id {
// Plain numbers for fixtureId, kept in separate ranges so that an athlete does not share an id
// with a meet: teams 1 and 2, athletes from 20, meets from 100, the standard set 300, the record
// set 301 and results from 5000. Numbers such as 77 or 999 are given to nothing, and tests use
// them as references to something that is gone.
constexpr int lions = 1, otters = 2;
constexpr int ann = 20, bea = 21, cy = 22, dan = 23, eli = 24;
constexpr int firstMeet = 100;
constexpr int set = 300;
} // namespace id

// Switches the decimal separator to a comma for as long as the object lives. The setting is shared
// by the whole process, so the destructor removes the key and later tests get the default again.
// It must be a named local, since a temporary would end at once, and a report has to be built
// inside its scope to show commas.
struct DecimalComma {
    DecimalComma() { UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma")); }
    ~DecimalComma() { UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator")); }
};

// Gives a stored age, twelve unless told otherwise, but no birth date. The age at a swim therefore
// stays unknown until a test sets birthDate on the athlete or ageAtMeet on the swim.
Athlete athlete(int n, const char* first, const char* last, Gender gender, qint64 age = 12, int team = id::lions)
{
    Athlete a;
    a.id = fixtureId(n);
    a.firstName = QString::fromUtf8(first);
    a.lastName = QString::fromUtf8(last);
    a.gender = gender;
    a.age = age;
    a.teamID = fixtureId(team);
    return a;
}

// Index n becomes id 100 + n, the same sum that swim uses, so a swim with meet index 1 belongs to
// the meet made with 1. Start and end are equal, which makes each meet last one day.
Meet meet(int n, const QString& name, QDateTime start)
{
    Meet m;
    m.id = fixtureId(id::firstMeet + n);
    m.name = name;
    m.startDate = start;
    m.endDate = start;
    return m;
}

// Counts on across the tests of the program, so each result has its own id, but which id a swim
// gets depends on the tests run before it; no expectation may name one.
int nextResult = 5000;

// Gender and team are written as female and Lions whoever swims. Tests that give a swim to a man
// or an Otter therefore depend on the reports taking both from the athlete: in the predicted meet
// Cy's points go to OTTR although the swim says Lions. Round, status, leg type, splits and points
// stay at their defaults.
SwimResult swim(int athleteN, int meetIndex, double time, Course course = Course::scy, Stroke stroke = Stroke::free,
                qint64 distance = 100)
{
    SwimResult r;
    r.id = fixtureId(nextResult++);
    r.meetID = fixtureId(id::firstMeet + meetIndex);
    r.athleteID = fixtureId(athleteN);
    r.teamID = fixtureId(id::lions);
    r.gender = Gender::female;
    r.course = course;
    r.stroke = stroke;
    r.distance = distance;
    r.time = time;
    return r;
}

// Starts from an individual swim to get id, meet, team and course, then clears the athlete,
// because a relay belongs to its legs. Fewer than four legs are allowed. lowAge and highAge keep
// their defaults, so an age group has to come from the swimmers unless a test fills them in.
SwimResult relay(int meetIndex, std::vector<int> legs, double time, Gender gender = Gender::female)
{
    SwimResult r = swim(0, meetIndex, time);
    r.athleteID.reset();
    r.isRelay = true;
    r.relayLetter = QStringLiteral("A");
    r.distance = 200;
    r.gender = gender;
    for (int leg : legs)
        r.relayLegs.push_back(fixtureId(leg));
    return r;
}

// Ann is athletes[0] and Bea athletes[1], both twelve and both Lions; tests reach them by these
// positions, so new athletes go at the end. The Otters have no swimmer at first. The meets are two
// months apart, so a birthday can fall between them.
TeamDatabase database()
{
    TeamDatabase db;
    Team lions;
    lions.id = fixtureId(id::lions);
    lions.code = QStringLiteral("LION");
    Team otters;
    otters.id = fixtureId(id::otters);
    otters.code = QStringLiteral("OTTR");
    db.teams = {lions, otters};
    db.athletes = {athlete(id::ann, "Ann", "Ames", Gender::female), athlete(id::bea, "Bea", "Bell", Gender::female)};
    db.meets = {meet(0, QStringLiteral("Winter Open"), fixtureDay(2025, 1, 10)),
                meet(1, QStringLiteral("Spring Open"), fixtureDay(2025, 3, 10))};
    return db;
}

// The context holds a copy and the index is built from that copy, so the copy has to come first. A
// later change to the caller's database does not reach the context, which is why tests call
// contextFor again after changing one. Converted times start switched off, and a test that wants
// them says so.
ReportContext contextFor(const TeamDatabase& db)
{
    ReportContext c;
    c.db = db;
    c.index = DatabaseIndex(c.db);
    c.showConverted = false;
    return c;
}

// Each CSV section as "headers" then one line per row, cells joined by "|".
QStringList csvLines(const HTMLReport& report)
{
    QStringList lines;
    for (const ReportCSVSection& section : report.csvSections) {
        lines << section.headers.join(QLatin1Char('|'));
        for (const QStringList& row : section.rows)
            lines << row.join(QLatin1Char('|'));
    }
    return lines;
}

QString body(const HTMLReport& report)
{
    return report.parts.join(QLatin1Char('\n'));
}

// A one-row standard set: cuts per course and column.
TimeStandardSet standardSet(std::vector<CutTimes> faster, std::vector<QString> codes)
{
    // The outer list goes by course in the order yards, short-course metres, long-course metres,
    // and the inner list by designator. {{64.5, 70}, {}, {}} with codes A and B sets yards cuts of
    // 64.5 for A and 70 for B and nothing in metres. The row keeps the default gender, which the
    // Standards test sees printed under Women.
    TimeStandardSet set;
    set.id = fixtureId(id::set);
    set.name = QStringLiteral("Cuts");
    for (const QString& code : codes) {
        Designator d;
        d.code = code;
        set.designators.push_back(d);
    }
    StandardRow row;
    row.stroke = Stroke::free;
    row.distance = 100;
    row.lowAge = 11;
    row.highAge = 12;
    row.faster = std::move(faster);
    set.rows.push_back(row);
    return set;
}

} // namespace

// ---------------------------------------------------------------------------
// The shared search and cells

TEST(TopTimeSearch, CourseAndConversion)
{
    // Ann has 65.00 in yards and 55.00 in long-course metres. With no course chosen the report
    // course is yards, so the slower figure is the answer while conversion is off, and in
    // short-course metres, where she has not swum, there is no answer at all.
    TeamDatabase db = database();
    db.results = {swim(id::ann, 0, 65.00), swim(id::ann, 1, 55.00, Course::lcm)};
    ReportContext c = contextFor(db);
    const Athlete& ann = db.athletes[0];

    // Off: the report course alone, however fast the other course is.
    std::optional<BestTime> best = c.topTime(ann, Stroke::free, 100, c.topTimesOptions());
    ASSERT_TRUE(best);
    EXPECT_EQ(topTimeText(*best), QStringLiteral("1:05.00Y"));
    c.course = Course::scm;
    EXPECT_FALSE(c.topTime(ann, Stroke::free, 100, c.topTimesOptions()));

    // On: the long-course swim converted into yards is faster.
    c.course.reset();
    c.showConverted = true;
    best = c.topTime(ann, Stroke::free, 100, c.topTimesOptions());
    ASSERT_TRUE(best);
    // time now holds the converted yards figure and sourceTime the 55.00 that was swum; the text
    // shows the target course letter with a prime behind it.
    EXPECT_TRUE(best->converted);
    EXPECT_TRUE(topTimeText(*best).endsWith(QStringLiteral("Y'")));
    EXPECT_EQ(best->sourceTime, 55.00);
    {
        const DecimalComma comma;
        best->time = 62.34;
        EXPECT_EQ(topTimeText(*best), QStringLiteral("1:02,34Y'"));
    }
    best->time = 0;
    EXPECT_EQ(topTimeText(*best), QStringLiteral("NT"));
}

TEST(TopTimeSearch, YardsAndMetresTieGoesToTheYardsSwim)
{
    // The yards time is computed from the 60.00 with the database's own preferences, so after
    // conversion the two swims are equal. The metre swim is listed first and would win if the
    // search just kept the first of equal times.
    TeamDatabase db = database();
    const double lcm = 60.00;
    const double yards =
        convertSwimTime(lcm, Course::lcm, Course::scy, Stroke::free, 100, false, Gender::female, db.preferences).time;
    db.results = {swim(id::ann, 1, lcm, Course::lcm), swim(id::ann, 0, yards)};
    ReportContext c = contextFor(db);
    c.showConverted = true;
    std::optional<BestTime> best = c.topTime(db.athletes[0], Stroke::free, 100, c.topTimesOptions());
    ASSERT_TRUE(best);
    EXPECT_FALSE(best->converted);
    EXPECT_EQ(best->course, Course::scy);

    // In a long-course report the yards swim wins a tie too, converted.
    const double back =
        convertSwimTime(yards, Course::scy, Course::lcm, Stroke::free, 100, false, Gender::female, db.preferences).time;
    // The metre swim takes the freshly converted time rather than 60.00, because converting to
    // yards and back need not return the same number, and a tiny difference would decide the order
    // instead of the tie rule.
    db.results = {swim(id::ann, 1, back, Course::lcm), swim(id::ann, 0, yards)};
    c = contextFor(db);
    c.showConverted = true;
    c.course = Course::lcm;
    best = c.topTime(db.athletes[0], Stroke::free, 100, c.topTimesOptions());
    ASSERT_TRUE(best);
    EXPECT_EQ(best->course, Course::scy);
    EXPECT_TRUE(best->converted);
    EXPECT_TRUE(topTimeText(*best).endsWith(QStringLiteral("L'")));
}

TEST(TopTimeSearch, WhichSwimsCount)
{
    // The times are chosen so that the winner tells which kinds were let in: 59 for a later relay
    // leg, 60 for an exhibition swim, 61 for a relay lead-off and 62 for a plain swim. 59 is
    // expected in no case, as a later leg starts on a teammate's touch and not on the signal.
    TeamDatabase db = database();
    SwimResult exhibition = swim(id::ann, 0, 60);
    exhibition.isExhibition = true;
    SwimResult leadOff = swim(id::ann, 0, 61);
    leadOff.legType = LegType::leadOff;
    SwimResult laterLeg = swim(id::ann, 0, 59);
    laterLeg.legType = LegType::nonLeadOff;
    db.results = {exhibition, leadOff, laterLeg, swim(id::ann, 0, 62)};

    struct Case {
        bool exhibition;
        bool leadOffs;
        double expected;
    } cases[] = {{true, true, 60}, {false, true, 61}, {false, false, 62}, {true, false, 60}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.exhibition << k.leadOffs);
        // The lead-off switch lives in the database preferences and must be set before contextFor
        // copies them; the exhibition switch belongs to the context and is set after. With
        // exhibition off and lead-offs on, 60 drops out and 61 wins.
        db.preferences.useRelayLeadOffSplits = k.leadOffs;
        ReportContext c = contextFor(db);
        c.includeExhibition = k.exhibition;
        const std::optional<BestTime> best = c.topTime(db.athletes[0], Stroke::free, 100, c.topTimesOptions());
        ASSERT_TRUE(best);
        EXPECT_EQ(best->time, k.expected);
    }
}

TEST(TopTimeSearch, VanishedMeetStandardsAndSplits)
{
    TeamDatabase db = database();
    SwimResult gone = swim(id::ann, 7, 64.00); // meet 7 was never stored
    gone.splits = {30.10, 64.00};
    db.results = {gone};
    db.standards = {standardSet({{64.5, 70}, {}, {}}, {QStringLiteral("A"), QStringLiteral("B")})};
    // 12 stored; a birth date would make her 13 by now: the 11-12 row still
    // applies.
    db.athletes[0].birthDate = fixtureDay(2010, 1, 1);
    ReportContext c = contextFor(db);
    c.since = fixtureDay(2030, 1, 1); // a date window does not reach a swim without a meet
    const std::optional<BestTime> best = c.topTime(db.athletes[0], Stroke::free, 100, c.topTimesOptions());
    ASSERT_TRUE(best);
    EXPECT_EQ(best->meetName, QString());
    EXPECT_EQ(topTimeDateText(*best), QString());

    EXPECT_EQ(c.topTimeStandardCode(64.00, Gender::female, Stroke::free, 100, 12), QString());
    c.standardSetID = fixtureId(id::set);
    // 64.00 is inside both 64.5 and 70, and the tighter cut A is named. The same time at age 13
    // gets no code, as the one row stops at 12, and neither does an unset id or one whose set no
    // longer exists.
    EXPECT_EQ(c.topTimeStandardCode(64.00, Gender::female, Stroke::free, 100, db.athletes[0].age), QStringLiteral("A"));
    EXPECT_EQ(c.topTimeStandardCode(64.00, Gender::female, Stroke::free, 100, 13), QString());
    c.standardSetID = fixtureId(999); // deleted
    EXPECT_EQ(c.topTimeStandardCode(64.00, Gender::female, Stroke::free, 100, 12), QString());

    EXPECT_EQ(c.topTimeSplitsCell(*best), ReportCell());
    c.includeSplits = true;
    EXPECT_TRUE(c.topTimeSplitsCell(*best).text.contains(QStringLiteral("30.10")));
}

// ---------------------------------------------------------------------------
// Top times by name

TEST(TopTimesName, ColumnsAndRows)
{
    // Ann has a 50, a 100 with splits and a relay leg; the relay must not show up in her list. The
    // empty heading in the first header row is the leg column, which the hidden-column scope
    // further down removes.
    TeamDatabase db = database();
    SwimResult withSplits = swim(id::ann, 0, 64.00);
    withSplits.splits = {31.0, 64.0};
    db.results = {swim(id::ann, 0, 30.00, Course::scy, Stroke::free, 50), withSplits, relay(0, {id::ann}, 110)};
    db.standards = {standardSet({{70}, {}, {}}, {QStringLiteral("B")})};
    ReportContext c = contextFor(db);
    // Turning the column on is not enough: the first report has no Splits heading because
    // includeSplits is still off.
    c.columnState[QStringLiteral("Splits")] = true;

    HTMLReport report = topTimesNameReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Top Times by Name \u2014 Yards"));
    EXPECT_EQ(csvLines(report), (QStringList{QStringLiteral("Event|Time||Meet|Date"),
                                             QStringLiteral("50 Free|30.00Y||Winter Open|1/10/2025"),
                                             QStringLiteral("100 Free|1:04.00Y||Winter Open|1/10/2025")}));
    EXPECT_TRUE(body(report).contains(QStringLiteral("<h3>Ames, Ann  (F 12)</h3>")));
    EXPECT_FALSE(body(report).contains(QStringLiteral("Relay")));

    c.standardSetID = fixtureId(id::set);
    c.includeSplits = true;
    std::optional<HTMLReport> built;
    {
        // Columns are hidden for reports built while the scope lives, so the report goes into an
        // optional that outlasts the block. Std and Splits appear now because a set is chosen and
        // includeSplits is on.
        const ActiveHiddenColumnsScope hidden({QStringLiteral("Leg")});
        built.emplace(topTimesNameReport(c));
    }
    const QStringList lines = csvLines(*built);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Event|Time|Std|Meet|Date|Splits"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("100 Free|1:04.00Y|B|Winter Open|1/10/2025|")));
    EXPECT_TRUE(body(*built).contains(QStringLiteral("<span class=\"tag\">B</span>")));

    // A chosen set that no longer exists keeps its column but leaves it blank. With the leg column
    // back as well, the line has seven cells: event, time, two empty ones, meet, date and empty
    // splits.
    c.standardSetID = fixtureId(999);
    EXPECT_EQ(csvLines(topTimesNameReport(c))[1], QStringLiteral("50 Free|30.00Y|||Winter Open|1/10/2025|"));
}

// ---------------------------------------------------------------------------
// Top times by event

TEST(TopTimesEvent, SectionsRankingAndRelays)
{
    // Dan is stored as mixed and is left out as long as no gender is chosen. Bea's swim is stored
    // before Ann's at the same 60, yet Ann is listed first, and equal times still take the places
    // 1 and 2. The relay of team 77, which does not exist, stays in the list with nothing before
    // its letter.
    TeamDatabase db = database();
    db.athletes.append(athlete(id::cy, "Cy", "Cole", Gender::male));
    db.athletes.append(athlete(id::dan, "Dan", "Dunn", Gender::mixed));
    SwimResult unknownTeam = relay(0, {id::ann}, 111);
    unknownTeam.teamID = fixtureId(77);
    SwimResult maleRelay = relay(0, {id::cy}, 100, Gender::male);
    db.results = {swim(id::bea, 0, 60), swim(id::ann, 0, 60), swim(id::cy, 0, 55), swim(id::dan, 0, 50),
                  relay(0, {id::ann, id::bea}, 110), unknownTeam, maleRelay};
    ReportContext c = contextFor(db);
    c.strokeFilter = {Stroke::free};
    c.distanceFilter = {100, 200};

    HTMLReport report = topTimesEventReport(c);
    const QString text = body(report);
    EXPECT_LT(text.indexOf(QStringLiteral("<h2>Women</h2>")), text.indexOf(QStringLiteral("<h2>Men</h2>")));
    EXPECT_FALSE(text.contains(QStringLiteral("Mixed")));
    EXPECT_FALSE(text.contains(QStringLiteral("Dunn")));
    const QStringList lines = csvLines(report);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("#|Athlete|Age|Team|Time|Std|Meet|Date|Splits"),
                                            QStringLiteral("1|Ames, Ann||LION|1:00.00Y||Winter Open|1/10/2025|"),
                                            QStringLiteral("2|Bell, Bea||LION|1:00.00Y||Winter Open|1/10/2025|")}))
        << "without a birth date or a file's age the age at the swim is not known";
    // A relay with fewer than four stored legs is filled up to four: this one names Ann and marks
    // the other three by number.
    EXPECT_TRUE(lines.contains(QStringLiteral("2| 'A'|1:51.00|Ames, Ann, Leg 2 \u2014 not named, Leg 3 \u2014 not "
                                              "named, Leg 4 \u2014 not named|Winter Open|1/10/2025")));

    // Only men chosen, all filtered out: no section even with men's relays.
    c.gender = Gender::male;
    c.group = QStringLiteral("none");
    EXPECT_TRUE(topTimesEventReport(c).parts.isEmpty());

    c.gender = Gender::mixed;
    c.group.clear();
    EXPECT_TRUE(body(topTimesEventReport(c)).contains(QStringLiteral("Dunn")));

    // No entries kept: the headings still stand over empty tables.
    c.gender.reset();
    // Zero means no entries, not no limit.
    c.topN = 0;
    const HTMLReport report2 = topTimesEventReport(c);
    EXPECT_TRUE(body(report2).contains(QStringLiteral("<h3>100 Freestyle</h3>")));
    for (const ReportCSVSection& section : report2.csvSections)
        EXPECT_TRUE(section.rows.empty());
}

TEST(TopTimesEvent, AnAgeWindowRanksSwimsByTheAgeTheyWereSwumAt)
{
    // Both girls are 12 now. At the Winter Open of 10 January 2025 Ann was
    // 10 by her birth date and Bea 11 by the file.
    TeamDatabase db = database();
    db.athletes[0].birthDate = QDateTime(QDate(2014, 6, 1), QTime(0, 0));
    SwimResult bea = swim(id::bea, 0, 59);
    bea.ageAtMeet = 11;
    db.results = {swim(id::ann, 0, 60), bea};
    ReportContext c = contextFor(db);
    c.strokeFilter = {Stroke::free};
    c.distanceFilter = {100};
    c.relayFilter = ReportRelayMode::individual;
    const struct {
        const char* name;
        qint64 low, high;
        QStringList rows;
    } cases[] = {
        {"every age", 0, 109,
         {"1|Bell, Bea|11|LION|59.00Y||Winter Open|1/10/2025|", "2|Ames, Ann|10|LION|1:00.00Y||Winter Open|1/10/2025|"}},
        {"9-10", 9, 10, {"1|Ames, Ann|10|LION|1:00.00Y||Winter Open|1/10/2025|"}},
        {"11-12", 11, 12, {"1|Bell, Bea|11|LION|59.00Y||Winter Open|1/10/2025|"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        c.lowAge = cs.low;
        c.highAge = cs.high;
        const QStringList lines = csvLines(topTimesEventReport(c));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.mid(1), cs.rows);
        // The lists by name and the grid take the same swims.
        const QString byName = body(topTimesNameReport(c));
        // Ann was 10, so she belongs wherever the window starts below 11; Bea was 11, so she
        // belongs wherever it ends above 10. The grid has one line for each ranked swimmer plus
        // its header.
        EXPECT_EQ(byName.contains(QStringLiteral("Ames")), cs.low < 11);
        EXPECT_EQ(byName.contains(QStringLiteral("Bell")), cs.high > 10);
        EXPECT_EQ(csvLines(topTimesSheetReport(c)).size(), cs.rows.size() + 1);
    }
}

// An age window lists a relay under the age group it swam in (its own, or
// the ages its swimmers swam at when it has none), never every relay.
TEST(TopTimesEvent, AnAgeWindowListsTheRelaysOfThatAgeGroup)
{
    // Ann was 10 at the Winter Open and is 12 now; Bea has neither a birth
    // date nor a file's age.
    TeamDatabase db = database();
    db.athletes[0].birthDate = QDateTime(QDate(2014, 6, 1), QTime(0, 0));
    const auto banded = [](char letter, qint64 low, qint64 high, double time) {
        SwimResult r = relay(0, {}, time);
        r.relayLetter = QString(QLatin1Char(letter));
        r.lowAge = low;
        r.highAge = high;
        return r;
    };
    SwimResult annAlone = relay(0, {id::ann}, 115);
    annAlone.relayLetter = QStringLiteral("C");
    SwimResult withBea = relay(0, {id::ann, id::bea}, 116);
    withBea.relayLetter = QStringLiteral("D");
    db.results = {banded('A', 9, 10, 110), banded('B', 11, 12, 105), annAlone, withBea, banded('E', 0, 109, 100)};
    ReportContext c = contextFor(db);
    c.strokeFilter = {Stroke::free};
    c.distanceFilter = {200};
    c.relayFilter = ReportRelayMode::relay;
    // Relays run by time, from E at 100 to D at 116. In 9-10, A fits by its own group and C
    // because Ann was 10; D is out since Bea's age is unknown, and E since its 0-109 group is
    // wider than the window. In 11-12 just B is left, because Ann's twelve of today does not
    // count.
    const struct {
        const char* name;
        qint64 low, high;
        QStringList relays;
    } cases[] = {
        {"every age", 0, 109, {"LION 'E'", "LION 'B'", "LION 'A'", "LION 'C'", "LION 'D'"}},
        {"9-10", 9, 10, {"LION 'A'", "LION 'C'"}},
        {"11-12, Ann's age today", 11, 12, {"LION 'B'"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        c.lowAge = cs.low;
        c.highAge = cs.high;
        QStringList relays;
        for (const QString& line : csvLines(topTimesEventReport(c)))
            if (!line.startsWith(QLatin1Char('#')))
                relays << line.section(QLatin1Char('|'), 1, 1);
        EXPECT_EQ(relays, cs.relays);
    }
}

TEST(TopTimesEvent, RelaySwimsOfVanishedMeetsCountOnlyWithoutDates)
{
    // Meet 109 does not exist, but the relay has a date of its own. The row leaves the meet empty
    // and prints that date.
    TeamDatabase db = database();
    SwimResult gone = relay(9, {id::ann}, 110);
    gone.swimDate = fixtureDay(2025, 2, 2);
    db.results = {swim(id::ann, 0, 60), gone};
    ReportContext c = contextFor(db);
    std::vector<ReportCell> row = topTimesRelayRow(0, gone, c);
    EXPECT_EQ(row[4].text, QString());
    EXPECT_EQ(row[5].text, QStringLiteral("2/2/2025"));
    EXPECT_TRUE(body(topTimesEventReport(c)).contains(QStringLiteral("200 Freestyle Relay")));
    // The relay's own date lies before 2030, yet it drops out once a window is set. An individual
    // swim without its meet is kept, as the search test above shows with since.
    c.until = fixtureDay(2030, 1, 1);
    EXPECT_FALSE(body(topTimesEventReport(c)).contains(QStringLiteral("200 Freestyle Relay")));
}

// ---------------------------------------------------------------------------
// The two spreadsheets

TEST(TopTimesSheet, GridCells)
{
    TeamDatabase db = database();
    // A single long-course swim against a yards grid: with conversion off its cell is empty, and
    // both swimmers still get a row.
    db.results = {swim(id::ann, 1, 60, Course::lcm)};
    ReportContext c = contextFor(db);
    c.strokeFilter = {Stroke::free};
    c.distanceFilter = {100};
    c.relayFilter = ReportRelayMode::individual;
    HTMLReport report = topTimesSheetReport(c);
    EXPECT_TRUE(report.landscape);
    EXPECT_EQ(csvLines(report), (QStringList{QStringLiteral("Athlete|Age|Team|Group|100 Free"),
                                             QStringLiteral("Ames, Ann|12|LION||"), QStringLiteral("Bell, Bea|12|LION||")}));
    c.showConverted = true;
    const DecimalComma comma;
    // Cells 0 to 3 are athlete, age, team and group, so the rest of the line is the time. The grid
    // keeps the prime for a converted time but drops the course letter.
    const QString cell = csvLines(topTimesSheetReport(c))[1].section(QLatin1Char('|'), 4);
    EXPECT_TRUE(cell.endsWith(QLatin1Char('\''))) << cell.toStdString();
    EXPECT_FALSE(cell.contains(QLatin1Char('Y')));
}

// A row shows the ages its times were swum at; only a row without a time
// shows the athlete's age today.
TEST(TopTimesSheet, TheAgeColumnShowsTheAgesTheTimesWereSwumAt)
{
    // Ann turned 11 on 1 February 2025, between the two meets, and is 12
    // now; Bea's file gave 11 at the Winter Open; Dan's swim tells no age.
    TeamDatabase db = database();
    db.athletes[0].birthDate = QDateTime(QDate(2014, 2, 1), QTime(0, 0));
    db.athletes.append(athlete(id::cy, "Cy", "Cole", Gender::female, 9));
    db.athletes.append(athlete(id::dan, "Dan", "Dunn", Gender::female, 12));
    SwimResult bea = swim(id::bea, 0, 59);
    bea.ageAtMeet = 11;
    db.results = {swim(id::ann, 0, 60), swim(id::ann, 1, 28, Course::scy, Stroke::free, 50), bea,
                  swim(id::dan, 1, 65)};
    ReportContext c = contextFor(db);
    c.strokeFilter = {Stroke::free};
    c.distanceFilter = {50, 100};
    c.relayFilter = ReportRelayMode::individual;
    // Ann swam the 100 at 10 and the 50 at 11, so her full row reads 10-11 and each window keeps
    // one of the two. Cy has no time and shows the stored 9, but the 9-10 window still drops the
    // row, as there is no swim to fit it. Dan has a time of unknown age, so the cell is blank
    // instead of 12 and no narrower window takes it.
    const struct {
        const char* name;
        qint64 low, high;
        QStringList athleteAges;
    } cases[] = {
        {"every age", 0, 109, {"Ames, Ann|10-11", "Bell, Bea|11", "Cole, Cy|9", "Dunn, Dan|"}},
        {"9-10", 9, 10, {"Ames, Ann|10"}},
        {"11-12", 11, 12, {"Ames, Ann|11", "Bell, Bea|11"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        c.lowAge = cs.low;
        c.highAge = cs.high;
        QStringList athleteAges;
        for (const QString& line : csvLines(topTimesSheetReport(c)).mid(1))
            athleteAges << line.section(QLatin1Char('|'), 0, 1);
        EXPECT_EQ(athleteAges, cs.athleteAges);
    }
}

TEST(SeasonSheet, MeetsRowsAndBest)
{
    TeamDatabase db = database();
    // Columns go by start date. The two meets of 3 March come out as stored, not by name, and the
    // Dual keeps its column although its one swim was disqualified. Names are cut to 14 characters
    // above the date, so Spring Invitational Championship becomes Spring Invitat.
    db.meets = {meet(0, QStringLiteral("Spring Invitational Championship"), fixtureDay(2024, 3, 3)),
                meet(1, QStringLiteral("Dual"), fixtureDay(2024, 4, 1)),
                meet(2, QStringLiteral("Late"), fixtureDay(2024, 5, 1)),
                meet(3, QStringLiteral("Same day"), fixtureDay(2024, 3, 3))};
    db.athletes.append(athlete(id::cy, "Cy", "Cole", Gender::female));
    SwimResult dq = swim(id::cy, 1, 50);
    dq.status = ResultStatus::dq;
    SwimResult prelim = swim(id::ann, 0, 66.00);
    prelim.round = Round::prelim;
    db.results = {prelim, swim(id::ann, 0, 65.10), swim(id::ann, 2, 64.90), swim(id::bea, 3, 70), dq};
    // No event filter is set, so the sheet falls back on the 100 freestyle, as its title shows.
    ReportContext c = contextFor(db);
    HTMLReport report = seasonSheetReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Seasonal Spreadsheet \u2014 100 Freestyle (Yards)"));
    EXPECT_TRUE(report.landscape);
    const QStringList lines = csvLines(report);
    ASSERT_EQ(report.csvSections.size(), 1u);
    EXPECT_EQ(report.csvSections[0].headers,
              (QStringList{QStringLiteral("Athlete"), QStringLiteral("Spring Invitat\n3/3/2024"),
                           QStringLiteral("Same day\n3/3/2024"), QStringLiteral("Dual\n4/1/2024"),
                           QStringLiteral("Late\n5/1/2024"), QStringLiteral("Best")}));
    // With two swims at one meet the faster fills the cell: 65.10 in place of the 66.00 prelim.
    // Best is the lowest of the row, here 64.90 from the last meet. Cy, with nothing but a
    // disqualification, gets no row.
    EXPECT_EQ(report.csvSections[0].rows,
              (std::vector<QStringList>{{QStringLiteral("Ames, Ann"), QStringLiteral("1:05.10"), QString(), QString(),
                                         QStringLiteral("1:04.90"), QStringLiteral("1:04.90")},
                                        {QStringLiteral("Bell, Bea"), QString(), QStringLiteral("1:10.00"), QString(),
                                         QString(), QStringLiteral("1:10.00")}}));
    const DecimalComma comma;
    EXPECT_TRUE(body(seasonSheetReport(c)).contains(QStringLiteral(">1:04,90<")));
}

// ---------------------------------------------------------------------------
// Improvement

TEST(Improvement, ChangesAgainstEarlierMeets)
{
    TeamDatabase db = database();
    db.athletes.append(athlete(id::cy, "Cy", "Cole", Gender::female));
    db.athletes.append(athlete(id::dan, "Dan", "Dunn", Gender::female));
    db.athletes.append(athlete(id::eli, "Eli", "Eno", Gender::female));
    db.meets.append(meet(2, QStringLiteral("Same start"), fixtureDay(2025, 3, 10)));
    db.results = {
        swim(id::ann, 0, 65.00), swim(id::ann, 1, 64.48),              // dropped 0.52
        swim(id::bea, 0, 64.00), swim(id::bea, 1, 64.48),              // slower
        swim(id::cy, 0, 64.48), swim(id::cy, 1, 64.48),                // equal
        swim(id::dan, 2, 60.00), swim(id::dan, 1, 64.48),              // same start: not previous
        swim(id::eli, 0, 50.00, Course::lcm), swim(id::eli, 1, 64.48), // other course: not previous
    };
    ReportContext c = contextFor(db);
    c.meetID = fixtureId(id::firstMeet + 1);
    const HTMLReport report = improvementReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Improvement \u2014 Spring Open"));
    EXPECT_EQ(report.subtitle, QStringLiteral("3/10/2025"));
    const std::vector<QStringList>& rows = report.csvSections.at(0).rows;
    ASSERT_EQ(rows.size(), 5u);
    // Change is the new time minus the earlier one, so a drop is negative: 64.48 - 65.00 = -0.52.
    // An equal time prints -0.00 and is not a best. Dan's 60.00 at a meet starting the same day
    // does not serve as the previous time, but it does keep 64.48 from being a best. Eli's 50.00
    // does neither, as it was swum in another course.
    const struct {
        const char* name;
        const char* previous;
        const char* change;
        const char* best;
    } expected[] = {{"Ames, Ann", "1:05.00", "-0.52", "BEST"},
                    {"Bell, Bea", "1:04.00", "+0.48", ""},
                    {"Cole, Cy", "1:04.48", "-0.00", ""},
                    {"Dunn, Dan", "\u2014", "first swim", ""},
                    {"Eno, Eli", "\u2014", "first swim", "BEST"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i][0], QString::fromUtf8(expected[i].name));
        EXPECT_EQ(rows[i][5], QStringLiteral("1:04.48Y"));
        EXPECT_EQ(rows[i][6], QString::fromUtf8(expected[i].previous));
        EXPECT_EQ(rows[i][7], QString::fromUtf8(expected[i].change));
        EXPECT_EQ(rows[i][8], QString::fromUtf8(expected[i].best));
    }
    // Drops alone are added up: Ann's 0.52 counts and Bea's gain of 0.48 is not taken off, which
    // would leave 0.04. The two bests are Ann's and Eli's.
    EXPECT_TRUE(report.parts.last().contains(QStringLiteral("2 lifetime bests \u00B7 total time dropped 0.52s")));

    {
        const DecimalComma comma;
        EXPECT_TRUE(body(improvementReport(c)).contains(QStringLiteral(">+0,48<")));
    }
    // Dan's swim at this meet is for the Lions, so the Otters' report has no rows, and its summary
    // line still stands with zeros.
    c.meetID = fixtureId(id::firstMeet + 2);
    c.teamID = fixtureId(id::otters);
    const HTMLReport none = improvementReport(c);
    EXPECT_TRUE(none.csvSections.at(0).rows.empty());
    EXPECT_TRUE(none.parts.last().contains(QStringLiteral("0 lifetime bests \u00B7 total time dropped 0.00s")));
}

// ---------------------------------------------------------------------------
// High point

TEST(HighPoint, RelayShares)
{
    // A leg is worth a quarter of the relay's points however many legs are stored, so both relays
    // give 10 a leg, the two-leg one as well. Ann and Bea have two legs each and reach 20; Cy and
    // Dan have one leg and 15 points of their own, which makes 25.
    TeamDatabase db = database();
    db.athletes.append(athlete(id::cy, "Cy", "Cole", Gender::female));
    db.athletes.append(athlete(id::dan, "Dan", "Dunn", Gender::female));
    db.meets.append(meet(2, QStringLiteral("Day before"), fixtureDay(2025, 3, 9)));
    SwimResult four = relay(1, {id::ann, id::bea, id::cy, id::dan}, 100);
    four.points = 40;
    SwimResult two = relay(1, {id::ann, id::bea}, 101);
    two.points = 40;
    // These 100 points fall one day before since and must not count; with them Dan would lead.
    SwimResult early = swim(id::dan, 2, 60);
    early.points = 100;
    SwimResult cyOwn = swim(id::cy, 1, 60);
    cyOwn.points = 15;
    SwimResult danOwn = swim(id::dan, 1, 60);
    danOwn.points = 15;
    db.results = {four, two, early, cyOwn, danOwn};
    ReportContext c = contextFor(db);
    c.since = fixtureDay(2025, 3, 10);
    HTMLReport report = highPointReport(c);
    EXPECT_EQ(csvLines(report),
              (QStringList{QStringLiteral("#|Athlete|Age|Team|Points|Ind swims|Relay legs"),
                           QStringLiteral("1|Cole, Cy|12|LION|25.0|1|1"), QStringLiteral("2|Dunn, Dan|12|LION|25.0|1|1"),
                           QStringLiteral("3|Ames, Ann|12|LION|20.0|0|2"), QStringLiteral("4|Bell, Bea|12|LION|20.0|0|2")}));
    EXPECT_EQ(report.parts.last(), QStringLiteral("<p class=\"note\">Relay points are split evenly across the four legs.</p>"));

    // Hiding this column also takes the relay points out of the totals. Ann falls to 0.0 but stays
    // listed with her two legs.
    c.columnState[QStringLiteral("Relay points")] = false;
    const HTMLReport report2 = highPointReport(c);
    EXPECT_EQ(csvLines(report2)[3], QStringLiteral("3|Ames, Ann|12|LION|0.0|0|2"));
    EXPECT_TRUE(report2.parts.last().contains(QStringLiteral("Individual points only (relay points left out).")));

    // Every listed leg gets a quarter, a fifth swimmer and a repeated leg too.
    SwimResult crowded = relay(1, {id::ann, id::ann, id::bea, id::cy, id::dan}, 100);
    crowded.points = 40;
    db.results = {crowded};
    const HTMLReport report3 = highPointReport(contextFor(db));
    EXPECT_EQ(csvLines(report3).mid(1), (QStringList{QStringLiteral("1|Ames, Ann|12|LION|20.0|0|2"),
                                                    QStringLiteral("2|Bell, Bea|12|LION|10.0|0|1"),
                                                    QStringLiteral("3|Cole, Cy|12|LION|10.0|0|1"),
                                                    QStringLiteral("4|Dunn, Dan|12|LION|10.0|0|1")}));
}

// ---------------------------------------------------------------------------
// Power points

TEST(PowerPoints, WorldAquaticsLines)
{
    TeamDatabase db = database();
    db.athletes = {athlete(id::ann, "Ann", "Ames", Gender::female), athlete(id::cy, "Cy", "Cole", Gender::male),
                   athlete(id::dan, "Dan", "Dunn", Gender::mixed)};
    // Five swims give two lines. The 25 free and the 100 IM get no long-course points here, and
    // Dan, stored as mixed, is not scored in this table. Cy's 585 rests on the men's base although
    // swim marks each result as female. Lines go by points, so Ann's 831 leads though Cy's swim is
    // stored first.
    db.results = {swim(id::cy, 1, 25.00, Course::lcm, Stroke::free, 50), swim(id::ann, 1, 55.00, Course::lcm),
                  swim(id::ann, 1, 12.00, Course::lcm, Stroke::free, 25),
                  swim(id::ann, 1, 60.00, Course::lcm, Stroke::im, 100), swim(id::dan, 1, 50.00, Course::lcm)};
    ReportContext c = contextFor(db);
    c.course = Course::lcm;
    c.pointsTable = PowerPointsTable::fina;
    HTMLReport report = powerPointsReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Points System \u2014 FINA / World Aquatics Points"));
    EXPECT_TRUE(report.subtitle.startsWith(QStringLiteral("LC Meters \u00B7 ")));
    // Without a birth date or a file's age the age at the swim is not known.
    EXPECT_EQ(csvLines(report),
              (QStringList{QStringLiteral("#|Athlete|Age|Team|Event|Time|Points|Meet|Date"),
                           QStringLiteral("1|Ames, Ann||LION|100 Free|55.00L|831|Spring Open|3/10/2025"),
                           QStringLiteral("2|Cole, Cy||LION|50 Free|25.00L|585|Spring Open|3/10/2025")}));
}

// Points are a best-times list: an age window takes the swims swum at those
// ages, each line shows the age its swim was swum at, and the Ambrel age
// factor is that age's.
TEST(PowerPoints, EachSwimCountsAtTheAgeItWasSwumAt)
{
    // Ann was 10 at the Winter Open and is 12 now; Bea's file gave 11 at the
    // Spring Open; Cy's age at his swim is not known.
    TeamDatabase db = database();
    db.athletes = {athlete(id::ann, "Ann", "Ames", Gender::female), athlete(id::bea, "Bea", "Bell", Gender::female),
                   athlete(id::cy, "Cy", "Cole", Gender::female)};
    db.athletes[0].birthDate = QDateTime(QDate(2014, 6, 1), QTime(0, 0));
    SwimResult bea = swim(id::bea, 1, 70.00);
    bea.ageAtMeet = 11;
    db.results = {swim(id::ann, 0, 70.00), bea, swim(id::cy, 1, 70.00)};
    ReportContext c = contextFor(db);
    c.strokeFilter = {Stroke::free};
    c.distanceFilter = {100};
    c.pointsTable = PowerPointsTable::ambrel;
    // The expected figures come from ambrelPoints itself, so what is tested is which age goes in
    // and not the table behind it. The cast cuts the decimals off.
    const auto points = [](qint64 age) {
        return QString::number(qint64(ambrelPoints(70.00, Course::scy, Gender::female, Stroke::free, 100, false, age)));
    };
    // If ages 10 and 12 scored alike, the cases could not tell which age was used.
    ASSERT_NE(points(10), points(12));
    const struct {
        const char* name;
        qint64 low, high;
        QStringList lines; // athlete, age, points
    } cases[] = {
        // Ann's 10 & under factor ranks her first; Cy is scored on today's
        // age, with none shown.
        {"every age", 0, 109,
         {"Ames, Ann|10|" + points(10), "Bell, Bea|11|" + points(11), "Cole, Cy||" + points(12)}},
        {"9-10", 9, 10, {"Ames, Ann|10|" + points(10)}},
        {"11-12, Ann's age today", 11, 12, {"Bell, Bea|11|" + points(11)}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        c.lowAge = cs.low;
        c.highAge = cs.high;
        QStringList lines;
        for (const QString& line : csvLines(powerPointsReport(c)).mid(1))
            lines << line.section(QLatin1Char('|'), 1, 2) + QLatin1Char('|') + line.section(QLatin1Char('|'), 6, 6);
        EXPECT_EQ(lines, cs.lines);
    }
}

TEST(PowerPoints, YardsSwimsScoredOnMetreBases)
{
    TeamDatabase db = database();
    db.athletes = {athlete(id::ann, "Ann", "Ames", Gender::female)};
    // Yards events are scored against the metre event they stand for: 1650 against 1500 and 500
    // against 400, while 200 stays 200. The time is converted at the yards distance first, and the
    // base is looked up at the metre distance.
    const struct {
        Stroke stroke;
        qint64 yards;
        qint64 metres;
        double time;
    } events[] = {{Stroke::free, 1650, 1500, 1000.0}, {Stroke::free, 500, 400, 290.0},
                  {Stroke::back, 200, 200, 125.0}};
    for (const auto& e : events)
        db.results.append(swim(id::ann, 0, e.time, Course::scy, e.stroke, e.yards));
    ReportContext c = contextFor(db);
    c.pointsTable = PowerPointsTable::fina;
    c.strokeFilter = {Stroke::free, Stroke::back};
    c.distanceFilter = {200, 500, 1650};
    const HTMLReport report = powerPointsReport(c);
    QStringList points;
    for (const QStringList& row : report.csvSections.at(0).rows)
        points << row[4] + QLatin1Char('=') + row[6];
    QStringList expected;
    for (const auto& e : events) {
        const double t = convertSwimTime(e.time, Course::scy, Course::scm, e.stroke, e.yards, false, Gender::female,
                                         db.preferences)
                             .time;
        const double base = *worldAquaticsBaseTime(e.stroke, e.metres, false, Course::scm, Gender::female);
        // Points are 1000 times the cube of base over time, rounded: a swim at the base time gives
        // 1000, and one ten percent slower gives 751.
        expected << EventKey{e.stroke, e.yards, false}.shortName() + QLatin1Char('=')
                + QString::number(qint64(std::round(1000 * std::pow(base / t, 3))));
    }
    // The report lists by points and the expected lines follow the events array, so both lists are
    // sorted before they are compared.
    points.sort();
    expected.sort();
    EXPECT_EQ(points, expected);
}

TEST(PowerPoints, NiscaTable)
{
    QTemporaryDir folder;
    // The table is a single shared object, so the test gives it a temporary folder before touching
    // it and empties it first. The end of the test empties it again and then resets the folder, or
    // later tests would see these cuts.
    NISCATable::setImportedTableFolder(folder.path());
    NISCATable& table = NISCATable::shared();
    table.install({}, false);

    TeamDatabase db = database();
    db.athletes = {athlete(id::ann, "Ann", "Ames", Gender::female), athlete(id::dan, "Dan", "Dunn", Gender::mixed)};
    db.results = {swim(id::ann, 0, 60.00, Course::scm), swim(id::dan, 0, 50.00, Course::scm)};
    ReportContext c = contextFor(db);
    c.course = Course::scm;
    c.pointsTable = PowerPointsTable::nisca;
    HTMLReport report = powerPointsReport(c);
    EXPECT_TRUE(report.csvSections.at(0).rows.empty());
    EXPECT_EQ(report.parts.last(),
              QStringLiteral("<p class=\"\">No NISCA table is loaded; import one under Preferences.</p>"));

    // Cuts in yards: the metre swims reach them only once converted.
    const double annYards =
        convertSwimTime(60.00, Course::scm, Course::scy, Stroke::free, 100, false, Gender::female, db.preferences).time;
    const double danYards =
        convertSwimTime(50.00, Course::scm, Course::scy, Stroke::free, 100, false, Gender::male, db.preferences).time;
    const EventKey free100{Stroke::free, 100, false};
    // The cuts for 700 and 650 lie a thousandth above the converted times, so each swim just
    // reaches its cut and rounding cannot spoil the match; the 800 cut is half a second too fast
    // for Ann. Her unconverted 60.00 is slower than both women's cuts and would earn nothing. Dan,
    // stored as mixed, is scored on the men's cut.
    table.install({{Gender::female, free100, 700, annYards + 0.001}, {Gender::female, free100, 800, annYards - 0.5},
                   {Gender::male, free100, 650, danYards + 0.001}},
                  false);
    const HTMLReport report2 = powerPointsReport(c);
    const std::vector<QStringList>& rows = report2.csvSections.at(0).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1] + QLatin1Char('=') + rows[0][6], QStringLiteral("Ames, Ann=700"));
    EXPECT_EQ(rows[1][1] + QLatin1Char('=') + rows[1][6], QStringLiteral("Dunn, Dan=650"));
    EXPECT_FALSE(body(report2).contains(QStringLiteral("No NISCA table")));

    table.install({}, false);
    NISCATable::setImportedTableFolder(QString());
}

// ---------------------------------------------------------------------------
// Predict results

TEST(Predict, PlacesPointsAndScores)
{
    TeamDatabase db = database();
    // The type of the first team picks the points scale. With the Lions first, a college team, the
    // places score 9, 4, 3, 2 and 1 and sixth gets nothing; with the Otters first, the winner gets
    // 6.
    db.teams[0].teamType = TeamType::college;
    db.athletes = {athlete(id::ann, "Ann", "Ames", Gender::female), athlete(id::bea, "Bea", "Bell", Gender::female),
                   athlete(id::cy, "Cy", "Cole", Gender::female, 12, id::otters),
                   athlete(id::dan, "Dan", "Dunn", Gender::female, 12, id::otters),
                   athlete(id::eli, "Eli", "Eno", Gender::female), athlete(30, "Fay", "Fox", Gender::female, 12, id::otters)};
    // Times are stored in finishing order: Lions first and second, Otters third to fifth, Eli of
    // the Lions sixth. That makes 9 + 4 = 13 for LION and 3 + 2 + 1 = 6 for OTTR.
    db.results = {swim(id::ann, 0, 60), swim(id::bea, 0, 61), swim(id::cy, 0, 62), swim(id::dan, 0, 63),
                  swim(30, 0, 64), swim(id::eli, 0, 64.5)};
    Meet dual = meet(5, QStringLiteral("Dual"), fixtureDay(2025, 6, 1));
    MeetEvent event;
    event.number = 3;
    event.gender = Gender::female;
    dual.events = {event};
    db.meets.append(dual);
    ReportContext c = contextFor(db);
    c.meetID = dual.id;
    c.teamID = fixtureId(id::lions);
    // The Lions appear among their own opponents as well and must still be counted once.
    c.opponentTeamIDs = {fixtureId(id::lions), fixtureId(id::otters)};
    c.perTeam = 3;
    HTMLReport report = predictReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Predict Results \u2014 Dual"));
    EXPECT_EQ(report.subtitle, QStringLiteral("LION vs OTTR"));
    QStringList points;
    for (const QStringList& row : report.csvSections.at(0).rows)
        points << row[4];
    EXPECT_EQ(points, (QStringList{"9", "4", "3", "2", "1", ""}));
    EXPECT_TRUE(body(report).contains(QStringLiteral("Running score: LION 13 \u00B7 OTTR 6")));
    EXPECT_EQ(report.csvSections.back().rows,
              (std::vector<QStringList>{{QStringLiteral("LION"), QStringLiteral("13")},
                                        {QStringLiteral("OTTR"), QStringLiteral("6")}}));

    // Otters first: age-group places; no team at all: every team in order.
    c.teamID = fixtureId(id::otters);
    c.opponentTeamIDs = {fixtureId(id::lions)};
    const HTMLReport report2 = predictReport(c);
    EXPECT_EQ(report2.subtitle, QStringLiteral("OTTR vs LION"));
    EXPECT_EQ(report2.csvSections.at(0).rows[0][4], QStringLiteral("6"));
    c.teamID.reset();
    c.opponentTeamIDs.clear();
    EXPECT_EQ(predictReport(c).subtitle, QStringLiteral("LION vs OTTR"));

    // Two teams under one code share one total; each keeps its own scorers.
    db.teams[1].code = QStringLiteral("LION");
    // The context has to be rebuilt to see the new code. The five scoring places add up on one
    // line, 13 + 6 = 19. If the limit of three swimmers were taken per code, three of the six
    // would be left out.
    c = contextFor(db);
    c.meetID = dual.id;
    c.perTeam = 3;
    const HTMLReport shared = predictReport(c);
    EXPECT_EQ(shared.subtitle, QStringLiteral("LION vs LION"));
    EXPECT_EQ(shared.csvSections.back().rows,
              (std::vector<QStringList>{{QStringLiteral("LION"), QStringLiteral("19")}}));
    db.teams[1].code = QStringLiteral("OTTR");

    // Nobody swims: the line names no team, and no points leave "Pts" empty.
    db.results.clear();
    c = contextFor(db);
    c.meetID = dual.id;
    const HTMLReport report3 = predictReport(c);
    EXPECT_TRUE(report3.parts.contains(QStringLiteral("<p class=\"muted\">Running score: </p>")));
    EXPECT_TRUE(report3.csvSections.back().rows.empty());
}

// ---------------------------------------------------------------------------
// Goals

TEST(Goals, GapsAndCourses)
{
    TeamDatabase db = database();
    const auto goal = [](Course course, double time) {
        GoalTime g;
        g.course = course;
        g.time = time;
        return g;
    };
    // One goal for each outcome. 64.00 equals the best and counts as achieved; 62.766 prints as
    // 1:02.77 and leaves 64.00 - 62.766 = 1.234, shown as 1.23; a zero goal has an empty goal cell
    // and the whole 64.00 as its gap; the long-course goal has no swim to set against it.
    db.athletes[0].goals = {goal(Course::scy, 64.00), goal(Course::scy, 62.766), goal(Course::scy, 0),
                            goal(Course::lcm, 70.00)};
    // The 50.00 is faster than the yards best but in no goal's course, so it must not become a
    // current best.
    db.results = {swim(id::ann, 0, 64.00), swim(id::ann, 0, 50.00, Course::scm)};
    ReportContext c = contextFor(db);
    HTMLReport report = goalsReport(c);
    EXPECT_EQ(csvLines(report),
              (QStringList{QStringLiteral("Event|Course|Goal|Current Best|Gap"),
                           QStringLiteral("100 Freestyle|SCY|1:04.00|1:04.00|achieved"),
                           QStringLiteral("100 Freestyle|SCY|1:02.77|1:04.00|1.23"),
                           QStringLiteral("100 Freestyle|SCY||1:04.00|64.00"),
                           QStringLiteral("100 Freestyle|LCM|1:10.00|\u2014|")}));
    EXPECT_TRUE(body(report).contains(QStringLiteral("<span class=\"best\">achieved</span>")));
    EXPECT_FALSE(body(report).contains(QStringLiteral("Bell")));
    const DecimalComma comma;
    EXPECT_TRUE(body(goalsReport(c)).contains(QStringLiteral(">1,23<")));
}

// ---------------------------------------------------------------------------
// Time standards

TEST(Standards, ColumnsCellsAndOrder)
{
    TeamDatabase db = database();
    TimeStandardSet set = standardSet({{65.5, 0, 75}, {1, 2, 3}, {}}, {"A", "B", "C"});
    // With the faster cuts 65.5, 0 and 75, these slower ones make three kinds of cell: A has a
    // faster cut alone and prints 1:05.50, B a slower one alone and prints a lower limit of
    // 1:10.00, C both and prints the range 1:10.00 to 1:15.00. Zero stands for no cut, and courses
    // missing from the slower list count as empty.
    set.rows[0].slower = {{0, 70, 70}};
    set.year = QStringLiteral("2025");
    const auto row = [](qint64 low, qint64 high, Stroke stroke, qint64 distance, bool relay) {
        StandardRow r;
        r.lowAge = low;
        r.highAge = high;
        r.stroke = stroke;
        r.distance = distance;
        r.isRelay = relay;
        return r;
    };
    // The rows are stored out of order, so the report has to sort them: by low age, then
    // individual events before relays, freestyle before backstroke, and shorter before longer. The
    // 9-10 group comes out as 50 free, 100 free, 100 back and 200 free relay.
    set.rows.push_back(row(13, 14, Stroke::free, 50, false));
    set.rows.push_back(row(9, 10, Stroke::free, 200, true));
    set.rows.push_back(row(9, 10, Stroke::back, 100, false));
    set.rows.push_back(row(9, 10, Stroke::free, 100, false));
    set.rows.push_back(row(9, 10, Stroke::free, 50, false));
    set.rows.push_back(row(0, 8, Stroke::free, 50, false));
    // Both this row and the one before print as 8 & Under, but they are separate age groups, each
    // with a heading and a section of its own. That makes 9-10 section 2 and 11-12 section 3.
    set.rows.push_back(row(-1, 8, Stroke::free, 50, false));
    db.standards = {set};
    ReportContext c = contextFor(db);
    c.standardSetID = set.id;
    HTMLReport report = standardsReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Time Standards \u2014 Cuts"));
    EXPECT_EQ(report.subtitle, QStringLiteral("2025"));
    EXPECT_FALSE(report.landscape);
    ASSERT_FALSE(report.csvSections.empty());
    EXPECT_EQ(report.csvSections[0].headers,
              (QStringList{"Event", "Y A", "Y B", "Y C", "S A", "S B", "S C", "L A", "L B", "L C"}));
    QStringList headings;
    for (const QString& part : report.parts)
        if (part.startsWith(QStringLiteral("<h")))
            headings << part;
    EXPECT_EQ(headings, (QStringList{"<h2>Women</h2>", "<h3>8 &amp; Under</h3>", "<h3>8 &amp; Under</h3>",
                                     "<h3>9-10</h3>", "<h3>11-12</h3>", "<h3>13-14</h3>"}));
    // The negative low age sorts first as a number.
    EXPECT_EQ(report.csvSections[0].rows.size(), 1u);
    EXPECT_EQ(report.csvSections[2].rows,
              (std::vector<QStringList>{{"50 Free", "", "", "", "", "", "", "", "", ""},
                                        {"100 Free", "", "", "", "", "", "", "", "", ""},
                                        {"100 Back", "", "", "", "", "", "", "", "", ""},
                                        {"200 Free Relay", "", "", "", "", "", "", "", "", ""}}));
    EXPECT_EQ(report.csvSections[3].rows[0],
              (QStringList{"100 Free", "1:05.50", "\u22651:10.00", "1:10.00\u20131:15.00", "1.00", "2.00", "3.00", "",
                           "", ""}));

    // Choosing a course narrows the table to that course's columns; without one each code appears
    // three times, under Y, S and L.
    c.course = Course::scm;
    const HTMLReport report2 = standardsReport(c);
    EXPECT_EQ(report2.csvSections[3].headers, (QStringList{"Event", "S A", "S B", "S C"}));
    EXPECT_EQ(report2.csvSections[3].rows[0], (QStringList{"100 Free", "1.00", "2.00", "3.00"}));
    {
        const DecimalComma comma;
        c.course = Course::scy;
        EXPECT_TRUE(body(standardsReport(c)).contains(QStringLiteral(">1:10,00\u20131:15,00<")));
    }

    // Three codes print upright and five turn the page to landscape. The new codes have no cuts in
    // any row, so a row's lists may be shorter than the list of codes.
    for (const char* code : {"D", "E"}) {
        Designator d;
        d.code = QString::fromLatin1(code);
        db.standards[0].designators.push_back(d);
    }
    db.standards[0].description = QStringLiteral("Club cuts");
    c = contextFor(db);
    c.standardSetID = set.id;
    const HTMLReport report3 = standardsReport(c);
    EXPECT_TRUE(report3.landscape);
    EXPECT_EQ(report3.subtitle, QStringLiteral("2025 \u00B7 Club cuts"));

    c.standardSetID = fixtureId(999);
    const HTMLReport report4 = standardsReport(c);
    EXPECT_EQ(report4.title, QStringLiteral("Time Standards"));
    EXPECT_EQ(report4.subtitle, QStringLiteral("No set selected"));
    EXPECT_TRUE(report4.parts.isEmpty());
}

// ---------------------------------------------------------------------------
// Records and record match

namespace {

// Rows are stored out of order and cover the special cases: a relay with a holder and names, a
// lead-off record with time 0, which stands for a record not yet set, and a dive whose time field
// holds the score. Four rows keep the default gender and the dive is male, so the report has two
// sections.
RecordSet recordSet()
{
    RecordSet set;
    set.id = fixtureId(id::set + 1);
    set.name = QStringLiteral("Club Records");
    set.course = Course::scm;
    set.year = QStringLiteral("2024");
    const auto row = [](qint64 low, qint64 high, Stroke stroke, qint64 distance, double time) {
        RecordRow r;
        r.lowAge = low;
        r.highAge = high;
        r.stroke = stroke;
        r.distance = distance;
        r.time = time;
        return r;
    };
    set.rows.push_back(row(11, 12, Stroke::free, 50, 30.00));
    RecordRow relayRow = row(9, 10, Stroke::free, 200, 130.00);
    relayRow.isRelay = true;
    relayRow.holder = QStringLiteral("Smith");
    relayRow.relayNames = QStringLiteral("A, B, C, D");
    set.rows.push_back(relayRow);
    RecordRow back = row(9, 10, Stroke::back, 100, 0);
    back.legType = LegType::leadOff;
    set.rows.push_back(back);
    set.rows.push_back(row(9, 10, Stroke::free, 50, 33.00));
    RecordRow dive = row(9, 10, Stroke::diving, 1, 245.5);
    dive.gender = Gender::male;
    set.rows.push_back(dive);
    return set;
}

} // namespace

TEST(Records, OrderAndCells)
{
    TeamDatabase db = database();
    db.recordSets = {recordSet()};
    ReportContext c = contextFor(db);
    c.recordSetID = db.recordSets[0].id;
    HTMLReport report = recordsReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Records \u2014 Club Records"));
    EXPECT_EQ(report.subtitle, QStringLiteral("SC Meters \u00B7 2024"));
    ASSERT_EQ(report.csvSections.size(), 2u);
    EXPECT_EQ(report.csvSections[0].headers.join('|'), QStringLiteral("Age|Event|Time|Holder|Team|Date|Meet|"));
    QStringList lines;
    for (const QStringList& row : report.csvSections[0].rows)
        lines << row.join('|');
    // Groups go by low age, and within 9-10 the backstroke with time 0 keeps its row with an empty
    // time. The relay puts its swimmers in brackets after the holder, and the last column, which
    // has no heading, tells the leg type.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("9-10|50 Freestyle|33.00|||||"),
                                  QStringLiteral("9-10|100 Backstroke||||||Lead-Off"),
                                  QStringLiteral("9-10|200 Freestyle Relay|2:10.00|Smith (A, B, C, D)||||"),
                                  QStringLiteral("11-12|50 Freestyle|30.00|||||")}));
    {
        // Dive scores keep their point where times take the comma.
        const DecimalComma comma;
        const QString html = body(recordsReport(c));
        EXPECT_TRUE(html.contains(QStringLiteral(">33,00<")));
        EXPECT_TRUE(html.contains(QStringLiteral(">245.50<")));
    }

    db.recordSets[0].year.clear();
    c = contextFor(db);
    c.recordSetID = db.recordSets[0].id;
    EXPECT_EQ(recordsReport(c).subtitle, QStringLiteral("SC Meters \u00B7 "));
    c.recordSetID.reset();
    EXPECT_EQ(recordsReport(c).subtitle, QStringLiteral("No set selected"));
    EXPECT_EQ(recordMatchReport(c).subtitle, QStringLiteral("No record set selected"));
}

TEST(RecordMatch, NewTiesAndEmptyRecords)
{
    TeamDatabase db = database();
    db.recordSets = {recordSet()};
    // No birth date or file's age is set, so the stored age picks the record group. At 10 Ann is
    // held against the 9-10 rows; at 12 she would meet the 11-12 record of 30.00 and match
    // nothing.
    db.athletes[0].age = 10;
    // 32.997 is lower than the record of 33.00 but rounds to the same hundredth, so it counts as a
    // tie and not as a new record.
    SwimResult tie = swim(id::ann, 0, 32.997, Course::scm, Stroke::free, 50);
    // The 9-10 backstroke record has time 0, so there is nothing to beat: the swim is new, and the
    // cell for the old record stays empty.
    SwimResult back = swim(id::ann, 0, 70.00, Course::scm, Stroke::back, 100);
    db.results = {tie, back};
    ReportContext c = contextFor(db);
    c.recordSetID = db.recordSets[0].id;
    HTMLReport report = recordMatchReport(c);
    EXPECT_EQ(report.subtitle, QStringLiteral("SC Meters"));
    const std::vector<QStringList>& rows = report.csvSections.at(0).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].join('|'), QStringLiteral("50 Freestyle|9-10|F|33.00|Ames, Ann|Winter Open|33.00||TIE"));
    EXPECT_EQ(rows[1].join('|'), QStringLiteral("100 Backstroke|9-10|F|1:10.00|Ames, Ann|Winter Open|||NEW"));

    // A meet that is gone gives no matches instead of falling back on all meets, and the subtitle
    // leaves its name out.
    c.meetID = fixtureId(id::firstMeet + 42); // deleted
    const HTMLReport report2 = recordMatchReport(c);
    EXPECT_EQ(report2.subtitle, QStringLiteral("SC Meters"));
    EXPECT_TRUE(report2.csvSections.at(0).rows.empty());
    EXPECT_EQ(report2.parts.last(), QStringLiteral("<p class=\"\">No record matches found.</p>"));

    // A record stands until it is beaten: the end of the window is not used.
    c.meetID = fixtureId(id::firstMeet);
    // The window ends long before the Winter Open of 2025, and both matches are still found.
    c.until = fixtureDay(2000, 1, 1);
    const HTMLReport report3 = recordMatchReport(c);
    EXPECT_EQ(report3.subtitle, QStringLiteral("SC Meters \u00B7 Winter Open"));
    EXPECT_EQ(report3.csvSections.at(0).rows.size(), 2u);
}
} // namespace performance_reports_test
