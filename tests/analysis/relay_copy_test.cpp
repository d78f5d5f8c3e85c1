// Copying relay entries from one meet to another.

#include "analysis/relay_copy.h"
#include "analysis_fixture.h"

#include "model/team_database.h"

#include <gtest/gtest.h>

namespace qvl {
namespace relay_copy_test {
namespace {

using test::localMoment;
using test::makeMeet;

// Passed in as the current time, so createdAt of a copy can be compared exactly.
const QDateTime kNow = localMoment(2024, 2, 20, 18);

// Every event is a 200 free relay; unless a test changes more, two events differ only in number,
// ages and rounds. The default "F" is an event with finals only, and "PF" adds prelims.
MeetEvent relayEvent(qint64 number, qint64 low, qint64 high, const char* rounds = "F")
{
    MeetEvent e;
    e.number = number;
    e.isRelay = true;
    e.stroke = Stroke::free;
    e.distance = 200;
    e.lowAge = low;
    e.highAge = high;
    e.rounds = QString::fromLatin1(rounds);
    return e;
}

// Tests edit the events of source and target and then call store(), because the functions under
// test find the meets by ID in db.
class CopyRelaysTest : public ::testing::Test {
protected:
    Meet source = makeMeet(QStringLiteral("Fall"), localMoment(2023, 11, 4, 9));
    Meet target = makeMeet(QStringLiteral("Winter"), localMoment(2024, 3, 1, 9));
    QUuid team = QUuid::createUuid();
    TeamDatabase db;

    MeetEntry relayIn(const MeetEvent& event, const QString& letter = QStringLiteral("A"))
    {
        MeetEntry e;
        e.meetID = source.id;
        e.eventID = event.id;
        e.teamID = team;
        e.isRelay = true;
        e.relayLetter = letter;
        // Five slots, one of them empty, so a copy that dropped gaps or cut the list after four
        // legs would differ.
        e.relayLegs = {QUuid::createUuid(), std::nullopt, QUuid::createUuid(), QUuid::createUuid(),
                       QUuid::createUuid()};
        return e;
    }

    // Replaces the stored meets with fresh copies and leaves the entries alone. It has to be
    // called again after each change to source or target.
    void store() { db.meets = {source, target}; }

    // The entries built by relayIn belong to the source meet, so whatever turns up here was made
    // by copyRelays.
    QList<MeetEntry> copiesIn(const MeetEvent& event) const
    {
        QList<MeetEntry> list;
        for (const MeetEntry& e : db.entries)
            if (e.meetID == target.id && e.eventID == event.id)
                list.append(e);
        return list;
    }
};

TEST_F(CopyRelaysTest, CopyCarriesTheRelayWithoutHeatLaneOrResults)
{
    // The numbers 3 and 7 differ on purpose: events are paired by what they are, not by their
    // number.
    const MeetEvent from = relayEvent(3, 11, 12, "PF");
    const MeetEvent to = relayEvent(7, 11, 12, "PF");
    source.events = {from};
    target.events = {to};
    store();
    MeetEntry r = relayIn(from);
    // Nearly every field gets a value, including those that must stay behind, so that the
    // comparison with expected covers both kinds.
    r.athleteID = QUuid::createUuid();
    r.prelimRelayLegs = RelayLegs{QUuid::createUuid()};
    r.relayLegSplits = std::vector<double>{25.0};
    r.customTime = 101.5;
    r.customCourse = Course::scm;
    r.isExhibition = true;
    r.isBonus = true;
    r.isAlternate = true;
    r.isRelayOnly = true;
    r.heat = 2;
    r.lane = 3;
    r.prelimHeat = 1;
    r.prelimLane = 6;
    r.isScratched = false;
    r.manualAthleteName = QStringLiteral("Team");
    r.diveList = QStringList{QStringLiteral("101A")};
    r.notes = QStringLiteral("Leg 2: Zoe");
    db.entries = {r};

    EXPECT_EQ(copyRelays(source.id, target.id, db, std::nullopt, true, kNow), 1);
    ASSERT_EQ(db.entries.size(), 2);
    // Starts from a blank entry and sets only what a copy may carry. Comparing whole entries then
    // also catches athlete, splits, heats, lanes, the alternate and relay-only flags, the manual
    // name or the dive list if they came along.
    MeetEntry expected;
    // The ID of the copy is not known beforehand, so it is taken over here and checked to be a new
    // one below.
    expected.id = db.entries.at(1).id;
    expected.meetID = target.id;
    expected.eventID = to.id;
    expected.teamID = team;
    expected.isRelay = true;
    expected.relayLetter = QStringLiteral("A");
    expected.relayLegs = r.relayLegs;
    expected.prelimRelayLegs = r.prelimRelayLegs;
    expected.customTime = 101.5;
    expected.customCourse = Course::scm;
    expected.isExhibition = true;
    expected.isBonus = true;
    expected.notes = r.notes;
    expected.createdAt = kNow;
    EXPECT_EQ(db.entries.at(1), expected);
    EXPECT_NE(expected.id, r.id);
    EXPECT_EQ(db.entries.at(0), r);

    // Twice adds nothing: the slot is taken.
    EXPECT_EQ(copyRelays(source.id, target.id, db, std::nullopt, true, kNow), 0);
    // The preview holds the number that would be copied, then the number skipped.
    EXPECT_EQ(copyRelaysPreview(source.id, target.id, db, std::nullopt), (RelayCopyPreview{0, 1}));
}

TEST_F(CopyRelaysTest, SeedTimesOnlyWhenKeptAndPrelimLegsOnlyBeyondFinalsOnly)
{
    const MeetEvent from = relayEvent(3, 0, 109, "PF");
    source.events = {from};
    // Finals only, so there is no prelim round for the prelim legs of the source relay.
    MeetEvent finalsOnly = relayEvent(5, 0, 109, "F");
    target.events = {finalsOnly};
    store();
    MeetEntry r = relayIn(from);
    r.prelimRelayLegs = RelayLegs{QUuid::createUuid()};
    r.customTime = 101.5;
    r.customCourse = Course::scm;
    db.entries = {r};
    // The false means that seed times are not kept, which clears both the time and the course it
    // was swum in.
    EXPECT_EQ(copyRelays(source.id, target.id, db, std::nullopt, false, kNow), 1);
    const MeetEntry copy = db.entries.at(1);
    EXPECT_FALSE(copy.prelimRelayLegs);
    EXPECT_FALSE(copy.customTime);
    EXPECT_FALSE(copy.customCourse);
}

TEST_F(CopyRelaysTest, AgeGroupsMatchExactlyAndOpenEventsMatchAnyOpenBounds)
{
    const MeetEvent juniors = relayEvent(1, 11, 12);
    // Open up to 99 here and up to 109 in the target: both count as open, so the two events belong
    // together.
    const MeetEvent open99 = relayEvent(2, 0, 99);
    MeetEvent boys = relayEvent(3, 0, 109);
    boys.gender = Gender::male;
    source.events = {juniors, open99, boys};

    MeetEvent teens = relayEvent(10, 13, 14);
    MeetEvent wideJuniors = relayEvent(11, 11, 109);
    MeetEvent open109 = relayEvent(12, 0, 109);
    MeetEvent individualOpen = relayEvent(9, 0, 109);
    individualOpen.isRelay = false;
    MeetEvent resultOpen = relayEvent(8, 0, 99);
    resultOpen.kind = EventKind::result;
    // Near misses surround the one fitting event: 13 to 14 and 11 to 109 are not 11 to 12, event 9
    // is not a relay, and event 8 is of the result kind.
    target.events = {teens, wideJuniors, open109, individualOpen, resultOpen};
    store();
    db.entries = {relayIn(juniors), relayIn(open99), relayIn(boys)};

    // Only the open relay finds its event. The juniors lack an exact 11 to 12, and the boys' relay
    // has no event of its gender.
    EXPECT_EQ(copyRelaysPreview(source.id, target.id, db, std::nullopt), (RelayCopyPreview{1, 2}));
    EXPECT_EQ(copyRelays(source.id, target.id, db, std::nullopt, true, kNow), 1);
    EXPECT_EQ(copiesIn(open109).size(), 1);

    MeetEvent sameJuniors = relayEvent(13, 11, 12);
    // Changes only the member, so store() must follow before copyRelays can see the new event.
    target.events.push_back(sameJuniors);
    store();
    // The open relay was copied by the first run and its slot is taken, so only the juniors' relay
    // is new.
    EXPECT_EQ(copyRelays(source.id, target.id, db, std::nullopt, true, kNow), 1);
    EXPECT_EQ(copiesIn(sameJuniors).size(), 1);
    EXPECT_TRUE(copiesIn(teens).isEmpty());
    EXPECT_TRUE(copiesIn(wideJuniors).isEmpty());

    EXPECT_EQ(matchingRelayEvent(open99, target)->id, open109.id);
    EXPECT_EQ(matchingRelayEvent(juniors, target)->id, sameJuniors.id);
    // The result is empty when no event fits, so it must be tested before it is dereferenced.
    EXPECT_FALSE(matchingRelayEvent(boys, target));
}

TEST_F(CopyRelaysTest, TeamFilterSameMeetUnknownMeetsAndSkippedRelays)
{
    const MeetEvent from = relayEvent(1, 0, 109);
    // Never added to the source meet, so an entry pointing to it has no event to be paired by.
    const MeetEvent gone = relayEvent(2, 0, 109);
    source.events = {from};
    target.events = {relayEvent(4, 0, 109)};
    store();
    MeetEntry ours = relayIn(from);
    MeetEntry ourB = relayIn(from, QStringLiteral("B"));
    MeetEntry sameLetter = relayIn(from);
    MeetEntry theirs = relayIn(from);
    theirs.teamID = QUuid::createUuid();
    MeetEntry noTeam = relayIn(from);
    noTeam.teamID.reset();
    MeetEntry missingEvent = relayIn(gone);
    MeetEntry noEvent = relayIn(from);
    noEvent.eventID.reset();
    MeetEntry individual = relayIn(from);
    individual.isRelay = false;
    // Eight entries, of which five are relays of the team: ours, ourB, sameLetter, missingEvent
    // and noEvent.
    db.entries = {ours, ourB, sameLetter, theirs, noTeam, missingEvent, noEvent, individual};
    const auto before = db.entries;

    EXPECT_EQ(copyRelays(source.id, source.id, db, team, true, kNow), 0);
    // Copying a meet onto itself is refused, and all five relays count as skipped; the individual
    // entry is no relay and is not counted.
    EXPECT_EQ(copyRelaysPreview(source.id, source.id, db, team), (RelayCopyPreview{0, 5}));
    EXPECT_EQ(copyRelays(source.id, QUuid::createUuid(), db, team, true, kNow), 0);
    EXPECT_EQ(copyRelays(QUuid::createUuid(), target.id, db, team, true, kNow), 0);
    // The three refused calls must leave the entries untouched.
    EXPECT_EQ(db.entries, before);

    // Of the team's five relays, A and B copy; the second A, the relay of a
    // missing event and the one without an event do not.
    EXPECT_EQ(copyRelaysPreview(source.id, target.id, db, team), (RelayCopyPreview{2, 3}));
    EXPECT_EQ(db.entries, before) << "the preview changes nothing";
    EXPECT_EQ(copyRelays(source.id, target.id, db, team, true, kNow), 2);
    // Without a team, the other team's and the team-less relays follow; the
    // team's own are taken now.
    EXPECT_EQ(copyRelaysPreview(source.id, target.id, db, std::nullopt), (RelayCopyPreview{2, 5}));
}

} // namespace
} // namespace relay_copy_test
} // namespace qvl
