// The best-time search: which swims count, the fastest per course, course
// conversion, meet course modes and a team's fastest relay.

#include "analysis/best_time.h"
#include "analysis_fixture.h"

#include "model/course_conversion.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeMeet;
using test::makeSwim;

// Lead-off legs and exhibition swims are let in here. A test that is about one of these flags
// switches it off itself.
BestTimeOptions usualOptions()
{
    BestTimeOptions options;
    options.includeRelayLeadOff = true;
    options.includeExhibition = true;
    return options;
}

// The database starts with one athlete and one meet and no results. A test fills db.results and
// then calls one of the best() helpers, which search for this athlete.
class BestTimeTest : public ::testing::Test {
protected:
    Athlete swimmer = makeAthlete(QStringLiteral("Ames"), QStringLiteral("Ann"));
    Meet spring = makeMeet(QStringLiteral("Spring Invite"), localMoment(2024, 3, 9, 9));
    TeamDatabase db;

    void SetUp() override
    {
        // The type code has to be set before the meet is copied into db.meets; a later change to
        // spring would not reach the database.
        spring.meetTypeCode = QStringLiteral("AG");
        db.athletes = {swimmer};
        db.meets = {spring};
    }

    // The swim is returned and not stored, so a test can still change its status, leg or round
    // before putting it into db.results.
    SwimResult swim(Course course, double time, qint64 distance = 100, Stroke stroke = Stroke::free)
    {
        return makeSwim(swimmer, spring, stroke, distance, course, time);
    }

    // The index is built anew in each call, so it matches whatever the test has just put into db.
    // It serves the search for one asked course, where swims from other courses may be converted.
    std::optional<BestTime> best(Course asked, qint64 distance = 100, Stroke stroke = Stroke::free,
                                 bool isRelay = false, const BestTimeOptions& options = usualOptions())
    {
        const DatabaseIndex index(db);
        return bestTime(swimmer.id, stroke, distance, isRelay, asked, swimmer.gender, db, index, options);
    }

    // The same search driven by a meet's course mode text instead of a course. It is fixed to
    // individual freestyle.
    std::optional<BestTime> best(const QString& mode, qint64 distance = 100,
                                 const BestTimeOptions& options = usualOptions())
    {
        const DatabaseIndex index(db);
        return bestTime(swimmer.id, Stroke::free, distance, false, mode, swimmer.gender, db, index, options);
    }
};

TEST_F(BestTimeTest, OnlyValidIndividualSwimsOfTheEventCount)
{
    // Starting from a valid 100 yards freestyle in 55.0, each case changes at most one field, so a
    // wrong answer points at the rule for that field.
    struct Case {
        const char* name;
        std::function<void(SwimResult&)> change;
        bool counts;
    };
    const std::vector<Case> cases{
        {"ok swim", [](SwimResult&) {}, true},
        {"disqualified", [](SwimResult& r) { r.status = ResultStatus::dq; }, false},
        {"no swim", [](SwimResult& r) { r.status = ResultStatus::ns; }, false},
        {"scratched", [](SwimResult& r) { r.status = ResultStatus::scratch; }, false},
        {"zero time", [](SwimResult& r) { r.time = 0; }, false},
        {"negative time", [](SwimResult& r) { r.time = -5; }, false},
        {"relay swim", [](SwimResult& r) { r.isRelay = true; }, false},
        {"other stroke", [](SwimResult& r) { r.stroke = Stroke::back; }, false},
        {"other distance", [](SwimResult& r) { r.distance = 200; }, false},
        {"exhibition, not included", [](SwimResult& r) { r.isExhibition = true; }, false},
        {"later relay leg", [](SwimResult& r) { r.legType = LegType::nonLeadOff; }, false},
        {"lead-off leg, included", [](SwimResult& r) { r.legType = LegType::leadOff; }, true},
    };
    BestTimeOptions options = usualOptions();
    // Off for the whole table, which is what makes the exhibition case fail. The other cases are
    // not exhibition swims and do not notice.
    options.includeExhibition = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwimResult r = swim(Course::scy, 55.0);
        c.change(r);
        db.results = {r};
        const DatabaseIndex index(db);
        // The filter and the full search are both asked, so a search that went round the filter
        // would show up here.
        EXPECT_EQ(options.accepts(r, Stroke::free, 100, index), c.counts);
        EXPECT_EQ(best(Course::scy, 100, Stroke::free, false, options).has_value(), c.counts);
    }
}

TEST_F(BestTimeTest, LegRoundAndMeetFiltersFollowTheOptions)
{
    SwimResult leadOff = swim(Course::scy, 55.0);
    leadOff.legType = LegType::leadOff;
    SwimResult laterLeg = swim(Course::scy, 54.0);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult prelim = swim(Course::scy, 53.0);
    prelim.round = Round::prelim;
    db.results = {leadOff, laterLeg, prelim};
    const DatabaseIndex index(db);

    // The options are changed step by step and carried on, so the order of the checks below
    // matters: the round filter, for instance, is still set to prelims when the meet filter is
    // tested.
    BestTimeOptions options = usualOptions();
    options.includeRelayLeadOff = false;
    EXPECT_FALSE(options.accepts(leadOff, Stroke::free, 100, index));
    // Later legs have their own flag. It works here although lead-off legs are switched off.
    options.includeNonLeadOff = true;
    EXPECT_TRUE(options.accepts(laterLeg, Stroke::free, 100, index));
    options.roundFilter = Round::final;
    EXPECT_FALSE(options.accepts(prelim, Stroke::free, 100, index));
    options.roundFilter = Round::prelim;
    EXPECT_TRUE(options.accepts(prelim, Stroke::free, 100, index));
    // A random id stands for some other meet. The same swim passes again as soon as the filter
    // holds its own meet's id.
    options.meetID = QUuid::createUuid();
    EXPECT_FALSE(options.accepts(prelim, Stroke::free, 100, index));
    options.meetID = spring.id;
    EXPECT_TRUE(options.accepts(prelim, Stroke::free, 100, index));
}

TEST_F(BestTimeTest, MeetFiltersCompareTheMeetsStartAndExactTypeCode)
{
    const SwimResult r = swim(Course::scy, 55.0);
    db.results = {r};
    const DatabaseIndex index(db);
    struct Case {
        const char* name;
        std::optional<QDateTime> since;
        std::optional<QDateTime> until;
        QString type;
        bool counts;
    };
    // Both limits include the start instant itself and compare moments, not days. The meet starts
    // at 9:00, so a limit at midnight of that day comes nine hours too early and shuts it out. The
    // type code must match exactly, including case and blanks.
    const std::vector<Case> cases{
        {"since the start instant", spring.startDate, {}, {}, true},
        {"since a minute later", spring.startDate.addSecs(60), {}, {}, false},
        {"until the start instant", {}, spring.startDate, {}, true},
        {"until midnight of the meet's day", {}, localMoment(2024, 3, 9, 0), {}, false},
        {"until the next midnight", {}, localMoment(2024, 3, 10, 0), {}, true},
        {"same type code", {}, {}, QStringLiteral("AG"), true},
        {"type code in another case", {}, {}, QStringLiteral("ag"), false},
        {"type code with a blank", {}, {}, QStringLiteral("AG "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BestTimeOptions options = usualOptions();
        options.since = c.since;
        options.until = c.until;
        options.meetTypeCode = c.type;
        EXPECT_EQ(options.accepts(r, Stroke::free, 100, index), c.counts);
    }
}

TEST_F(BestTimeTest, ASwimWhoseMeetIsMissingPassesTheMeetFilters)
{
    // This meet is never added to db.meets, so the swim carries a meet id that leads nowhere.
    const Meet deleted = makeMeet(QStringLiteral("Gone"), localMoment(2020, 1, 1));
    const SwimResult r = makeSwim(swimmer, deleted, Stroke::free, 100, Course::scy, 55.0);
    db.results = {r};
    BestTimeOptions options = usualOptions();
    // No meet could start after 2030 and before 2000, so the swim can be found only if the filters
    // are skipped when there is no meet to compare.
    options.since = localMoment(2030, 1, 1);
    options.until = localMoment(2000, 1, 1);
    options.meetTypeCode = QStringLiteral("XX");
    const auto found = best(Course::scy, 100, Stroke::free, false, options);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->time, 55.0);
    // The id is kept from the swim itself; the name and date would come from the meet and stay
    // empty.
    EXPECT_EQ(found->meetID, deleted.id);
    EXPECT_EQ(found->meetName, QString());
    EXPECT_FALSE(found->date);

    // The same holds when the index knows no meet at all.
    db.meets.clear();
    EXPECT_TRUE(best(Course::scy, 100, Stroke::free, false, options));
}

TEST_F(BestTimeTest, ANativeBestCarriesItsMeetAndSwim)
{
    SwimResult slower = swim(Course::scy, 56.0);
    SwimResult faster = swim(Course::scy, 54.5);
    faster.legType = LegType::leadOff;
    // The faster swim is stored second, so simply taking the first match would fail.
    db.results = {slower, faster};
    const auto found = best(Course::scy);
    ASSERT_TRUE(found);
    // Fields not set here keep their defaults, and the comparison covers them as well: a native
    // best must not look converted. Equal values must also give equal hashes.
    BestTime expected;
    expected.time = 54.5;
    expected.course = Course::scy;
    expected.displayCourse = Course::scy;
    expected.meetID = spring.id;
    expected.meetName = spring.name;
    expected.date = spring.startDate;
    expected.resultID = faster.id;
    expected.legType = LegType::leadOff;
    EXPECT_EQ(*found, expected);
    EXPECT_EQ(qHash(*found), qHash(expected));
}

TEST_F(BestTimeTest, FreestyleDistancesStandForEachOtherBetweenYardsAndMetres)
{
    const SwimResult metres400 = swim(Course::lcm, 290.0, 400);
    db.results = {metres400};
    const auto found = best(Course::scy, 500);
    ASSERT_TRUE(found) << "500 yards finds the 400 metres";
    EXPECT_TRUE(found->converted);
    EXPECT_EQ(found->course, Course::lcm);
    EXPECT_EQ(found->displayCourse, Course::scy);
    EXPECT_EQ(found->sourceTime, 290.0);
    // The conversion is called with the 500 that was asked for, not the 400 that was swum. The
    // result is expected unrounded, exactly as convertSwimTime returns it.
    EXPECT_EQ(found->time,
              convertSwimTime(290.0, Course::lcm, Course::scy, Stroke::free, 500, false, swimmer.gender,
                              db.preferences)
                  .time);

    db.results = {swim(Course::lcm, 360.0, 500)};
    EXPECT_FALSE(best(Course::scy, 500)) << "500 yards looks for 400 metres, not 500";

    // The other way: 1650 yards answers a 1500 metres search.
    db.results = {swim(Course::scy, 1000.0, 1650)};
    EXPECT_TRUE(best(Course::lcm, 1500));
    // The same time as before, but with 1500 as the distance in yards: the search goes by the
    // paired distance and does not also try the plain one.
    db.results = {swim(Course::scy, 1000.0, 1500)};
    EXPECT_FALSE(best(Course::lcm, 1500)) << "1500 metres looks for 1650 yards, not 1500";

    // Between the metre courses the distance stays.
    db.results = {swim(Course::scm, 280.0, 400)};
    // Short course and long course metres share their distances, so a 400 answers a 400.
    EXPECT_TRUE(best(Course::lcm, 400));
}

TEST_F(BestTimeTest, OtherStrokesAndRelaysKeepTheirDistance)
{
    // The pairing of 400 and 500 belongs to freestyle. In the medley the distance stays the same
    // in yards and in metres.
    db.results = {swim(Course::lcm, 300.0, 400, Stroke::im)};
    const auto im = best(Course::scy, 400, Stroke::im);
    ASSERT_TRUE(im) << "400 IM in yards looks for 400 IM in metres";
    EXPECT_TRUE(im->converted);

    // With the relay flag a 500 yards search wants 500 metres swims.
    db.results = {swim(Course::lcm, 290.0, 400), swim(Course::lcm, 360.0, 500)};
    // The flag switches the freestyle pairing off. The 400 metres swim, although shorter and
    // faster at 290.0, must be passed over for the 500 at 360.0.
    const auto relay = best(Course::scy, 500, Stroke::free, true);
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->sourceTime, 360.0);
}

TEST_F(BestTimeTest, EqualTimesGoToTheEarlierCourseAndTheEarlierSwim)
{
    // Find a yards time that converts to exactly 60.00 in long course.
    std::optional<double> yards;
    // Counting whole hundredths keeps the candidates free of the error that adding 0.01 again and
    // again would build up. The loop runs from 45.00 to 59.99 and stops at the first hit.
    for (int hundredths = 4500; hundredths < 6000 && !yards; ++hundredths) {
        const double t = hundredths / 100.0;
        if (convertSwimTime(t, Course::scy, Course::lcm, Stroke::free, 100, false, swimmer.gender, db.preferences)
                .time
            == 60.0)
            yards = t;
    }
    // Conversion may skip over 60.00 altogether. Without a hit the tie below could not be set up,
    // so the test has to end here.
    ASSERT_TRUE(yards);
    const SwimResult native = swim(Course::lcm, 60.0);
    const SwimResult yardsSwim = swim(Course::scy, *yards);
    // The long course swim is native and stored first, yet the yards swim wins the tie: the order
    // of the courses decides before storage order does, and being native gives no advantage.
    db.results = {native, yardsSwim};
    const auto found = best(Course::lcm);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->resultID, yardsSwim.id);
    EXPECT_TRUE(found->converted);
    EXPECT_EQ(found->course, Course::scy);
    EXPECT_EQ(found->time, 60.0);

    // Two equal times in one course: the one stored first.
    const SwimResult first = swim(Course::scy, 58.0);
    const SwimResult second = swim(Course::scy, 58.0);
    db.results = {first, second};
    EXPECT_EQ(best(Course::scy)->resultID, first.id);
    EXPECT_EQ(best(QStringLiteral("YO"))->resultID, first.id);
}

TEST_F(BestTimeTest, CourseModes)
{
    const SwimResult longCourse = swim(Course::lcm, 62.0);
    db.results = {longCourse};
    // YO admits yards swims and nothing else, while Y takes the 62.0 from long course and converts
    // it.
    EXPECT_FALSE(best(QStringLiteral("YO"))) << "only yards swims count";
    const auto converted = best(QStringLiteral("Y"));
    ASSERT_TRUE(converted);
    EXPECT_TRUE(converted->converted);
    EXPECT_EQ(converted->displayCourse, Course::scy);
    const auto lowerO = best(QStringLiteral("Yo"));
    ASSERT_TRUE(lowerO) << "a lower-case o is not the only-course mode";
    EXPECT_TRUE(lowerO->converted);
    // With LO the long course swim counts as it is, since it is already in the asked course.
    const auto onlyLong = best(QStringLiteral("LO"));
    ASSERT_TRUE(onlyLong);
    EXPECT_FALSE(onlyLong->converted);
    EXPECT_EQ(best(QString())->displayCourse, Course::scy) << "no mode converts into yards";

    // Three letters: the first course with a swim, unconverted, even when a
    // later course's swim would convert faster.
    const SwimResult shortMetres = swim(Course::scm, 61.0);
    const SwimResult yards = swim(Course::scy, 45.0);
    // Yards are stored first and are much faster, 45.0 against 61.0. LSY still looks in long
    // course first, finds nothing, and stops at short course metres.
    db.results = {yards, shortMetres};
    const auto lsy = best(QStringLiteral("LSY"));
    ASSERT_TRUE(lsy);
    EXPECT_EQ(lsy->resultID, shortMetres.id);
    EXPECT_EQ(lsy->time, 61.0);
    EXPECT_FALSE(lsy->converted);
    EXPECT_EQ(lsy->displayCourse, Course::scm);
    // A repeated letter is just the same course asked again; with no long course swim there is no
    // result.
    EXPECT_FALSE(best(QStringLiteral("LLL")));

    // Three letters keep the event's distance in every course.
    db.results = {swim(Course::lcm, 290.0, 400)};
    // Asked through a single course, 500 yards would have found this 400 metres swim. The
    // three-letter mode looks for 500 in long course and finds none.
    EXPECT_FALSE(best(QStringLiteral("YSL"), 500));
}

// With no results stored, both forms of the search give an empty optional and not a zero time.
TEST_F(BestTimeTest, NoSwimsGiveNone)
{
    EXPECT_FALSE(best(Course::scy));
    EXPECT_FALSE(best(QStringLiteral("SYL")));
}

TEST(BestRelayTime, FastestRelayOfTheTeamInExactlyThatCourse)
{
    TeamDatabase db;
    const Meet meet = makeMeet(QStringLiteral("Relays"), localMoment(2024, 5, 1));
    db.meets = {meet};
    const QUuid team = QUuid::createUuid();
    // Relays differ in team, time and course and are otherwise alike: women's 200 freestyle in the
    // one meet. The leg type is deliberately not the one expected in the result.
    auto relay = [&](std::optional<QUuid> teamID, double time, Course course = Course::scy) {
        SwimResult r;
        r.meetID = meet.id;
        r.teamID = teamID;
        r.isRelay = true;
        r.gender = Gender::female;
        r.stroke = Stroke::free;
        r.distance = 200;
        r.course = course;
        r.time = time;
        r.legType = LegType::nonLeadOff;
        return r;
    };
    SwimResult ownA = relay(team, 101.0);
    SwimResult ownB = relay(team, 99.0);
    ownB.isExhibition = true;
    SwimResult tie = relay(team, 99.0);
    SwimResult noTeam = relay(std::nullopt, 95.0);
    SwimResult longCourse = relay(team, 90.0, Course::lcm);
    SwimResult dq = relay(team, 80.0);
    dq.status = ResultStatus::dq;
    // For the team in yards the valid times are 101.0, 99.0 and 99.0. The faster ones each fail on
    // one point: 95.0 has no team, 90.0 is long course and 80.0 is disqualified.
    db.results = {ownA, ownB, tie, noTeam, longCourse, dq};
    const DatabaseIndex index(db);

    const auto own = bestRelayTime(team, Stroke::free, 200, Gender::female, Course::scy, db, index);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->resultID, ownB.id) << "exhibition relays count; of a tie the first";
    // The relays are stored as non-lead-off legs, but a relay's best is reported as an actual
    // time.
    EXPECT_EQ(own->legType, LegType::actual);
    EXPECT_EQ(own->meetName, meet.name);
    EXPECT_FALSE(own->converted);

    // An absent team finds the relay stored without one, which the search for the team above had
    // left out.
    EXPECT_EQ(bestRelayTime(std::nullopt, Stroke::free, 200, Gender::female, Course::scy, db, index)->resultID,
              noTeam.id);
    EXPECT_FALSE(bestRelayTime(team, Stroke::free, 200, Gender::male, Course::scy, db, index));
    // Nothing is converted for relays: neither the yards times nor the 90.0 from long course
    // answers for short course metres.
    EXPECT_FALSE(bestRelayTime(team, Stroke::free, 200, Gender::female, Course::scm, db, index));
}

} // namespace
} // namespace qvl
