// Relay seed times and where they come from.

#include "analysis/relay_seed.h"
#include "analysis_fixture.h"

#include "model/course_conversion.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeMeet;
using test::makeSwim;

// Checks how a relay entry gets its seed: the time, its course, whether it was converted and the
// text that names the source. A test fills db with hand-keyed bests, results or leg swims and
// calls seed(), which builds a new DatabaseIndex and passes the meet found there to
// relayEntrySeed. Since db holds its own copy of meet, a change to the fixture's meet counts once
// it is written back to db.meets. Two later tests call relayLegBest and relaySeedTime directly and
// also build their index after changing db.
class RelaySeedTest : public ::testing::Test {
protected:
    Team sharks;
    // Swims are placed in past and entries in meet, so the name and date of past turn up in the
    // source text of results.
    Meet past = makeMeet(QStringLiteral("Fall Classic"), localMoment(2023, 11, 4, 9));
    Meet meet = makeMeet(QStringLiteral("Winter Open"), localMoment(2024, 3, 1, 9));
    MeetEvent free200;
    MeetEvent medley200;
    TeamDatabase db;

    void SetUp() override
    {
        sharks.code = QStringLiteral("SHK");
        free200.isRelay = true;
        free200.distance = 200;
        // The copy takes free200's id as well, so the two events differ in stroke alone; the tests
        // hand the event itself to relayEntrySeed beside the entry.
        medley200 = free200;
        medley200.stroke = Stroke::im;
        db.teams = {sharks};
        // The order matters: useMeetCourse writes to position 1, which must stay the place of
        // meet.
        db.meets = {past, meet};
    }

    MeetEntry relay(const QString& letter, const MeetEvent& event)
    {
        MeetEntry e;
        e.meetID = meet.id;
        e.eventID = event.id;
        e.teamID = sharks.id;
        e.isRelay = true;
        e.relayLetter = letter;
        return e;
    }

    // Stroke, distance and gender are fixed at free, 200 and female. SetUp gives free200 no stroke
    // or gender, so its defaults have to match these for a record to be found.
    RelayBestTime handKeyed(const QString& letter, double time, Course course = Course::scy)
    {
        RelayBestTime b;
        b.teamID = sharks.id;
        b.stroke = Stroke::free;
        b.distance = 200;
        b.gender = Gender::female;
        b.letter = letter;
        b.time = time;
        b.course = course;
        return b;
    }

    SwimResult relaySwim(const QString& letter, double time, Course course = Course::scy)
    {
        SwimResult r;
        r.meetID = past.id;
        r.teamID = sharks.id;
        r.isRelay = true;
        r.relayLetter = letter;
        r.gender = Gender::female;
        r.stroke = Stroke::free;
        r.distance = 200;
        r.course = course;
        r.time = time;
        return r;
    }

    // A fresh index for each call takes in the records a test has just put into db. The meet is
    // looked up there too, so it must be in db.meets before the call.
    std::optional<RelayEntrySeed> seed(const MeetEntry& entry, const MeetEvent& event)
    {
        const DatabaseIndex index(db);
        const Meet* m = index.meet(meet.id);
        return relayEntrySeed(entry, event, *m, db, index);
    }

    // Changes both copies of the meet, because seed() reads the one in db and later code may read
    // the fixture's.
    void useMeetCourse(const QString& mode)
    {
        meet.courseMode.raw = mode;
        db.meets[1] = meet;
    }
};

TEST_F(RelaySeedTest, CustomTimeComesFirstInItsOwnCourse)
{
    // At 101.0 this is faster than the custom 105.67, so the custom time wins by its rank and not
    // by speed.
    db.relayBestTimes = {handKeyed(QStringLiteral("A"), 101.0)};
    // A custom time without a course of its own takes the meet's course, here long course; the
    // second check then sets yards on the entry and expects yards back.
    useMeetCourse(QStringLiteral("L"));
    MeetEntry e = relay(QStringLiteral("A"), free200);
    e.customTime = 105.67;
    EXPECT_EQ(seed(e, free200), (RelayEntrySeed{105.67, Course::lcm, false, QStringLiteral("Custom time")}));
    e.customCourse = Course::scy;
    EXPECT_EQ(seed(e, free200), (RelayEntrySeed{105.67, Course::scy, false, QStringLiteral("Custom time")}));
    e.customTime = 0;
    // Ten characters are just "Hand-keyed". The rest of the text is left out of the comparison,
    // since a yards record in a long-course meet also gets a conversion note.
    EXPECT_EQ(seed(e, free200)->source.left(10), QStringLiteral("Hand-keyed")) << "a custom 0 is skipped";
}

TEST_F(RelaySeedTest, HandKeyedBestsMatchTeamAndLetterExactly)
{
    // At 99.0 the lower-case record would beat both "A" records if letters were compared without
    // case.
    RelayBestTime lower = handKeyed(QStringLiteral("a"), 99.0);
    RelayBestTime noTeam = handKeyed(QStringLiteral("B"), 98.0);
    noTeam.teamID.reset();
    RelayBestTime slowerA = handKeyed(QStringLiteral("A"), 103.0);
    RelayBestTime fasterA = handKeyed(QStringLiteral("A"), 102.0);
    fasterA.meetName = QStringLiteral("Winter Open");
    fasterA.date = localMoment(2024, 3, 5);
    // A time of 0 would be the fastest of all if it were taken as a swim, so it has to be passed
    // over.
    RelayBestTime zero = handKeyed(QStringLiteral("A"), 0);
    db.relayBestTimes = {lower, noTeam, slowerA, fasterA, zero};

    // Of 103.0 and 102.0 the faster one is taken, and its meet name and date are added to the
    // source text.
    EXPECT_EQ(seed(relay(QStringLiteral("A"), free200), free200),
              (RelayEntrySeed{102.0, Course::scy, false, QStringLiteral("Hand-keyed \u00B7 Winter Open 3/5/2024")}));
    // "B" has only a record without a team, which is not the team's.
    EXPECT_FALSE(seed(relay(QStringLiteral("B"), free200), free200));
    // An entry without a team does match the record without a team, so an empty team equals an
    // empty team here and is no wildcard.
    MeetEntry teamless = relay(QStringLiteral("B"), free200);
    teamless.teamID.reset();
    EXPECT_EQ(seed(teamless, free200), (RelayEntrySeed{98.0, Course::scy, false, QStringLiteral("Hand-keyed")}));
    // Another stroke or gender does not count.
    MeetEvent boys = free200;
    boys.gender = Gender::male;
    EXPECT_FALSE(seed(relay(QStringLiteral("A"), boys), boys));
}

TEST_F(RelaySeedTest, OtherCoursesAreConvertedAndWinOnlyWhenStrictlyFaster)
{
    useMeetCourse(QStringLiteral("L"));
    // The expected time comes from the same conversion with the same preferences, so the test
    // holds no conversion factor of its own.
    const ConvertedTime fromYards =
        convertSwimTime(100.0, Course::scy, Course::lcm, Stroke::free, 200, true, Gender::female, db.preferences);
    // The checks below rest on these two facts: the yards time really is converted, and the result
    // is faster than the long-course 115.0.
    ASSERT_TRUE(fromYards.converted);
    ASSERT_LT(fromYards.time, 115.0);

    RelayBestTime yards = handKeyed(QStringLiteral("A"), 100.0);
    yards.meetName = QStringLiteral("Winter Open");
    yards.date = localMoment(2024, 3, 5);
    // The long-course record stands first in the list, so taking the yards record shows that speed
    // decides and not position.
    db.relayBestTimes = {handKeyed(QStringLiteral("A"), 115.0, Course::lcm), yards};
    EXPECT_EQ(seed(relay(QStringLiteral("A"), free200), free200),
              (RelayEntrySeed{fromYards.time, Course::lcm, true,
                              QStringLiteral("Hand-keyed \u00B7 Winter Open 3/5/2024 (converted from SCY)")}));

    // Equal after conversion: yards come first and stay.
    db.relayBestTimes = {handKeyed(QStringLiteral("A"), fromYards.time, Course::lcm), yards};
    // Both sides are the same number here, and converted being true shows that the yards record
    // was kept.
    EXPECT_TRUE(seed(relay(QStringLiteral("A"), free200), free200)->converted);
    // Slower after conversion: the long-course time.
    db.relayBestTimes = {handKeyed(QStringLiteral("A"), fromYards.time - 0.01, Course::lcm), yards};
    // One hundredth is enough to change the choice. This record has no meet name, so its source is
    // the bare "Hand-keyed".
    EXPECT_EQ(seed(relay(QStringLiteral("A"), free200), free200),
              (RelayEntrySeed{fromYards.time - 0.01, Course::lcm, false, QStringLiteral("Hand-keyed")}));
}

TEST_F(RelaySeedTest, ResultsCompareLettersWithoutCase)
{
    SwimResult b = relaySwim(QStringLiteral("b"), 104.5);
    SwimResult a = relaySwim(QStringLiteral("A"), 106.0);
    // The disqualified 100.0 and the other team's 99.0 are both faster than the valid "A" at
    // 106.0, so either would show up as the seed if it were let through.
    SwimResult dq = relaySwim(QStringLiteral("A"), 100.0);
    dq.status = ResultStatus::dq;
    SwimResult otherTeam = relaySwim(QStringLiteral("A"), 99.0);
    otherTeam.teamID = QUuid::createUuid();
    db.results = {b, a, dq, otherTeam};

    EXPECT_EQ(seed(relay(QStringLiteral("B"), free200), free200),
              (RelayEntrySeed{104.5, Course::scy, false, QStringLiteral("Results \u00B7 Fall Classic 11/4/2023")}));
    EXPECT_EQ(seed(relay(QStringLiteral("a"), free200), free200)->time, 106.0);
    EXPECT_EQ(seed(relay(QString(), free200), free200)->time, 104.5) << "an empty letter takes any letter";
    // With no "C" swim and no legs on the entry, no source is left and the result is empty.
    EXPECT_FALSE(seed(relay(QStringLiteral("C"), free200), free200));

    // A hand-keyed best comes before results.
    db.relayBestTimes = {handKeyed(QStringLiteral("B"), 110.0)};
    // The stored 110.0 is slower than the swim of 104.5 and still wins, so the order of sources
    // comes before speed.
    EXPECT_EQ(seed(relay(QStringLiteral("B"), free200), free200)->time, 110.0);
}

// The four leg bests add up to 30.111 + 35.0 + 28.0 + 25.0 = 118.111, which is expected as 118.11.
// The position in relayLegs decides the stroke: back, breast, fly, free.
TEST_F(RelaySeedTest, AggregateOfLegBestsNeedsFourSwimmersWithTimes)
{
    const Stroke strokes[] = {Stroke::back, Stroke::breast, Stroke::fly, Stroke::free};
    const double times[] = {30.111, 35.0, 28.0, 25.0};
    MeetEntry e = relay(QStringLiteral("A"), medley200);
    for (int i = 0; i < 4; ++i) {
        const Athlete a = makeAthlete(QStringLiteral("Leg%1").arg(i));
        db.athletes.append(a);
        // The swimmer's own stroke at 50, and a faster time at another
        // distance or stroke that must not be taken.
        db.results.append(makeSwim(a, past, strokes[i], 50, Course::scy, times[i]));
        db.results.append(makeSwim(a, past, strokes[i], 100, Course::scy, times[i] - 5));
        // The stroke index wraps round, so the last swimmer gets a back 50. A search by distance
        // alone would pick this swim, as it is 3 seconds faster than the leg's own.
        db.results.append(makeSwim(a, past, strokes[(i + 1) % 4], 50, Course::scy, times[i] - 3));
        e.relayLegs.push_back(a.id);
    }
    EXPECT_EQ(seed(e, medley200), (RelayEntrySeed{118.11, Course::scy, false, QStringLiteral("Aggregate of leg bests")}));

    // Each variant starts from the full entry and spoils one leg: cut off, empty, or an unknown
    // swimmer. A sum of three legs would look like a very fast relay, so there must be no seed at
    // all.
    MeetEntry three = e;
    three.relayLegs.resize(3);
    EXPECT_FALSE(seed(three, medley200));
    MeetEntry gap = e;
    gap.relayLegs[2].reset();
    EXPECT_FALSE(seed(gap, medley200));
    MeetEntry unknown = e;
    unknown.relayLegs[1] = QUuid::createUuid();
    EXPECT_FALSE(seed(unknown, medley200));
    MeetEntry swapped = e;
    // After the swap Leg1 swims the back leg. That swimmer's swims are breaststroke 50 and 100 and
    // butterfly 50, so the first leg has no time and the sum fails.
    std::swap(swapped.relayLegs[0], swapped.relayLegs[1]);
    EXPECT_FALSE(seed(swapped, medley200)) << "the back swimmer has no breaststroke 50";
}

TEST_F(RelaySeedTest, LegBestsTakeRelayLegSwimsByTheirRules)
{
    const Athlete ann = makeAthlete(QStringLiteral("Ames"));
    db.athletes = {ann};
    SwimResult later = makeSwim(ann, past, Stroke::free, 25, Course::scy, 12.5);
    later.legType = LegType::nonLeadOff;
    SwimResult leadOff = makeSwim(ann, past, Stroke::free, 25, Course::scy, 12.0);
    leadOff.legType = LegType::leadOff;
    SwimResult exhibition = makeSwim(ann, past, Stroke::free, 25, Course::scy, 13.0);
    exhibition.isExhibition = true;
    MeetEvent short4 = free200;
    // With an event distance of 0 the 25-yard swims below are still found, so a leg of such a
    // relay counts as a 25.
    short4.distance = 0;

    struct Case {
        const char* name;
        std::vector<SwimResult> swims;
        bool leadOffsCount;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"later leg counts without the preference", {later}, false, 12.5},
        {"lead-off only with the preference", {later, leadOff}, false, 12.5},
        {"lead-off with the preference", {later, leadOff}, true, 12.0},
        {"exhibition counts", {exhibition}, false, 13.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Swims and preference are both replaced before the index is built, so no case sees the
        // data of the one before.
        db.results = QList<SwimResult>(c.swims.begin(), c.swims.end());
        db.preferences.useRelayLeadOffSplits = c.leadOffsCount;
        const DatabaseIndex index(db);
        const std::optional<BestTime> best = relayLegBest(ann.id, 0, short4, meet, db, index);
        // Comparing optionals reports a missing best as a failed check instead of reading from an
        // empty value.
        EXPECT_EQ(best ? std::optional<double>(best->time) : std::nullopt, c.expected);
    }
    const DatabaseIndex index(db);
    EXPECT_FALSE(relayLegBest(std::nullopt, 0, short4, meet, db, index));
}

// The list seed: custom time, else fastest relay swim, else stored best;
// nothing converted between courses.
TEST_F(RelaySeedTest, ListSeedTakesTheFirstSourceThatHasATime)
{
    free200.gender = Gender::female;
    // Returns a bare time, where 0.0 stands for no seed; course and source are not part of this
    // answer.
    const auto listSeed = [this](const MeetEntry& entry) {
        const DatabaseIndex index(db);
        return relaySeedTime(entry, free200, *index.meet(meet.id), db, index);
    };
    MeetEntry entry = relay(QStringLiteral("A"), free200);
    EXPECT_EQ(listSeed(entry), 0.0); // nothing anywhere

    // A stored B at 1:45.00 first, then an A at 1:40.00: the letter picks the
    // first equal one even when slower; another letter, or one that differs
    // in case, takes the fastest.
    db.relayBestTimes = {handKeyed(QStringLiteral("B"), 105.0), handKeyed(QStringLiteral("A"), 100.0)};
    const struct {
        const char* letter;
        double seed;
    } letters[] = {{"B", 105.0}, {"C", 100.0}, {"a", 100.0}};
    // This differs from relayEntrySeed, where a letter without a record of its own got nothing
    // although the team had other letters stored.
    for (const auto& c : letters) {
        entry.relayLetter = QString::fromLatin1(c.letter);
        EXPECT_EQ(listSeed(entry), c.seed) << c.letter;
    }

    // Swims in another course, DQ'd, or without a time are no candidates and
    // leave the stored times in charge.
    SwimResult longCourse = relaySwim(QStringLiteral("A"), 90.0, Course::lcm);
    SwimResult dq = relaySwim(QStringLiteral("A"), 91.0);
    dq.status = ResultStatus::dq;
    SwimResult noTime = relaySwim(QStringLiteral("A"), 0);
    db.results = {longCourse, dq, noTime};
    entry.relayLetter = QStringLiteral("B");
    EXPECT_EQ(listSeed(entry), 105.0);

    // A real swim wins over a faster stored time, whatever its letter.
    db.results.append(relaySwim(QStringLiteral("D"), 110.0));
    // The only valid swim is the "D" at 110.0. It replaces the stored 105.0 for "B", so here a
    // swim's letter is not compared with the entry's.
    EXPECT_EQ(listSeed(entry), 110.0);

    // Another team's faster swim counts only for an entry without a team.
    SwimResult other = relaySwim(QStringLiteral("A"), 95.0);
    other.teamID = QUuid::createUuid();
    db.results.append(other);
    EXPECT_EQ(listSeed(entry), 110.0);
    entry.teamID.reset();
    // Without a team on the entry the swims of both teams are candidates, and the fastest is 95.0.
    EXPECT_EQ(listSeed(entry), 95.0);

    // A custom time of 0 is skipped; one above 0 beats a faster swim.
    entry.customTime = 0;
    EXPECT_EQ(listSeed(entry), 95.0);
    entry.customTime = 120.0;
    EXPECT_EQ(listSeed(entry), 120.0);
}

} // namespace
} // namespace qvl
