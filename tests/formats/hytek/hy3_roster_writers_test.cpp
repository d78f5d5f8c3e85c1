/*
 * Checks the HY3 best-times and roster writers by running them on a small in-memory database and
 * reading the text back by column. Tests adjust the database, call a writer with a fixed writing
 * time, split the text into lines and compare record codes or column ranges. The best-times tests
 * share a fixture that starts without results, so the swims a test assigns are the whole input.
 * The roster tests build what they need themselves, and the last one calls the membership check
 * alone.
 */
#include "formats/hytek/hy3_roster_writers.h"
#include "formats/hytek/hy3_writer_fixture.h"
#include "formats/hytek/hy3_writer_support.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::cols;
using test::linesWithCode;
using test::recordCodes;
using test::WriterFixture;

struct BestTimesWriter : ::testing::Test {
    WriterFixture f;

    BestTimesWriter()
    {
        // Drops the swims the shared fixture adds, so a test that assigns none runs with no
        // results at all.
        f.db.results.clear();
    }
    SwimResult free(double time, Course course = Course::scy, qint64 distance = 100) const
    {
        SwimResult r = f.swim(f.anna, f.meet, f.free100, course, time);
        // Replaces the 100 that swim() copied from free100. The event number stays 1, so a 400 or
        // 500 made here is told apart by its distance, not its event.
        r.distance = distance;
        return r;
    }
    QStringList write(std::optional<Course> course = std::nullopt,
                      const std::optional<QDateTime>& since = std::nullopt) const
    {
        // Built on every call, so the index describes the database as the test left it just before
        // writing.
        const DatabaseIndex index(f.db);
        return test::writtenLines(
            writeHY3BestTimes(f.club, {f.anna}, course, f.db, index, since, test::writtenAt()));
    }
    // "distance course time" of each E2 written.
    QStringList bestTimes(std::optional<Course> course = std::nullopt,
                          const std::optional<QDateTime>& since = std::nullopt) const
    {
        const QStringList lines = write(course, since);
        QStringList out;
        // Reads each E1 with the line right after it, taken as its E2, so the loop stops one line
        // early to keep lines[i + 1] valid. For a 58.00 yards swim, columns 16 to 22 give "100A",
        // column 51 gives "Y" and the E2 gives "58.00", which join to "100AY 58.00".
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].startsWith(QLatin1String("E1")))
                out << cols(lines[i], 16, 22).trimmed() + cols(lines[i], 51, 51) + u' '
                           + cols(lines[i + 1], 4, 11).trimmed();
        }
        return out;
    }
};

TEST_F(BestTimesWriter, HeaderWithoutAthletes)
{
    const DatabaseIndex index(f.db);
    const QStringList lines = test::writtenLines(
        writeHY3BestTimes(f.club, {}, Course::lcm, f.db, index, std::nullopt, test::writtenAt()));
    EXPECT_EQ(recordCodes(lines), QStringList({"A1", "B1", "B2", "C1", "C2", "C3"}));
    EXPECT_EQ(cols(lines[1], 3, 22), QLatin1String("Best Times LC Meters"));
    EXPECT_EQ(cols(lines[2], 96, 108), QLatin1String("   L   0.00L "));
    EXPECT_EQ(cols(lines[5], 3, 32), QString(30, u' ')); // never a coach
}

TEST_F(BestTimesWriter, CoursesAndEvents)
{
    f.db.results = {free(61.0, Course::lcm), free(58.0), free(270.0, Course::scm, 500), free(250.0, Course::scy, 400)};
    // The comparison fixes the order too: the long-course 100 is first in the database but is
    // written after the yards 100, and the 500 comes before the 400.
    EXPECT_EQ(bestTimes(), QStringList({"100AY 58.00", "100AL 61.00", "500AS 270.00", "400AY 250.00"}));
    EXPECT_EQ(bestTimes(Course::scy), QStringList({"100AY 58.00", "400AY 250.00"}));
    EXPECT_EQ(bestTimes(Course::lcm), QStringList({"100AL 61.00"}));
}

TEST_F(BestTimesWriter, WhichSwimsCount)
{
    // The swims that must not count are all faster than the 57.00 lead-off in the same course, so
    // any one let through would replace it. The exhibition swim has a course to itself, which
    // shows that it does count.
    SwimResult dq = free(50.0);
    dq.status = ResultStatus::dq;
    SwimResult zero = free(0);
    SwimResult relay = free(51.0);
    relay.isRelay = true;
    SwimResult laterLeg = free(52.0);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult leadOff = free(57.0);
    leadOff.legType = LegType::leadOff;
    SwimResult exhibition = free(56.0, Course::lcm);
    exhibition.isExhibition = true;
    f.db.results = {dq, zero, relay, laterLeg, leadOff, exhibition};
    EXPECT_EQ(bestTimes(), QStringList({"100AY 57.00", "100AL 56.00"}));
}

TEST_F(BestTimesWriter, EqualTimesTakeTheEarlierSwim)
{
    SwimResult first = free(58.0);
    first.heat = 1;
    SwimResult second = free(58.0);
    second.heat = 2;
    f.db.results = {first, second};
    // The heat serves only as a marker for which swim won. Both swims share a meet and set no
    // swimDate, so the earlier one is the one listed first.
    EXPECT_EQ(cols(linesWithCode(write(), QStringLiteral("E2")).at(0), 21, 23), QLatin1String("  1"));
}

TEST_F(BestTimesWriter, SinceDate)
{
    SwimResult before = free(55.0); // the meet started on 12 October
    SwimResult lostMeet = free(56.0, Course::lcm);
    lostMeet.meetID = QUuid::createUuid();
    SwimResult after = free(59.0, Course::scm);
    after.meetID = f.summer.id;
    f.db.results = {before, lostMeet, after};
    // With a cutoff of 13 October, the swims dated by meets of 12 October and 1 July drop out,
    // while the one whose meet cannot be found has no date to test and stays.
    EXPECT_EQ(bestTimes(std::nullopt, test::localNoon(2024, 10, 13)), QStringList({"100AL 56.00"}));
    EXPECT_EQ(bestTimes(std::nullopt, test::localNoon(2024, 6, 1)).size(), 3);
}

TEST_F(BestTimesWriter, SwimDateAndSplits)
{
    SwimResult undated = free(58.0);
    undated.splits = {58.0};
    SwimResult dated = free(60.0, Course::lcm);
    dated.swimDate = test::localNoon(2024, 10, 13);
    dated.splits = {29.0, 60.0};
    SwimResult lostMeet = free(64.0, Course::scm);
    lostMeet.meetID = QUuid::createUuid();
    f.db.results = {undated, dated, lostMeet};
    const QStringList lines = write();
    const QStringList e2 = linesWithCode(lines, QStringLiteral("E2"));
    // Stops the test here on a wrong count, since the lines below index up to e2[2]. The E2 lines
    // come as yards, short-course metres, long course, which is not the order of the results list.
    ASSERT_EQ(e2.size(), 3);
    EXPECT_EQ(cols(e2[0], 88, 95), QLatin1String("10122024")); // the meet's start
    EXPECT_EQ(cols(e2[1], 88, 95), QString(8, u' '));
    EXPECT_EQ(cols(e2[2], 88, 95), QLatin1String("10132024"));
    // A single split that is the final time writes no G1 line.
    EXPECT_EQ(linesWithCode(lines, QStringLiteral("G1")).size(), 1);
}

TEST(RosterWriter, TeamsCoachesAndAthletes)
{
    WriterFixture f;
    const DatabaseIndex index(f.db);
    EXPECT_EQ(recordCodes(test::writtenLines(writeHY3Roster({}, f.db, false, test::writtenAt()))),
              QStringList({"A1", "B1", "B2"}));

    // Positions follow the order in which the fixture fills db.athletes; reordering that list
    // would change who is edited here.
    f.db.athletes[1].isInactive = true; // Cara
    f.db.athletes[5].team3ID = f.club.id; // Gia swims for both teams
    const auto names = [&](bool inactive) {
        QStringList out;
        for (const QString& d1 :
             linesWithCode(test::writtenLines(writeHY3Roster({f.other, f.club}, f.db, inactive, test::writtenAt())),
                           QStringLiteral("D1")))
            out << cols(d1, 4, 8).trimmed() + cols(d1, 9, 28).trimmed();
        return out;
    };
    // Numbers restart at 1 for each team, and teams follow the order of the call: Hall is the
    // other team's only athlete, then the club starts again with Adams. Gia appears under both
    // teams.
    EXPECT_EQ(names(false), QStringList({"1Hall", "1Adams", "2Baker", "3Cole", "4Diaz", "5Hall"}));
    // Including Cara adds a second Adams, so every later club number moves up by one.
    EXPECT_EQ(names(true), QStringList({"1Hall", "1Adams", "2Adams", "3Baker", "4Cole", "5Diaz", "6Hall"}));

    // The first coach of the team, head or not.
    const QStringList lines = test::writtenLines(writeHY3Roster({f.other, f.club}, f.db, false, test::writtenAt()));
    const QStringList c3 = linesWithCode(lines, QStringLiteral("C3"));
    // The other team has no coach in the fixture, yet its C3 line is still written, with a blank
    // name.
    EXPECT_EQ(cols(c3[0], 3, 32), QString(30, u' '));
    EXPECT_EQ(cols(c3[1], 3, 11), QLatin1String("Al Assist"));
    EXPECT_EQ(cols(lines[1], 3, 16), QLatin1String("Athlete Roster"));
}

TEST(RosterWriter, BelongsToTeam)
{
    Athlete a;
    const QUuid team = QUuid::createUuid();
    // No team id is set yet, so even the call that accepts inactive athletes must say no.
    EXPECT_FALSE(belongsToTeam(a, team, true));
    a.team2ID = team;
    EXPECT_TRUE(belongsToTeam(a, team, false));
    a.isInactive = true;
    EXPECT_FALSE(belongsToTeam(a, team, false));
    EXPECT_TRUE(belongsToTeam(a, team, true));
}

} // namespace
} // namespace qvl
