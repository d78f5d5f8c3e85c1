/*
 * Checks how best-time rows are filed into a TeamDatabase, and how such rows are drawn from parsed
 * HY3 and SDIF structures. The filing tests build rows with timeRow or diveRow, send them through
 * the file helper, and then check both the returned report and the database that the call changed.
 * Rows and stored swims start from the same event and swimmer, so a case differs only in what it
 * is about. The last test does no filing and looks at the rows alone, including their order.
 */
#include "io/best_time_import.h"

#include "io_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Names the same swimmer that withStoredSwim stores and the same event as storedSwim, so a row is
// measured against that swim unless a caller changes the course, stroke or distance.
BestTimeRow timeRow(double time, Course course = Course::scy, std::optional<QDateTime> date = test::localDay(2024, 1, 6))
{
    BestTimeRow r;
    r.teamCode = QStringLiteral("ABC");
    r.lastName = QStringLiteral("Lee");
    r.firstName = QStringLiteral("Ann");
    r.gender = Gender::female;
    r.eventGender = Gender::female;
    r.stroke = Stroke::free;
    r.distance = 100;
    r.course = course;
    r.time = time;
    r.date = date;
    return r;
}

// A row has one value for both kinds of event, so the score travels in time. Distance 0 and board
// 1 match the stored dive in OnlyFasterTimesAreFiled.
BestTimeRow diveRow(double score)
{
    BestTimeRow r = timeRow(score);
    r.stroke = Stroke::diving;
    r.distance = 0;
    r.diveBoard = 1;
    return r;
}

// A database where Ann Lee holds one stored swim.
TeamDatabase withStoredSwim(const SwimResult& stored)
{
    TeamDatabase db;
    Athlete ann = test::athlete(QStringLiteral("Lee"), QStringLiteral("Ann"), Gender::female);
    db.athletes.append(ann);
    Meet meet;
    db.meets.append(meet);
    SwimResult s = stored;
    // The swim passed in has no links yet. They are set on a copy, because without the athlete's
    // id the swim would not count as Ann's when her best is looked up.
    s.meetID = meet.id;
    s.athleteID = ann.id;
    db.results.append(s);
    return db;
}

SwimResult storedSwim(double time, Course course = Course::scy)
{
    SwimResult s;
    s.stroke = Stroke::free;
    s.distance = 100;
    s.gender = Gender::female;
    s.course = course;
    s.time = time;
    return s;
}

// Fixes the file name and the day that the expected meet names, meet date and messages repeat. The
// database is changed in place, so a second call on the same one meets what the first call filed.
ImportReport file(const std::vector<BestTimeRow>& rows, TeamDatabase& db, bool onlyFaster = true,
                  bool groupByDate = true)
{
    return fileImportedBestTimes(rows, QStringLiteral("Best Times (HY3)"), QStringLiteral("best.hy3"),
                                 test::localDay(2024, 3, 5), db, ImportOptions{}, onlyFaster, groupByDate, true);
}

TEST(BestTimeImport, OnlyFasterTimesAreFiled)
{
    // A stored dive keeps its score in divePointsTotal and leaves time at 0, unlike a row. Here
    // the higher value wins: 250.01 is filed over 250.00.
    SwimResult storedDive = storedSwim(0);
    storedDive.stroke = Stroke::diving;
    storedDive.distance = 0;
    storedDive.divePointsTotal = 250.0;
    storedDive.diveBoard = 1;
    // At 60.0 this swim would beat the 65.0 row if it counted, so the row being filed shows that
    // it was passed over. The relay leg below works the same way, while the lead-off leg does
    // count and blocks the row.
    SwimResult dq = storedSwim(60.0);
    dq.status = ResultStatus::dq;
    SwimResult relayLeg = storedSwim(60.0);
    relayLeg.legType = LegType::nonLeadOff;
    SwimResult leadOff = storedSwim(60.0);
    leadOff.legType = LegType::leadOff;

    struct Case {
        const char* name;
        SwimResult stored;
        std::vector<BestTimeRow> rows;
        qint64 filed;
        qint64 notFaster;
    };
    // The time to beat moves as rows are filed. Against a stored 99, 30.50 is filed and 30.80 then
    // loses to it, giving 1 and 1; in the other order each row beats the one before, giving 2 and
    // 0.
    const std::vector<Case> cases{
        {"equal time", storedSwim(65.30), {timeRow(65.30)}, 0, 1},
        {"a hundredth faster", storedSwim(65.30), {timeRow(65.29)}, 1, 0},
        {"other course", storedSwim(60.0, Course::lcm), {timeRow(65.30)}, 1, 0},
        {"equal dive", storedDive, {diveRow(250.00)}, 0, 1},
        {"higher dive", storedDive, {diveRow(250.01)}, 1, 0},
        {"faster then slower", storedSwim(99), {timeRow(30.50), timeRow(30.80, Course::scy, test::localDay(2024, 1, 7))}, 1, 1},
        {"slower then faster", storedSwim(99), {timeRow(30.80), timeRow(30.50, Course::scy, test::localDay(2024, 1, 7))}, 2, 0},
        {"a DQ is no best", dq, {timeRow(65.0)}, 1, 0},
        {"a later leg is no best", relayLeg, {timeRow(65.0)}, 1, 0},
        {"a lead-off is a best", leadOff, {timeRow(65.0)}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database, since filing adds results that would become the best
        // for the next case.
        TeamDatabase db = withStoredSwim(c.stored);
        const ImportReport report = file(c.rows, db);
        EXPECT_EQ(report.resultsAdded, c.filed);
        EXPECT_EQ(report.notFasterSkipped, c.notFaster);
        // The one athlete of the rows, however many rows name her.
        EXPECT_EQ(report.athletesMatched, 1);
    }
}

TEST(BestTimeImport, HolderMeetsAndSeedDates)
{
    const std::vector<BestTimeRow> rows{timeRow(60, Course::scy, test::localDay(2024, 1, 6)),
                                        timeRow(61, Course::lcm, test::localDay(2024, 2, 7)),
                                        timeRow(62, Course::scm, std::nullopt)};
    TeamDatabase byFile;
    file(rows, byFile, false, false);
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ(byFile.meets.size(), 1);
    EXPECT_EQ(byFile.meets.front().name, QStringLiteral("Imported Best Times (best.hy3)"));
    EXPECT_EQ(byFile.meets.front().startDate.date(), QDate(2024, 3, 5));
    EXPECT_EQ(byFile.results.size(), 3);
    // The swim keeps its own day even though the meet holding it is dated March 5.
    EXPECT_EQ(byFile.results.front().swimDate->date(), QDate(2024, 1, 6));

    TeamDatabase byDay;
    // Two dated rows and one undated row make three meets, and their names leave out the file
    // name.
    file(rows, byDay, false, true);
    ASSERT_EQ(byDay.meets.size(), 3);
    for (const Meet& m : byDay.meets)
        EXPECT_EQ(m.name, QStringLiteral("Imported Best Times"));

    BestTimeRow seedA = timeRow(70, Course::scy, std::nullopt);
    seedA.fromSeed = true;
    BestTimeRow seedB = seedA;
    // A different event from seedA. In the same event, the slower 150 would be skipped as not
    // faster than 70, because onlyFaster is on here.
    seedB.distance = 200;
    seedB.time = 150;
    TeamDatabase seeds;
    const ImportReport report = file({seedA, seedB}, seeds);
    EXPECT_EQ(report.exceptions,
              QStringList{QStringLiteral("2 times came from seed times with no swim date; they're dated 3/5/2024.")});

    TeamDatabase empty;
    EXPECT_EQ(file({}, empty).exceptions, QStringList{QStringLiteral("No times found in the file.")});
    EXPECT_TRUE(empty.meets.isEmpty());
}

TEST(BestTimeImport, RelayRowsBecomeRelayBestTimes)
{
    BestTimeRow relay = timeRow(100.0);
    relay.isRelay = true;
    relay.distance = 200;
    relay.relayLegNames = {QStringLiteral("Ann Lee"), QStringLiteral("Bo Ray")};
    TeamDatabase db;
    EXPECT_EQ(file({relay}, db).relaysAdded, 1);
    ASSERT_EQ(db.relayBestTimes.size(), 1);
    EXPECT_EQ(db.relayBestTimes.front().legNames, QStringLiteral("Ann Lee, Bo Ray"));
    // Within 0.0001 s of the stored time: dropped, even without onlyFaster.
    BestTimeRow same = relay;
    same.time = 100.00004;
    EXPECT_EQ(file({same}, db, false).relaysAdded, 0);
    // A faster relay takes the place of the stored one: it is reported as added, yet the list
    // still holds one entry, now at 99.5.
    BestTimeRow faster = relay;
    faster.time = 99.5;
    EXPECT_EQ(file({faster}, db, false).relaysAdded, 1);
    ASSERT_EQ(db.relayBestTimes.size(), 1);
    EXPECT_DOUBLE_EQ(db.relayBestTimes.front().time, 99.5);
}

TEST(BestTimeRows, RoundsOrderAndRelayLegNames)
{
    HY3File hy3;
    HY3Team team;
    HY3Athlete a;
    a.number = 1;
    a.lastName = QStringLiteral("Lee");
    a.firstName = QStringLiteral("Ann");
    HY3Entry e;
    e.distance = 100;
    HY3RoundResult prelim;
    prelim.round = Round::prelim;
    prelim.time = 61;
    HY3RoundResult final_;
    final_.time = 60;
    HY3RoundResult dq;
    dq.time = 59;
    dq.timeCode = QStringLiteral("Q");
    // Records are copied into their parents, so each one is filled in before it is handed on; a
    // later change to e would not reach a.
    e.results = {prelim, final_, dq};
    e.seedTime = 62;
    a.entries = {e};
    team.athletes = {a};
    hy3.teams = {team};
    // Two rows are expected from four times: the 59 with code Q and the seed time of 62 yield
    // none. The rows keep the order of e.results, not the order of speed.
    const auto hy3Rows = bestTimeRowsFromHY3(hy3, true);
    ASSERT_EQ(hy3Rows.size(), 2u);
    EXPECT_EQ(hy3Rows[0].time, 61);
    EXPECT_EQ(hy3Rows[1].time, 60);

    SDIFFile sdif;
    SDIFTeam st;
    SDIFSwim s;
    s.prelimTime = 31;
    s.finalsTime = 30;
    s.distance = 50;
    SDIFSwim r;
    r.isRelay = true;
    r.finalsTime = 120;
    r.distance = 200;
    // Listed first but swimming second in the finals. The names must come out by finalsLeg, so Bo
    // Ray (1) precedes Ann (2), and "Smith, Ann" is turned round to "Ann Smith".
    SDIFRelayLeg first;
    first.name = QStringLiteral("Smith, Ann");
    first.prelimLeg = 0;
    first.finalsLeg = 2;
    SDIFRelayLeg second;
    second.name = QStringLiteral("Bo Ray");
    second.finalsLeg = 1;
    r.relayLegs = {first, second};
    st.swims = {s, r};
    sdif.teams = {st};
    const auto sdifRows = bestTimeRowsFromSDIF(sdif, true);
    // The individual swim gives one row for each of its two times, and the relay gives one.
    ASSERT_EQ(sdifRows.size(), 3u);
    EXPECT_EQ(sdifRows[0].time, 30); // finals first
    EXPECT_EQ(sdifRows[1].time, 31);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(sdifRows[2].relayLegNames, (QStringList{QStringLiteral("Bo Ray"), QStringLiteral("Ann Smith")}));
}

} // namespace
} // namespace qvl
