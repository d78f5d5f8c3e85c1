// Entry times: typed times, the search under the meet's rules, the walk through
// a three-course mode, entering at the qualifying time, the fudge factor and
// the proof text.

#include "analysis/entry_time.h"
#include "analysis_fixture.h"

#include "model/database_index.h"
#include "platform/user_defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeEvent;
using test::makeMeet;
using test::makeSwim;

TEST(QualifyingTimes, IsMet)
{
    QualifyingTimes q;
    q.fasterY = 60.0;
    q.slowerS = 70.0;
    q.fasterL = 65.0;
    q.slowerL = 60.0;
    struct Case {
        double time;
        Course course;
        bool met;
    };
    const std::vector<Case> cases{
        {59.99, Course::scy, true},  {60.0, Course::scy, true},  {60.01, Course::scy, false},
        {0.0, Course::scy, false},   {-1.0, Course::scy, false}, {65.0, Course::scm, false}, // faster than slower-than
        {70.0, Course::scm, true},   {80.0, Course::scm, true},  {62.0, Course::lcm, true},
        {59.0, Course::lcm, false},  {66.0, Course::lcm, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " in course " << int(c.course));
        EXPECT_EQ(isMet(q, c.time, c.course), c.met);
    }
    EXPECT_TRUE(isMet(QualifyingTimes{}, 0, Course::lcm)) << "a course without cuts is met by anything";
    EXPECT_FALSE(hasQualifyingTimes(QualifyingTimes{}));
    // Dive points count as a qualifying standard although no course has a time cut.
    QualifyingTimes dive;
    dive.divePoints = 150;
    EXPECT_TRUE(hasQualifyingTimes(dive));
}

// Holds one swimmer, a past meet where swims are made and the meet being entered. Tests change
// `meet`, `event` and `db` directly and then call entry(), which brings the database into line
// before it searches.
class EntryTimeTest : public ::testing::Test {
protected:
    Athlete swimmer = makeAthlete(QStringLiteral("Ames"), QStringLiteral("Ann"));
    Meet source = makeMeet(QStringLiteral("Winter Open"), localMoment(2024, 3, 5, 9));
    Meet meet = makeMeet(QStringLiteral("Champs"), localMoment(2024, 7, 20, 9), QStringLiteral("L"));
    MeetEvent event = makeEvent(Stroke::free, 100);
    TeamDatabase db;

    void SetUp() override
    {
        db.athletes = {swimmer};
        // The order matters: entry() overwrites index 1 with the current `meet`, and the meet-type
        // test edits the source meet at index 0.
        db.meets = {source, meet};
    }

    // The stroke and distance match `event`, so a swim made here is a candidate for the entry
    // unless one of the meet's rules excludes it.
    SwimResult swim(Course course, double time, const Meet& at)
    {
        return makeSwim(swimmer, at, Stroke::free, 100, course, time);
    }
    SwimResult swim(Course course, double time) { return swim(course, time, source); }

    EntryTime entry(const MeetEntry* e = nullptr)
    {
        // `db` holds its own copy of the meet, so a test's later edits to `meet` must be copied
        // in. The index is built after that, anew on each call, because tests replace the results
        // and meets between calls.
        db.meets[1] = meet;
        const DatabaseIndex index(db);
        return entryTime(swimmer, event, meet, e, db, index);
    }
};

// The 55.0 swim would be found by a search, so getting 0.0 back shows that a typed time wins. It
// also shows that a typed zero is a time, distinct from an entry with no custom time.
TEST_F(EntryTimeTest, TypedTimesAreTakenAsTheyStand)
{
    MeetEntry typed;
    typed.customTime = 0.0;
    db.results = {swim(Course::lcm, 55.0)};
    EntryTime e = entry(&typed);
    EXPECT_EQ(e.time, 0.0);
    EXPECT_TRUE(e.isCustom);
    EXPECT_TRUE(e.meetsCut) << "no cuts on the event";
    EXPECT_EQ(e.proof, QStringLiteral("Custom time"));
    EXPECT_EQ(e.course, Course::lcm) << "no custom course: the meet's first course letter";

    meet.courseMode.raw = QStringLiteral("LO");
    typed.customTime = 61.0;
    EXPECT_EQ(entry(&typed).course, Course::lcm);
    typed.customCourse = Course::scy;
    EXPECT_EQ(entry(&typed).course, Course::scy);

    // Missing the cut by less than the fudge factor still misses it.
    typed.customCourse = Course::lcm;
    event.qualifying.fasterL = 60.0;
    // Five percent off 61.0 is 57.95, well inside the 60.0 cut, so a searched pick would have been
    // saved. A typed time gets no such allowance.
    meet.eligibility.fudgeFactorPercent = 5;
    e = entry(&typed);
    EXPECT_FALSE(e.meetsCut);
    EXPECT_FALSE(e.usedFudge);
    EXPECT_FALSE(e.converted);
}

// The fudge factor shrinks the time only for the comparison with the cut. The entry keeps the swum
// 61.0, and usedFudge records that the cut was met through the allowance.
TEST_F(EntryTimeTest, TheFudgeFactorSavesAPickWithoutChangingItsTime)
{
    event.qualifying.fasterL = 60.0;
    db.results = {swim(Course::lcm, 61.0)};
    meet.eligibility.fudgeFactorPercent = 2; // 61.00 × 0.98 = 59.78
    EntryTime e = entry();
    EXPECT_EQ(e.time, 61.0);
    EXPECT_EQ(e.course, Course::lcm);
    EXPECT_TRUE(e.meetsCut);
    EXPECT_TRUE(e.usedFudge);
    EXPECT_EQ(e.proof, QStringLiteral("Winter Open 3/5/2024"));

    meet.eligibility.fudgeFactorPercent = 1; // 60.39: still too slow
    e = entry();
    EXPECT_FALSE(e.meetsCut);
    EXPECT_FALSE(e.usedFudge);

    // The 1 percent factor is still set, but shrinking 65.0 gives 64.35, which is even further
    // from a slower-than cut of 70.0.
    event.qualifying = {};
    event.qualifying.slowerL = 70.0;
    db.results = {swim(Course::lcm, 65.0)};
    EXPECT_FALSE(entry().meetsCut) << "faster than the slower-than cut";
}

// The letters give the order of the walk: L, then S, then Y. The long course swim of 61.0 misses
// 60.0, so the walk goes on to short course metres, where 58.5 beats 59.0. That swim is entered in
// its own course, hence no conversion.
TEST_F(EntryTimeTest, ThreeCourseWalkEntersTheFirstCourseThatMeetsItsCut)
{
    meet.courseMode.raw = QStringLiteral("LSY");
    event.qualifying.fasterL = 60.0;
    event.qualifying.fasterS = 59.0;
    const SwimResult longCourse = swim(Course::lcm, 61.0);
    const SwimResult shortMetres = swim(Course::scm, 58.5);
    db.results = {longCourse, shortMetres};
    EntryTime e = entry();
    EXPECT_EQ(e.time, 58.5);
    EXPECT_EQ(e.course, Course::scm);
    EXPECT_FALSE(e.converted);
    EXPECT_TRUE(e.meetsCut);

    // No course meets its cut: the swim of the first course that had one.
    db.results = {longCourse, swim(Course::scm, 59.5)};
    e = entry();
    EXPECT_EQ(e.time, 61.0);
    EXPECT_EQ(e.course, Course::lcm);
    EXPECT_FALSE(e.meetsCut);

    // With only a later course swum, that course is the fallback.
    db.results = {swim(Course::scy, 70.0)};
    e = entry();
    EXPECT_EQ(e.course, Course::scy);
    EXPECT_TRUE(e.meetsCut) << "yards has no cut";
}

// The swim of 66.12 misses the 65.0 cut, so the entry takes the cut itself as its time. The proof
// then has to carry what was really swum: 66.12 seconds becomes 1:06.12, followed by the course
// letter.
TEST_F(EntryTimeTest, EnteringAtTheQualifyingTimeNamesTheSwimInTheProof)
{
    meet.courseMode.raw = QStringLiteral("LSY");
    meet.eligibility.enterAtMinimumQualifyingTime = true;
    meet.eligibility.fudgeFactorPercent = 5; // not consulted
    event.qualifying.fasterL = 65.0;
    db.results = {swim(Course::lcm, 66.12)};
    const EntryTime e = entry();
    EXPECT_EQ(e.time, 65.0);
    EXPECT_EQ(e.course, Course::lcm);
    EXPECT_TRUE(e.meetsCut);
    EXPECT_FALSE(e.usedFudge);
    EXPECT_FALSE(e.isCustom);
    EXPECT_EQ(e.proof, QStringLiteral("Winter Open 3/5/2024 (1:06.12L)"));

    // Only three-course modes enter at the qualifying time.
    for (const char* mode : {"L", "LO"}) {
        SCOPED_TRACE(mode);
        meet.courseMode.raw = QString::fromLatin1(mode);
        const EntryTime plain = entry();
        EXPECT_EQ(plain.time, 66.12);
        EXPECT_TRUE(plain.meetsCut) << "the fudge factor applies here";
        EXPECT_TRUE(plain.usedFudge);
    }
}

TEST_F(EntryTimeTest, EnteringAtTheQualifyingTimeWritesTheUsersDecimalMark)
{
    QTemporaryDir dir;
    // The decimal mark is read from the shared user defaults, so they are pointed at a temporary
    // file before the setting is changed.
    UserDefaults::useFile(dir.filePath(QStringLiteral("defaults.ini")));
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    meet.courseMode.raw = QStringLiteral("LSY");
    meet.eligibility.enterAtMinimumQualifyingTime = true;
    event.qualifying.fasterL = 65.0;
    db.results = {swim(Course::lcm, 66.12)};
    // The proof is taken while the comma is in force. The setting is then removed and the defaults
    // moved to another file before the check, so that the comma does not reach later tests in the
    // same process.
    const QString proof = entry().proof;
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
    UserDefaults::useFile(dir.filePath(QStringLiteral("after.ini")));
    EXPECT_EQ(proof, QStringLiteral("Winter Open 3/5/2024 (1:06,12L)"));
}

// Without a swim the entry has time 0 and an empty proof, and its course falls back to the letter
// of the meet's mode.
TEST_F(EntryTimeTest, NoTimeMeetsOnlyAnEventWithoutQualifyingTimes)
{
    EntryTime e = entry();
    EXPECT_EQ(e.time, 0.0);
    EXPECT_EQ(e.course, Course::lcm);
    EXPECT_TRUE(e.meetsCut);
    EXPECT_EQ(e.proof, QString());

    // A course without time cuts is met even by 0, so this failure comes from the event having
    // qualifying times at all.
    event.qualifying.divePoints = 200; // dive points alone are qualifying times
    e = entry();
    EXPECT_FALSE(e.meetsCut);
}

// The meet is long course only and the swimmer has just a yards swim, so the pick is converted.
// The original time and course stay beside it; the converted figure is not pinned here, only that
// it differs from 52.0.
TEST_F(EntryTimeTest, ConvertedPickCarriesItsSource)
{
    db.results = {swim(Course::scy, 52.0)};
    const EntryTime e = entry();
    EXPECT_TRUE(e.converted);
    EXPECT_EQ(e.course, Course::lcm);
    EXPECT_NE(e.time, 52.0);
    EXPECT_EQ(e.sourceTime, 52.0);
    EXPECT_EQ(e.sourceCourse, Course::scy);
}

TEST_F(EntryTimeTest, ThePicksMeetIsMissing)
{
    // This meet is never added to `db.meets`, so the result points at a meet that cannot be looked
    // up. The swim still counts, and the proof, normally name, space and date, shrinks to the
    // space.
    const Meet deleted = makeMeet(QStringLiteral("Gone"), localMoment(2023, 1, 1));
    db.results = {swim(Course::lcm, 60.0, deleted)};
    const EntryTime e = entry();
    EXPECT_EQ(e.time, 60.0);
    EXPECT_EQ(e.proof, QStringLiteral(" "));
}

// The four swims are 58.0 at the old meet, 59.0 leading off, 57.0 on a later leg and 60.0 as
// exhibition. Each step changes one rule, so the time returned tells which swims are still
// allowed. The 57.0 is the fastest and must not appear.
TEST_F(EntryTimeTest, TheMeetsRulesChooseTheSwims)
{
    Meet old = makeMeet(QStringLiteral("Old"), localMoment(2023, 1, 7));
    old.meetTypeCode = QStringLiteral("HS");
    // Appended last, so that indexes 0 and 1 keep their meaning for entry() and for the edit
    // further down.
    db.meets.append(old);
    const SwimResult oldSwim = swim(Course::lcm, 58.0, old);
    SwimResult leadOff = swim(Course::lcm, 59.0);
    leadOff.legType = LegType::leadOff;
    SwimResult laterLeg = swim(Course::lcm, 57.0);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult exhibition = swim(Course::lcm, 60.0);
    exhibition.isExhibition = true;
    db.results = {oldSwim, leadOff, laterLeg, exhibition};

    EXPECT_EQ(entry().time, 58.0);
    meet.eligibility.useTimesSince = localMoment(2024, 1, 1);
    EXPECT_EQ(entry().time, 59.0) << "lead-off legs count by default";
    db.preferences.useRelayLeadOffSplits = false;
    EXPECT_EQ(entry().time, 60.0) << "exhibition swims count, later legs never";

    meet.eligibility.useTimesSince.reset();
    meet.eligibility.restrictBestTimesToMeetType = true;
    EXPECT_EQ(entry().time, 58.0) << "a meet without a type code restricts nothing";
    meet.meetTypeCode = QStringLiteral("AG");
    EXPECT_EQ(entry().time, 0.0) << "no meet of that type";
    // The source meet now matches, but the lead-off preference is still off from the earlier step,
    // so the pick is the exhibition 60.0 and not the 59.0.
    db.meets[0].meetTypeCode = QStringLiteral("AG");
    EXPECT_EQ(entry().time, 60.0);
}

} // namespace
} // namespace qvl
