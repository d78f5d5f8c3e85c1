// Personal bests, previous bests, achieved standards and bests by course.

#include "analysis/personal_bests.h"
#include "analysis_fixture.h"

#include "model/database_index.h"
#include "model/time_standard_set.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeMeet;
using test::makeSwim;

// One swimmer and three meets in date order form a small database. A test that makes another meet
// must append it to db.meets itself, or the index will not know it.
class PersonalBestTest : public ::testing::Test {
protected:
    Athlete swimmer = makeAthlete(QStringLiteral("Ames"));
    Meet first = makeMeet(QStringLiteral("First"), localMoment(2024, 1, 6));
    Meet second = makeMeet(QStringLiteral("Second"), localMoment(2024, 2, 3));
    Meet third = makeMeet(QStringLiteral("Third"), localMoment(2024, 3, 2));
    TeamDatabase db;

    void SetUp() override
    {
        db.athletes = {swimmer};
        db.meets = {first, second, third};
    }
    // Athlete, stroke and distance stay fixed, so these swims compete for the same best unless the
    // course differs. A swim is not stored until a test puts it in db.results.
    SwimResult swim(const Meet& meet, double time, Course course = Course::scy)
    {
        return makeSwim(swimmer, meet, Stroke::free, 100, course, time);
    }
};

TEST_F(PersonalBestTest, TheFastestValidSwimStoredFirstIsTheBest)
{
    // Both are 58.0, and the first one listed is from the later meet, so the tie is settled by the
    // order in db.results and not by date.
    const SwimResult tieFirst = swim(second, 58.0);
    const SwimResult tieLater = swim(first, 58.0);
    // At 50.0 this leg is faster than both ties; if it counted, tieFirst would lose its place.
    SwimResult laterLeg = swim(third, 50.0);
    laterLeg.legType = LegType::nonLeadOff;
    const SwimResult otherCourse = swim(third, 65.0, Course::lcm);
    db.results = {tieFirst, tieLater, laterLeg, otherCourse};
    DatabaseIndex index(db);
    EXPECT_TRUE(isAthleteBest(tieFirst, index));
    EXPECT_FALSE(isAthleteBest(tieLater, index)) << "a later tie is not the best";
    EXPECT_FALSE(isAthleteBest(laterLeg, index)) << "a later leg never is, nor hides another swim";
    EXPECT_TRUE(isAthleteBest(otherCourse, index)) << "courses are not converted";

    // 57.0 beats the exhibition swim's 57.5 and tieFirst's 58.0, so the lead-off leg wins in
    // yards. The swim from the unknown meet is alone in its course.
    SwimResult leadOff = swim(third, 57.0);
    leadOff.legType = LegType::leadOff;
    SwimResult exhibition = swim(first, 57.5);
    exhibition.isExhibition = true;
    const Meet gone = makeMeet(QStringLiteral("Gone"), localMoment(2023, 1, 1));
    const SwimResult unknownMeet = swim(gone, 57.5, Course::scm);
    db.results = {tieFirst, exhibition, leadOff, unknownMeet};
    index = DatabaseIndex(db);
    EXPECT_TRUE(isAthleteBest(leadOff, index)) << "a lead-off leg can be the best";
    EXPECT_FALSE(isAthleteBest(exhibition, index));
    EXPECT_TRUE(isAthleteBest(unknownMeet, index)) << "no meet is looked at";
    EXPECT_FALSE(isAthleteBest(swim(third, 40.0), index)) << "a result not stored is not the best";

    // A copy keeps the stored leg's 57.0 and its other fields, so the changed status, or below it
    // the lost athlete, is the sole reason for the refusal.
    SwimResult disqualified = leadOff;
    disqualified.status = ResultStatus::dq;
    EXPECT_FALSE(isAthleteBest(disqualified, index));
    SwimResult noAthlete = leadOff;
    noAthlete.athleteID.reset();
    EXPECT_FALSE(isAthleteBest(noAthlete, index));
}

TEST_F(PersonalBestTest, PreviousBestComesFromEarlierMeetsOnly)
{
    SwimResult exhibitionFirst = swim(first, 60.0);
    exhibitionFirst.isExhibition = true;
    const SwimResult slowerFirst = swim(first, 61.0);
    const SwimResult secondPrelim = swim(second, 59.0);
    const SwimResult secondFinal = swim(second, 58.0);
    SwimResult laterLeg = swim(first, 50.0);
    laterLeg.legType = LegType::nonLeadOff;
    const SwimResult otherCourse = swim(first, 55.0, Course::scm);
    const Meet gone = makeMeet(QStringLiteral("Gone"), localMoment(2020, 1, 1));
    const SwimResult unknownMeet = swim(gone, 52.0);
    // It starts at the same moment as the second meet, so neither is earlier than the other. For a
    // swim at the third meet it does count, and its 53.0 is the fastest.
    Meet sameStart = makeMeet(QStringLiteral("Same start"), second.startDate);
    db.meets.append(sameStart);
    const SwimResult sameStartSwim = swim(sameStart, 53.0);
    db.results = {exhibitionFirst, slowerFirst, secondPrelim, secondFinal,
                  laterLeg,        otherCourse, unknownMeet,  sameStartSwim};
    const DatabaseIndex index(db);

    EXPECT_FALSE(previousBestTime(slowerFirst, index)) << "the first meet has no previous best";
    // What remains is 60.0 and 61.0 from the first meet. The faster 50.0, 52.0, 53.0 and 55.0 drop
    // out for their leg type, unknown meet, equal start and other course.
    EXPECT_EQ(previousBestTime(secondFinal, index), 60.0)
        << "an exhibition swim counts; same-meet and same-start swims do not";
    EXPECT_EQ(previousBestTime(swim(third, 70.0), index), 53.0);
    EXPECT_FALSE(previousBestTime(unknownMeet, index)) << "its own meet is not in the index";

    TeamDatabase noMeets = db;
    noMeets.meets.clear();
    EXPECT_FALSE(previousBestTime(secondFinal, DatabaseIndex(noMeets)));
}

TEST(AchievedDesignator, FirstStandardMetInTheSetsOrder)
{
    TimeStandardSet set;
    // Position ties a code to its cut: the first code goes with the first time in a row's list.
    // The fastest comes first because the first cut met wins.
    for (const char* code : {"AAAA", "AAA", "AA", "A", "BB", "B"})
        set.designators.push_back(Designator{QUuid::createUuid(), QString::fromLatin1(code), {}});
    StandardRow row;
    row.gender = Gender::female;
    row.stroke = Stroke::free;
    row.distance = 100;
    row.lowAge = 11;
    row.highAge = 12;
    // One list per course. The first is read for yards; the other two are empty, so a long-course
    // query finds nothing.
    row.faster = {{55.0, 57.0, 59.0, 61.0, 63.0, 65.0}, {}, {}};
    set.rows = {row};
    // The set is captured by reference, so later edits to its rows and designators show in the
    // next call.
    auto achieved = [&](double time, qint64 age = 12, Course course = Course::scy) {
        return achievedDesignator(set, time, course, Gender::female, Stroke::free, 100, false, age);
    };
    EXPECT_EQ(achieved(58.0), QStringLiteral("AA")) << "between the third and second cut";
    // Cuts are inclusive: 55.0 and 65.0 still earn their codes, while 65.01 misses the slowest
    // cut. Zero means no time; taken as a number it would beat the fastest cut.
    EXPECT_EQ(achieved(55.0), QStringLiteral("AAAA"));
    EXPECT_EQ(achieved(65.0), QStringLiteral("B"));
    EXPECT_FALSE(achieved(65.01));
    EXPECT_FALSE(achieved(0));
    EXPECT_FALSE(achieved(58.0, 10));
    EXPECT_FALSE(achieved(58.0, 13));
    EXPECT_FALSE(achieved(58.0, 12, Course::lcm)) << "no times in that course";
    EXPECT_FALSE(achievedDesignator(set, 58.0, Course::scy, Gender::male, Stroke::free, 100, false, 12));
    EXPECT_FALSE(achievedDesignator(set, 58.0, Course::scy, Gender::female, Stroke::free, 100, true, 12));

    // A row that lost its course lists finds no time there.
    set.rows[0].faster = {{55.0}};
    EXPECT_FALSE(achieved(50.0, 12, Course::lcm));
    EXPECT_EQ(achieved(50.0), QStringLiteral("AAAA"));

    set.designators.clear();
    EXPECT_FALSE(achieved(50.0));
}

TEST(AchievedDesignator, BandsSlowerBoundsAndAges)
{
    TimeStandardSet set;
    for (const char* code : {"FAST", "BAND", "SLOW"})
        set.designators.push_back(Designator{QUuid::createUuid(), QString::fromLatin1(code), {}});
    StandardRow row;
    row.stroke = Stroke::back;
    row.distance = 50;
    row.lowAge = 0;
    row.highAge = 99;
    // Long course reads the third lists. A time must be at or under its faster entry and at or
    // over its slower one, where 0.0 or a missing entry sets no limit. So FAST runs up to 28.0,
    // BAND from 30.0 to 32.0, and SLOW, with no faster entry, from 40.0 up.
    row.faster = {{}, {}, {28.0, 32.0}};
    row.slower = {{}, {}, {0.0, 30.0, 40.0}};
    set.rows = {row};
    auto achieved = [&](double time, qint64 age = 30) {
        return achievedDesignator(set, time, Course::lcm, Gender::female, Stroke::back, 50, false, age);
    };
    struct Case {
        double time;
        std::optional<QString> code;
    };
    const std::vector<Case> cases{
        {27.0, QStringLiteral("FAST")}, // first cut, no bound
        {29.0, std::nullopt},           // under the band's bound, past the first cut
        {30.0, QStringLiteral("BAND")}, {32.0, QStringLiteral("BAND")},
        {35.0, std::nullopt}, // no cut met, under the slower-only bound
        {40.0, QStringLiteral("SLOW")}, {55.0, QStringLiteral("SLOW")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(achieved(c.time), c.code);
    }
    EXPECT_EQ(achieved(27.0, 0), QStringLiteral("FAST")) << "age 0 matches a row starting at 0";
    EXPECT_EQ(achieved(27.0, 120), QStringLiteral("FAST")) << "a high age of 99 is open";
    EXPECT_FALSE(achieved(27.0, -1));
    set.rows[0].lowAge = 1;
    EXPECT_FALSE(achieved(27.0, 0));
}

TEST_F(PersonalBestTest, BestsByCourseAreNeverConverted)
{
    const SwimResult yardsSlow = swim(first, 60.0);
    const SwimResult yardsFast = swim(second, 58.0);
    // This is the fastest time in yards, but a disqualified swim must not displace the 58.0.
    SwimResult dq = swim(third, 50.0);
    dq.status = ResultStatus::dq;
    db.results = {yardsSlow, yardsFast, dq};
    const DatabaseIndex index(db);
    BestTimeOptions options;
    const auto bests = bestTimesByCourse(swimmer.id, Stroke::free, 100, index, options);
    ASSERT_EQ(bests.size(), 1u);
    const BestTime& best = bests.at(Course::scy);
    EXPECT_EQ(best.time, 58.0);
    EXPECT_EQ(best.resultID, yardsFast.id);
    EXPECT_FALSE(best.converted);
    EXPECT_EQ(best.meetName, second.name);
    EXPECT_EQ(best.date, second.startDate);

    db.results.append(swim(third, 64.0, Course::lcm));
    // The third meet starts after this date, so its long-course swim drops out; without the limit
    // there would be two courses.
    options.until = second.startDate;
    const auto filtered = bestTimesByCourse(swimmer.id, Stroke::free, 100, DatabaseIndex(db), options);
    EXPECT_EQ(filtered.size(), 1u) << "the options filter every course";
    EXPECT_TRUE(bestTimesByCourse(QUuid::createUuid(), Stroke::free, 100, index, options).empty());
}

} // namespace
} // namespace qvl
