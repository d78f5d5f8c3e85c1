// Lineups written into relay entries, and building the relays of a meet.

#include "analysis/relay_entries.h"
#include "analysis_fixture.h"

#include "model/team_database.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace relay_entries_test {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeMeet;
using test::makeSwim;

const QDateTime kNow = localMoment(2024, 2, 20, 18);
// Given to entries that exist before a call, while kNow is passed to it, so createdAt shows
// whether an entry was updated or newly made.
const QDateTime kEarlier = localMoment(2024, 1, 5, 8);

// Each leg gets a quarter of the total, which adds up for four swimmers: 100.0 gives legs of 25.0.
// The total is stored as given, not summed from the legs.
RelayLineup lineupOf(const QString& letter, std::vector<QUuid> swimmers, double total)
{
    RelayLineup l;
    l.letter = letter;
    for (const QUuid& id : swimmers)
        l.legs.push_back({id, Stroke::free, total / 4, LegType::actual});
    l.total = total;
    return l;
}

std::vector<QUuid> ids(int n)
{
    std::vector<QUuid> list;
    for (int i = 0; i < n; ++i)
        list.push_back(QUuid::createUuid());
    return list;
}

// Turns plain IDs into leg slots, which may be empty in general but are all filled here.
RelayLegs legsOf(const std::vector<QUuid>& swimmers)
{
    return RelayLegs(swimmers.begin(), swimmers.end());
}

// Works on bare IDs: no meet, event, team or athlete is stored in db, only entries, as writing
// lineups is about the entries alone.
class WriteRelayLineupsTest : public ::testing::Test {
protected:
    QUuid meet = QUuid::createUuid();
    QUuid event = QUuid::createUuid();
    QUuid team = QUuid::createUuid();
    TeamDatabase db;

    // An entry as it stands before lineups are written. Random legs, the note and the earlier
    // creation time let tests see what is replaced and what survives.
    MeetEntry relay(const QString& letter, qint64 heat = 0, qint64 lane = 0)
    {
        MeetEntry e;
        e.meetID = meet;
        e.eventID = event;
        e.teamID = team;
        e.isRelay = true;
        e.relayLetter = letter;
        e.relayLegs = legsOf(ids(4));
        e.heat = heat;
        e.lane = lane;
        e.notes = QStringLiteral("Relay ") + letter;
        e.createdAt = kEarlier;
        return e;
    }

    const MeetEntry* find(const QUuid& id) const
    {
        const auto it = std::find_if(db.entries.cbegin(), db.entries.cend(), [&](const MeetEntry& e) { return e.id == id; });
        return it == db.entries.cend() ? nullptr : &*it;
    }
};

TEST_F(WriteRelayLineupsTest, NewEntriesCarryTheLineupAndNothingElse)
{
    const std::vector<QUuid> swimmers = ids(4);
    const QList<MeetEntry> entries =
        relayEntries({lineupOf(QStringLiteral("B"), swimmers, 101.234)}, meet, event, team, kNow);
    ASSERT_EQ(entries.size(), 1);
    // A blank entry plus the fields a lineup supplies; comparing whole entries shows that nothing
    // else is set.
    MeetEntry expected;
    expected.id = entries.at(0).id;
    expected.meetID = meet;
    expected.eventID = event;
    expected.teamID = team;
    expected.isRelay = true;
    expected.relayLetter = QStringLiteral("B");
    expected.relayLegs = legsOf(swimmers);
    // The total of 101.234 is rounded to hundredths for the seed time.
    expected.customTime = 101.23;
    expected.createdAt = kNow;
    EXPECT_EQ(entries.at(0), expected);

    struct Case {
        double total;
        double seed;
    };
    // Halves round up: 59.995 becomes 60.0 and 59.985 becomes 59.99, though a double can hold
    // neither exactly, while 59.994999 stays below the half and gives 59.99.
    for (const Case c : {Case{59.994999, 59.99}, Case{59.995, 60.0}, Case{59.985, 59.99}}) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(relayEntries({lineupOf(QStringLiteral("A"), ids(4), c.total)}, meet, event, team, kNow)
                      .at(0)
                      .customTime,
                  c.seed);
    }
}

TEST_F(WriteRelayLineupsTest, WrittenLettersKeepTheirEntriesAndOthersGo)
{
    MeetEntry individual;
    individual.meetID = meet;
    individual.eventID = event;
    individual.athleteID = QUuid::createUuid();
    // These four entries differ from the team's own relay C in one field each: team, event, meet,
    // or no team at all. A removal that ignored one of these fields would take the wrong entry
    // along with C.
    MeetEntry otherTeam = relay(QStringLiteral("C"));
    otherTeam.teamID = QUuid::createUuid();
    MeetEntry otherEvent = relay(QStringLiteral("C"));
    otherEvent.eventID = QUuid::createUuid();
    MeetEntry otherMeet = relay(QStringLiteral("C"));
    otherMeet.meetID = QUuid::createUuid();
    MeetEntry noTeam = relay(QStringLiteral("C"));
    noTeam.teamID.reset();
    // Heat, lane, the exhibition flag and the prelim heat must outlast the new lineup, which
    // replaces only the legs and the seed time here.
    MeetEntry a = relay(QStringLiteral("A"), 3, 4);
    a.isExhibition = true;
    a.prelimHeat = 2;
    MeetEntry b = relay(QStringLiteral("B"), 3, 5);
    MeetEntry c = relay(QStringLiteral("C"), 3, 6);
    db.entries = {individual, a, otherTeam, b, otherEvent, c, otherMeet, noTeam};

    const std::vector<QUuid> legsA = ids(4);
    const std::vector<QUuid> legsB = ids(4);
    // Lineups are given for A and B only, so the stored C is no longer wanted.
    const qsizetype written = writeRelayLineups(
        {lineupOf(QStringLiteral("A"), legsA, 100.0), lineupOf(QStringLiteral("B"), legsB, 104.004)}, meet, event,
        team, db, kNow);
    EXPECT_EQ(written, 2);

    MeetEntry expectedA = a;
    expectedA.relayLegs = legsOf(legsA);
    expectedA.customTime = 100.0;
    MeetEntry expectedB = b;
    expectedB.relayLegs = legsOf(legsB);
    // 104.004 rounds down to 104.0.
    expectedB.customTime = 104.0;
    // C is gone; everything else is as it was, in its order.
    EXPECT_EQ(db.entries,
              (QList<MeetEntry>{individual, expectedA, otherTeam, expectedB, otherEvent, otherMeet, noTeam}));

    // No lineups at all clear the team's relays of the event.
    EXPECT_EQ(writeRelayLineups({}, meet, event, team, db, kNow), 0);
    EXPECT_EQ(db.entries, (QList<MeetEntry>{individual, otherTeam, otherEvent, otherMeet, noTeam}));
}

TEST_F(WriteRelayLineupsTest, UpdatedEntryKeepsUnusedAlternatesAndLosesSeedDetails)
{
    const std::vector<QUuid> people = ids(6);
    MeetEntry a = relay(QStringLiteral("A"));
    // The first four slots swim and the rest are alternates, here one swimmer, an empty slot and
    // another swimmer.
    a.relayLegs = {people[0], people[1], people[2], people[3], people[4], std::nullopt, people[5]};
    a.customCourse = Course::lcm;
    a.prelimRelayLegs = legsOf(ids(4));
    a.relayLegSplits = std::vector<double>{25, 26, 27, 28};
    a.isScratched = true;
    a.customTime = 99.0;
    db.entries = {a};

    // The lineup takes alternate 5 in; alternate 6 and the empty slot stay.
    writeRelayLineups({lineupOf(QStringLiteral("A"), {people[0], people[4], people[2], people[3]}, 98.0)}, meet,
                      event, team, db, kNow);
    ASSERT_EQ(db.entries.size(), 1);
    const MeetEntry& e = db.entries.at(0);
    // people[4] moves into the second leg and so leaves the alternates. people[1], who loses that
    // leg, is not kept as an alternate, and the seven slots become six.
    EXPECT_EQ(e.relayLegs, (RelayLegs{people[0], people[4], people[2], people[3], std::nullopt, people[5]}));
    EXPECT_EQ(e.customTime, 98.0);
    // The old course belonged to the old seed time of 99.0, and prelim legs and splits to the old
    // lineup, so they go with them.
    EXPECT_FALSE(e.customCourse);
    EXPECT_FALSE(e.prelimRelayLegs);
    EXPECT_FALSE(e.relayLegSplits);
    // Writing a lineup brings a scratched relay back in.
    EXPECT_FALSE(e.isScratched);
    EXPECT_EQ(e.notes, QStringLiteral("Relay A"));
    EXPECT_EQ(e.createdAt, kEarlier);
}

TEST_F(WriteRelayLineupsTest, DuplicateSlotsAndRepeatedLettersEndAsOneEntry)
{
    // Two entries hold the same letter of the same event and team. The first in the list takes the
    // lineup and the second is removed.
    const MeetEntry first = relay(QStringLiteral("A"), 1, 1);
    const MeetEntry second = relay(QStringLiteral("A"), 2, 2);
    db.entries = {first, second};
    const std::vector<QUuid> legs = ids(4);
    writeRelayLineups({lineupOf(QStringLiteral("A"), legs, 100.0)}, meet, event, team, db, kNow);
    ASSERT_EQ(db.entries.size(), 1);
    EXPECT_EQ(db.entries.at(0).id, first.id);
    // Heat 1 is the first entry's own; nothing is taken over from the second, which was in heat 2.
    EXPECT_EQ(db.entries.at(0).heat, 1);

    // Two lineups past the eighth both carry "H": one entry, the later wins.
    db.entries.clear();
    const std::vector<QUuid> later = ids(4);
    // Returns 2 because both lineups were written, even though the second went over the first and
    // a single entry is left.
    EXPECT_EQ(writeRelayLineups({lineupOf(QStringLiteral("H"), ids(4), 100.0),
                                 lineupOf(QStringLiteral("H"), later, 110.0)},
                                meet, event, team, db, kNow),
              2);
    ASSERT_EQ(db.entries.size(), 1);
    EXPECT_EQ(db.entries.at(0).relayLegs, legsOf(later));
    EXPECT_EQ(db.entries.at(0).customTime, 110.0);

    // Letters are compared exactly: "a" is not "A".
    db.entries = {relay(QStringLiteral("a"))};
    // The stored "a" matches no lineup, so it is removed like any other unwritten letter, and a
    // new "A" is made.
    writeRelayLineups({lineupOf(QStringLiteral("A"), ids(4), 100.0)}, meet, event, team, db, kNow);
    ASSERT_EQ(db.entries.size(), 1);
    EXPECT_EQ(db.entries.at(0).relayLetter, QStringLiteral("A"));
}

// A meet with a team of swimmers whose free and medley times are known.
class BuildRelaysTest : public ::testing::Test {
protected:
    Team sharks;
    Meet past = makeMeet(QStringLiteral("Fall"), localMoment(2023, 11, 4, 9));
    Meet meet = makeMeet(QStringLiteral("Winter Open"), localMoment(2024, 3, 1, 9));
    TeamDatabase db;

    // Stores past as db.meets[0] and the meet to build for as db.meets[1]. The helpers use these
    // stored copies, so changes to the events or age settings belong there and not in the member.
    void SetUp() override
    {
        sharks.code = QStringLiteral("SHK");
        db.teams = {sharks};
        db.meets = {past, meet};
    }

    // An athlete of the team with the same 50 time in every stroke and the
    // 100 free at twice that.
    Athlete& swimmer(const QString& name, double fifty, qint64 age = 15, Gender gender = Gender::female)
    {
        Athlete a = makeAthlete(name, QStringLiteral("X"), gender);
        a.teamID = sharks.id;
        a.age = age;
        // The known times are what lineups are chosen by. They are swum at the earlier meet, so
        // the meet being built has no results of its own.
        for (const Stroke s : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly})
            db.results.append(makeSwim(a, past, s, 50, Course::scy, fifty));
        // The only 100 time there is. It allows a 400 free relay but not a 400 medley, which needs
        // 100 times in the other strokes too.
        db.results.append(makeSwim(a, past, Stroke::free, 100, Course::scy, fifty * 2));
        db.athletes.append(a);
        // The reference points into db.athletes, and adding another swimmer may move that list.
        // Copy the athlete or the ID at once, as the tests do.
        return db.athletes.last();
    }

    MeetEvent& addEvent(qint64 number, Stroke stroke, qint64 distance, qint64 low = 0, qint64 high = 109,
                        bool isRelay = true)
    {
        MeetEvent e;
        e.number = number;
        e.stroke = stroke;
        e.distance = distance;
        e.lowAge = low;
        e.highAge = high;
        e.isRelay = isRelay;
        e.gender = Gender::female;
        db.meets[1].events.push_back(e);
        // The reference lasts only until the next event is added, so tests keep a copy of the
        // event.
        return db.meets[1].events.back();
    }

    // count is the number of relays wanted per event, limit the most relays one athlete may swim,
    // with 0 for no limit, and emptyOnly leaves alone events in which the team already has a
    // relay.
    RelayBuildCounts build(qsizetype count, qint64 limit, bool emptyOnly)
    {
        return buildRelaysForAllEvents(db.meets[1].id, sharks.id, count, false, limit, emptyOnly, db, kNow);
    }

    // Not limited to one team: relays of other teams in the event are returned too.
    QList<MeetEntry> relaysOf(const MeetEvent& event) const
    {
        QList<MeetEntry> list;
        for (const MeetEntry& e : db.entries)
            if (e.isRelay && e.eventID == event.id)
                list.append(e);
        return list;
    }

    bool swims(const MeetEvent& event, const QUuid& athlete) const
    {
        // Looks through all slots of all relays of the event, alternates included.
        for (const MeetEntry& e : relaysOf(event))
            if (std::find(e.relayLegs.begin(), e.relayLegs.end(), athlete) != e.relayLegs.end())
                return true;
        return false;
    }
};

TEST_F(BuildRelaysTest, UnknownMeetOrNoRelayEventsBuildNothing)
{
    // Eight swimmers would fill two relays, so a lack of swimmers cannot be why nothing is built.
    for (int i = 0; i < 8; ++i)
        swimmer(QStringLiteral("S%1").arg(i), 25.0 + i);
    // An individual event and a diving relay: neither is one that lineups can be built for.
    addEvent(1, Stroke::free, 100, 0, 109, false);
    addEvent(2, Stroke::diving, 0, 0, 109, true);
    const TeamDatabase before = db;
    EXPECT_EQ(buildRelaysForAllEvents(QUuid::createUuid(), sharks.id, 2, false, 0, false, db, kNow),
              RelayBuildCounts{});
    EXPECT_EQ(build(2, 0, false), RelayBuildCounts{});
    EXPECT_TRUE(db.entries == before.entries);
}

TEST_F(BuildRelaysTest, BuildsLetteredRelaysPerEventAndCountsThem)
{
    // Nine swimmers are enough for two relays of four, with one left over.
    for (int i = 0; i < 9; ++i)
        swimmer(QStringLiteral("S%1").arg(i), 25.0 + i);
    const MeetEvent medley = addEvent(1, Stroke::im, 200);
    const MeetEvent free = addEvent(2, Stroke::free, 200);
    // The counts are events first, then relays: two events with two relays each give 2 and 4.
    EXPECT_EQ(build(2, 0, false), (RelayBuildCounts{2, 4}));
    for (const MeetEvent& e : {medley, free}) {
        const QList<MeetEntry> relays = relaysOf(e);
        ASSERT_EQ(relays.size(), 2);
        EXPECT_EQ(relays.at(0).relayLetter, QStringLiteral("A"));
        EXPECT_EQ(relays.at(1).relayLetter, QStringLiteral("B"));
        EXPECT_EQ(relays.at(0).teamID, sharks.id);
        EXPECT_EQ(relays.at(0).createdAt, kNow);
        // Nobody may swim in both A and B of one event, though the same people swim in the medley
        // and in the free relay.
        for (const auto& leg : relays.at(0).relayLegs)
            EXPECT_EQ(std::count(relays.at(1).relayLegs.begin(), relays.at(1).relayLegs.end(), leg), 0);
    }
    // A count of 0 builds one relay per event, here in both modes.
    db.entries.clear();
    EXPECT_EQ(build(0, 0, false), (RelayBuildCounts{2, 2}));
    db.entries.clear();
    // A negative count is raised to one as well. With two events a limit of 2 holds nobody back.
    EXPECT_EQ(build(-3, 2, false), (RelayBuildCounts{2, 2}));
}

TEST_F(BuildRelaysTest, EmptyEventsOnlyLooksAtTheTeamsOwnRelays)
{
    for (int i = 0; i < 4; ++i)
        swimmer(QStringLiteral("S%1").arg(i), 25.0 + i);
    const MeetEvent taken = addEvent(1, Stroke::free, 200);
    const MeetEvent otherTeams = addEvent(2, Stroke::free, 400);
    MeetEntry ours;
    ours.meetID = meet.id;
    ours.eventID = taken.id;
    ours.teamID = sharks.id;
    ours.isRelay = true;
    // The letter C and the empty legs show that any relay of the team makes an event count as
    // taken, not just an A or a filled one.
    ours.relayLetter = QStringLiteral("C");
    MeetEntry theirs = ours;
    // theirs starts as a copy of ours and needs an ID of its own.
    theirs.id = QUuid::createUuid();
    theirs.eventID = otherTeams.id;
    theirs.teamID = QUuid::createUuid();
    theirs.relayLetter = QStringLiteral("A");
    db.entries = {ours, theirs};

    // One event is skipped, and four swimmers make only one relay in the other although two were
    // asked for.
    EXPECT_EQ(build(2, 0, true), (RelayBuildCounts{1, 1}));
    EXPECT_EQ(relaysOf(taken), QList<MeetEntry>{ours});
    // The other team's A stays beside the new A of this team.
    EXPECT_EQ(relaysOf(otherTeams).size(), 2);
}

TEST_F(BuildRelaysTest, LimitPerAthleteFillsEarlierEventsFirst)
{
    // Kept as a copy, since the swimmers added next may move the list. At 20.0 she is the fastest,
    // so every relay wants her until her limit is reached.
    const Athlete star = swimmer(QStringLiteral("Star"), 20.0);
    for (int i = 0; i < 8; ++i)
        swimmer(QStringLiteral("S%1").arg(i), 25.0 + i);
    // Stored in an order the build order does not follow.
    const MeetEvent free400 = addEvent(1, Stroke::free, 400);
    const MeetEvent free200 = addEvent(2, Stroke::free, 200);
    const MeetEvent medley = addEvent(3, Stroke::im, 200);

    // Medley comes first, then 200 free, then 400 free. The limit of 2 is used up by the first
    // two, and the other eight swimmers still fill the 400.
    EXPECT_EQ(build(1, 2, false), (RelayBuildCounts{3, 3}));
    EXPECT_TRUE(swims(medley, star.id));
    EXPECT_TRUE(swims(free200, star.id));
    EXPECT_FALSE(swims(free400, star.id));

    // Without a limit the star swims every event, and the tally of a
    // limited run never counts relays that were already there.
    EXPECT_EQ(build(1, 0, false), (RelayBuildCounts{3, 3}));
    EXPECT_TRUE(swims(free400, star.id));
    // All three events have a relay by now, so there is no empty one left to build.
    EXPECT_EQ(build(1, 2, true), RelayBuildCounts{});
}

TEST_F(BuildRelaysTest, AgeGroupSwimmersAreNotReusedInTheSameRace)
{
    MeetAgeSettings ages;
    ages.filterEntries = true;
    // Lets younger swimmers into older groups, so that only the rule against swimming the same
    // race twice can keep Tia out of the teens' relay.
    ages.swimUpRelays = true;
    db.meets[1].ageSettings = ages;
    // The fastest of all, so the teens' and the open relay would pick her if they could.
    const Athlete tia = swimmer(QStringLiteral("Tia"), 24.0, 12);
    std::vector<QUuid> elevens;
    for (int i = 0; i < 3; ++i)
        elevens.push_back(swimmer(QStringLiteral("E%1").arg(i), 30.0 + i, 11).id);
    // The ages alternate, 13, 14, 13, 14, which makes exactly one relay of the group.
    for (int i = 0; i < 4; ++i)
        swimmer(QStringLiteral("T%1").arg(i), 27.0 + i, 13 + i % 2);
    for (int i = 0; i < 4; ++i)
        swimmer(QStringLiteral("O%1").arg(i), 28.5 + i, 17);
    // Stored before the age groups. If it were filled first it would take Tia and the fast teens,
    // so the checks below hold only when the narrower groups choose before the open event.
    const MeetEvent open = addEvent(1, Stroke::free, 200);
    const MeetEvent teens = addEvent(2, Stroke::free, 200, 13, 14);
    const MeetEvent juniors = addEvent(3, Stroke::free, 200, 11, 12);

    // Twelve swimmers give three relays of four, with each swimmer used once.
    EXPECT_EQ(build(1, 0, false), (RelayBuildCounts{3, 3}));
    EXPECT_TRUE(swims(juniors, tia.id));
    EXPECT_FALSE(swims(teens, tia.id)) << "the 12-year-old may swim up but is already in the 11-12 relay";
    ASSERT_EQ(relaysOf(teens).size(), 1);
    const QList<MeetEntry> openRelays = relaysOf(open);
    ASSERT_EQ(openRelays.size(), 1);
    // Every leg is dereferenced, so a slot without a swimmer is not expected here.
    for (const auto& leg : openRelays.at(0).relayLegs) {
        EXPECT_FALSE(swims(juniors, *leg));
        EXPECT_FALSE(swims(teens, *leg));
    }
}

// An age-group relay takes swimmers of its group only, whether or not the
// meet filters its entry pickers by age; an age not known is in no group.
TEST_F(BuildRelaysTest, AgeGroupEventsTakeOnlyTheirGroupsSwimmers)
{
    const QUuid nine = swimmer(QStringLiteral("Nine"), 40.0, 9).id;
    const QUuid ten = swimmer(QStringLiteral("Ten"), 39.0, 10).id;
    const QUuid eleven = swimmer(QStringLiteral("Eleven"), 30.0, 11).id;
    const QUuid eight = swimmer(QStringLiteral("Eight"), 41.0, 8).id;
    // Age 0 means not known. At 29.0 this is the fastest of the five, so speed is no reason to be
    // left out.
    const QUuid unknown = swimmer(QStringLiteral("Unknown"), 29.0, 0).id;
    const MeetEvent young = addEvent(1, Stroke::free, 100, 9, 10);
    // The band 0 to 8 would contain the 0 of an unknown age if it were taken as a real one.
    const MeetEvent tiny = addEvent(2, Stroke::free, 100, 0, 8);
    const MeetEvent open = addEvent(3, Stroke::free, 100);
    MeetAgeSettings notFiltering;
    notFiltering.filterEntries = false;
    // Runs once without any age settings and once with filtering turned off; the answer must be
    // the same both times.
    for (const std::optional<MeetAgeSettings>& settings : {std::optional<MeetAgeSettings>(), std::optional(notFiltering)}) {
        db.meets[1].ageSettings = settings;
        const auto names = [&](const MeetEvent& event) {
            QList<QUuid> list;
            for (const Athlete& a : relayEventSwimmers(event, db.meets[1], sharks.id, db))
                list << a.id;
            // Both sides are sorted by ID, as only membership matters here and not the order of
            // the swimmers.
            std::sort(list.begin(), list.end());
            return list;
        };
        const auto sorted = [](QList<QUuid> list) {
            std::sort(list.begin(), list.end());
            return list;
        };
        EXPECT_EQ(names(young), sorted({nine, ten})) << settings.has_value();
        EXPECT_EQ(names(tiny), sorted({eight})) << settings.has_value();
        // An open event has no group to be outside of, so the swimmer of unknown age is in.
        EXPECT_EQ(names(open), sorted({nine, ten, eleven, eight, unknown})) << settings.has_value();
    }
}

TEST_F(BuildRelaysTest, AnEventWithFewerLineupsKeepsOnlyThoseLetters)
{
    // Five swimmers make one relay of four, so the B that is also asked for cannot be filled.
    for (int i = 0; i < 5; ++i)
        swimmer(QStringLiteral("S%1").arg(i), 25.0 + i);
    const MeetEvent free = addEvent(1, Stroke::free, 200);
    const MeetEvent medley = addEvent(2, Stroke::im, 400);
    MeetEntry a;
    a.meetID = meet.id;
    a.eventID = free.id;
    a.teamID = sharks.id;
    a.isRelay = true;
    a.relayLetter = QStringLiteral("A");
    a.heat = 2;
    // Copies a with its event, team and heat; only the ID and the letter change.
    MeetEntry b = a;
    b.id = QUuid::createUuid();
    b.relayLetter = QStringLiteral("B");
    MeetEntry keptMedley = a;
    keptMedley.id = QUuid::createUuid();
    keptMedley.eventID = medley.id;
    db.entries = {a, b, keptMedley};

    // Nobody has 100 back: the medley cannot be built and keeps its relay.
    EXPECT_EQ(build(2, 0, false), (RelayBuildCounts{1, 1}));
    const QList<MeetEntry> relays = relaysOf(free);
    ASSERT_EQ(relays.size(), 1);
    // The stored A is updated in place and keeps its ID and heat, while B, which got no lineup, is
    // removed.
    EXPECT_EQ(relays.at(0).id, a.id);
    EXPECT_EQ(relays.at(0).heat, 2);
    EXPECT_EQ(relaysOf(medley), QList<MeetEntry>{keptMedley});
}

} // namespace
} // namespace relay_entries_test
} // namespace qvl
