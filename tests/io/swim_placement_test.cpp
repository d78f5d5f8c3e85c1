/*
 * Checks the helpers that place a swim on an event, an entry slot or a relay leg, against small
 * databases built in memory. The swim-off cases share a fixture with one meet: events and swims
 * are added to its database, a race is built as the query, and the lookup's answer is reduced to
 * an event id for comparing. The lookup reads the database as it stands, so an expectation depends
 * on the rows added before it. The other cases build their records by hand and call the helpers
 * directly.
 */
#include "io/swim_placement.h"

#include "io_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::event;

class SwimOffLookup : public ::testing::Test {
protected:
    // The database holds a copy of the meet, so events go in through db.meets.first(); the member
    // only supplies the id.
    void SetUp() override { db.meets.append(meet); }

    // The returned reference points into the meet's event list and may dangle once another event
    // is pushed or the list is cleared, so callers copy the event or its id at once.
    MeetEvent& addEvent(qint64 number, Gender gender = Gender::female, qint64 low = 11, qint64 high = 12)
    {
        MeetEvent e = event(EventKind::result, number, Stroke::fly, 50, gender);
        e.lowAge = low;
        e.highAge = high;
        db.meets.first().events.push_back(e);
        return db.meets.first().events.back();
    }

    void addSwims(const MeetEvent& e, int count, Round round = Round::final)
    {
        for (int i = 0; i < count; ++i) {
            SwimResult r;
            r.meetID = meet.id;
            r.eventID = e.id;
            r.athleteID = athleteID;
            r.round = round;
            db.results.append(r);
        }
    }

    // The defaults agree with those of addEvent (female, fly, 50, ages 11 to 12), so a plain
    // race() fits a plain addEvent() and a test changes just the field it is about.
    SwimOffRace race(qint64 number = 40, Gender gender = Gender::female, qint64 high = 12) const
    {
        SwimOffRace r;
        r.meetID = meet.id;
        r.eventNumber = number;
        r.gender = gender;
        r.stroke = Stroke::fly;
        r.distance = 50;
        r.lowAge = 11;
        r.highAge = high;
        r.athleteID = athleteID;
        return r;
    }

    std::optional<QUuid> found(const SwimOffRace& r) const
    {
        const auto e = findSwimOffEvent(r, db);
        return e ? std::optional<QUuid>(e->id) : std::nullopt;
    }

    Meet meet;
    TeamDatabase db;
    // Shared by addSwims and race, so added swims count for the race unless a test gives the race
    // another athlete.
    QUuid athleteID = QUuid::createUuid();
};

TEST_F(SwimOffLookup, OneCandidateIsReturnedWithoutSwims)
{
    const QUuid only = addEvent(12).id;
    addEvent(14, Gender::male);
    EXPECT_EQ(found(race()), std::optional<QUuid>(only));
    EXPECT_FALSE(found(race(12)).has_value()); // its own number never
    // Everything but the meet id still fits, so the empty answer comes from the meet alone.
    SwimOffRace elsewhere = race();
    elsewhere.meetID = QUuid::createUuid();
    EXPECT_FALSE(found(elsewhere).has_value());
}

TEST_F(SwimOffLookup, MostSwimsWinTiesGoToTheFirst)
{
    const MeetEvent first = addEvent(12);
    const MeetEvent second = addEvent(32);
    // The counts for first and second go from 0:2 to 2:2, and the tie then falls to the event that
    // was added first.
    addSwims(second, 2);
    EXPECT_EQ(found(race()), std::optional<QUuid>(second.id));
    addSwims(first, 2);
    EXPECT_EQ(found(race()), std::optional<QUuid>(first.id));
    // Swim-offs are not counted.
    addSwims(second, 3, Round::swimOff);
    // Had the three swim-offs counted, second would lead 5 to 2.
    EXPECT_EQ(found(race()), std::optional<QUuid>(first.id));
    // Another athlete's swims are not counted.
    SwimOffRace other = race();
    other.athleteID = QUuid::createUuid();
    // The fixture's athlete now stands at 2:3, so second wins for race(). The other athlete has no
    // swims, and that 0:0 tie goes to first.
    addSwims(second, 1);
    EXPECT_EQ(found(other), std::optional<QUuid>(first.id));
    EXPECT_EQ(found(race()), std::optional<QUuid>(second.id));
}

TEST_F(SwimOffLookup, GenderAndOpenTops)
{
    // A mixed event accepts a male race, while the male event further down refuses a female one.
    const QUuid mixed = addEvent(12, Gender::mixed).id;
    EXPECT_EQ(found(race(40, Gender::male)), std::optional<QUuid>(mixed));
    db.meets.first().events.clear();
    addEvent(12, Gender::male);
    EXPECT_FALSE(found(race(40, Gender::female)).has_value());

    // Each row is the event's top age, the race's top age and whether they match. 99, 109, 120, 0
    // and -1 act alike as open tops, so {0, 99} matches; 18 and 98 are real limits, so {98, 99}
    // does not.
    const std::vector<std::tuple<qint64, qint64, bool>> tops{
        {99, 109, true}, {109, 0, true}, {0, 99, true}, {-1, 120, true}, {18, 18, true}, {18, 109, false},
        {109, 18, false}, {98, 99, false},
    };
    for (const auto& [stored, given, matches] : tops) {
        // Without the clear, an event from an earlier row could be the one that matches.
        db.meets.first().events.clear();
        const QUuid e = addEvent(12, Gender::female, 11, stored).id;
        EXPECT_EQ(found(race(40, Gender::female, given)) == std::optional<QUuid>(e), matches) << stored << " " << given;
    }
}

TEST_F(SwimOffLookup, RelaysCountTheirTeamAndExactLetter)
{
    const QUuid team = QUuid::createUuid();
    auto relayEvent = [&](qint64 number) {
        MeetEvent e = event(EventKind::result, number, Stroke::free, 200, Gender::female);
        e.isRelay = true;
        db.meets.first().events.push_back(e);
        return e;
    };
    const MeetEvent first = relayEvent(3);
    const MeetEvent second = relayEvent(23);
    // This one swim decides both lookups. For "A" neither event has a counted swim and the first
    // wins the tie; for "a" the second wins 1 to 0.
    SwimResult r;
    r.meetID = meet.id;
    r.eventID = second.id;
    r.isRelay = true;
    r.teamID = team;
    r.relayLetter = QStringLiteral("a");
    db.results.append(r);

    SwimOffRace off;
    off.meetID = meet.id;
    off.eventNumber = 50;
    off.gender = Gender::female;
    off.isRelay = true;
    off.stroke = Stroke::free;
    off.distance = 200;
    off.highAge = 109;
    off.teamID = team;
    off.relayLetter = QStringLiteral("A");
    EXPECT_EQ(findSwimOffEvent(off, db)->id, first.id); // "a" is not "A"
    off.relayLetter = QStringLiteral("a");
    EXPECT_EQ(findSwimOffEvent(off, db)->id, second.id);

    // Diving matches on distance 0 whatever the file gives.
    MeetEvent dive = event(EventKind::result, 8, Stroke::diving, 0, Gender::female);
    db.meets.first().events.push_back(dive);
    // The copy keeps the meet, number, gender and ages, so the relay flag, stroke and distance are
    // all that change.
    SwimOffRace dives = off;
    dives.isRelay = false;
    dives.stroke = Stroke::diving;
    dives.distance = 3;
    EXPECT_EQ(findSwimOffEvent(dives, db)->id, dive.id);
}

TEST(EntrySlotTests, OptionalIdsAndExactLetters)
{
    const QUuid meet = QUuid::createUuid(), other = QUuid::createUuid(), athlete = QUuid::createUuid(),
                team = QUuid::createUuid(), ev = QUuid::createUuid();
    MeetEntry individual;
    individual.meetID = meet;
    individual.athleteID = athlete;
    individual.isRelay = true; // not looked at
    // Neither side has an event here, and two missing ids count as equal; one missing against one
    // given, as on the next line, do not.
    EXPECT_TRUE(isSameIndividualEntry(individual, meet, athlete, std::nullopt));
    EXPECT_FALSE(isSameIndividualEntry(individual, meet, athlete, ev));
    EXPECT_FALSE(isSameIndividualEntry(individual, other, athlete, std::nullopt));
    EXPECT_FALSE(isSameIndividualEntry(individual, meet, std::nullopt, std::nullopt));

    MeetEntry relay;
    relay.meetID = meet;
    relay.isRelay = true;
    relay.teamID = team;
    relay.eventID = ev;
    relay.relayLetter = QStringLiteral("A");
    EXPECT_TRUE(isSameRelayEntry(relay, meet, team, ev, QStringLiteral("A")));
    EXPECT_FALSE(isSameRelayEntry(relay, meet, team, ev, QStringLiteral("a")));
    EXPECT_FALSE(isSameRelayEntry(relay, meet, std::nullopt, ev, QStringLiteral("A")));
    // Only the letter is set on the swim, since this overload takes the letter from it and the
    // other keys from its arguments.
    SwimResult swim;
    swim.relayLetter = QStringLiteral("A");
    EXPECT_TRUE(isSameRelayEntry(relay, meet, team, ev, swim));
    // Unlike the individual check, this one needs the relay flag: the same meet, team, event and
    // letter no longer match without it.
    relay.isRelay = false;
    EXPECT_FALSE(isSameRelayEntry(relay, meet, team, ev, QStringLiteral("A")));
}

TEST(RelayLegs, FromOrdersAndAthleteNumbers)
{
    const QUuid x = QUuid::createUuid(), y = QUuid::createUuid(), z = QUuid::createUuid();
    // Orders 1 to 4 become indexes 0 to 3. When an order comes twice the later one wins, so leg 2
    // ends up with y.
    EXPECT_EQ(relayLegsFromOrders({{2, x}, {2, y}}), (RelayLegs{std::nullopt, y, std::nullopt, std::nullopt}));
    // Orders 0 and 5 lie outside the four legs and are dropped; the input need not be sorted.
    EXPECT_EQ(relayLegsFromOrders({{4, z}, {1, x}, {5, y}, {0, y}}), (RelayLegs{x, std::nullopt, std::nullopt, z}));
    EXPECT_EQ(relayLegsFromOrders({}), RelayLegs(4));

    const QHash<qint64, QUuid> numbers{{17, x}};
    HY3RelayLeg leg;
    leg.athleteNumber = 17;
    EXPECT_EQ(relayLegAthleteID(leg, numbers), std::optional<QUuid>(x));
    leg.athleteNumber = 18;
    EXPECT_FALSE(relayLegAthleteID(leg, numbers).has_value());
}

TEST(Hy3EntriesWithFinals, KeepsEntriesWithAFinalRound)
{
    auto entry = [](qint64 number, std::vector<Round> rounds) {
        HY3Entry e;
        e.eventNumber = number;
        for (Round r : rounds) {
            HY3RoundResult result;
            result.round = r;
            e.results.push_back(result);
        }
        return e;
    };
    // One final among other rounds is enough, an entry without results is dropped, and the kept
    // entries stay in input order.
    const auto kept = hy3EntriesWithFinals({entry(1, {Round::prelim, Round::final}), entry(2, {Round::prelim}),
                                            entry(3, {}), entry(4, {Round::final})});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].eventNumber, 1);
    EXPECT_EQ(kept[1].eventNumber, 4);
}

TEST(ZephaneImportParts, TitlesInOrder)
{
    QStringList titles;
    for (ZephaneImportPart part : allZephaneImportParts())
        titles.append(zephaneImportPartTitle(part));
    EXPECT_EQ(titles, QStringList({QStringLiteral("Events"), QStringLiteral("Roster & Entries"),
                                   QStringLiteral("Results")}));
}

} // namespace
} // namespace qvl
