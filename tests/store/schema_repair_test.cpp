/*
 * Runs the repair passes one at a time on databases built in memory, along with the helper that
 * turns a relay's cumulative splits into leg times. A pass edits the TeamDatabase in place and
 * returns how many records it repaired or removed, so a test fills db, runs the pass and checks
 * the count and the records, often against a copy taken beforehand. The leg-swim tests build on
 * the split helper: timedRelay carries splits whose derived leg times decide where a swim belongs.
 * Results are checked by index, which relies on the passes keeping the order of db.results.
 */
#include "store/repairs/schema_repair.h"

#include "store/repair_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace {

using namespace test::repair;

const std::optional<QUuid> noTeam;

// ---------------------------------------------------------------------------
// Blank events

TEST(RemoveBlankEvents, RemovesOnlyUnreferredEventsAtEveryBlankValue)
{
    // A row starts from blankEvent() and applies one change, so a row that is kept shows that this
    // single field is enough to save the event. The lambdas capture nothing, which lets them
    // convert to a plain function pointer.
    struct Case {
        const char* name;
        void (*change)(MeetEvent&);
        bool removed;
    };
    // A letter holding one space counts as set, and dive board 0 differs from no dive board,
    // because the field is an optional that blankEvent() resets.
    const Case cases[] = {
        {"every field blank", [](MeetEvent&) {}, true},
        {"gender and ages are not looked at",
         [](MeetEvent& e) {
             // Kind, session and fee are ignored as well: an event that differs from a blank one
             // in these fields is still removed.
             e.gender = Gender::female;
             e.lowAge = 9;
             e.highAge = 10;
             e.kind = EventKind::result;
             e.session = 2;
             e.fee = 5;
         },
         true},
        {"letter of one blank", [](MeetEvent& e) { e.letter = QStringLiteral(" "); }, false},
        {"dive board 0", [](MeetEvent& e) { e.diveBoard = 0; }, false},
        {"one dive", [](MeetEvent& e) { e.numDives = 1; }, false},
        {"number 1", [](MeetEvent& e) { e.number = 1; }, false},
        {"relay", [](MeetEvent& e) { e.isRelay = true; }, false},
        {"backstroke", [](MeetEvent& e) { e.stroke = Stroke::back; }, false},
        {"distance 50", [](MeetEvent& e) { e.distance = 50; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetEvent event = blankEvent();
        c.change(event);
        TeamDatabase db;
        // The numbered event beside the one under test must survive in every row, so the meet ends
        // with one event or two.
        db.meets = {meetWith({individualEvent(1), event})};
        EXPECT_EQ(SchemaRepair::removeBlankEvents(db), c.removed ? 1 : 0);
        EXPECT_EQ(db.meets[0].events.size(), c.removed ? 1u : 2u);
    }
}

// The reference counts by event id across the whole database. The naming record carries the second
// meet's id while the blank event sits in the first, so a search limited to records of the event's
// own meet would delete an event still in use.
TEST(RemoveBlankEvents, KeepsABlankEventThatAnEntryOrResultOfAnyMeetNames)
{
    for (const bool byEntry : {true, false}) {
        SCOPED_TRACE(byEntry ? "named by an entry" : "named by a result");
        const MeetEvent blank = blankEvent();
        TeamDatabase db;
        db.meets = {meetWith({blank}), meetWith({})};
        // The record naming the event belongs to the other meet.
        if (byEntry) {
            MeetEntry e;
            e.meetID = db.meets[1].id;
            e.eventID = blank.id;
            // The naming entry comes second, so looking at the first entry alone is not enough.
            db.entries = {MeetEntry{}, e};
        } else {
            SwimResult r;
            r.meetID = db.meets[1].id;
            r.eventID = blank.id;
            db.results = {SwimResult{}, r};
        }
        const TeamDatabase before = db;
        EXPECT_EQ(SchemaRepair::removeBlankEvents(db), 0);
        EXPECT_EQ(db.meets, before.meets);
    }
}

TEST(RemoveBlankEvents, RemainingEventsKeepTheirOrder)
{
    const MeetEvent e1 = individualEvent(1);
    const MeetEvent e3 = individualEvent(3);
    const MeetEvent e5 = relayEvent(5);
    TeamDatabase db;
    // Blank events sit between the kept ones, so removal has to close the gaps. Filling a gap with
    // the last event would give 1, 5, 3 instead of 1, 3, 5.
    db.meets = {meetWith({e1, blankEvent(), e3, blankEvent(), e5})};
    EXPECT_EQ(SchemaRepair::removeBlankEvents(db), 2);
    EXPECT_EQ(db.meets[0].events, (std::vector<MeetEvent>{e1, e3, e5}));
}

TEST(RemoveBlankEvents, CountsOverAllMeets)
{
    TeamDatabase db;
    db.meets = {meetWith({blankEvent(), individualEvent(1), blankEvent()}), meetWith({}),
                meetWith({blankEvent(), blankEvent(), blankEvent()})};
    // Two events go from the first meet and three from the third; the empty meet between them does
    // not end the pass.
    EXPECT_EQ(SchemaRepair::removeBlankEvents(db), 5);
    EXPECT_EQ(db.meets[0].events.size(), 1u);
    // A meet that loses its last event stays in db.meets with an empty list.
    EXPECT_TRUE(db.meets[2].events.empty());
}

TEST(RemoveBlankEvents, LeavesADatabaseWithoutBlankEventsAlone)
{
    TeamDatabase db;
    db.meets = {meetWith({}), meetWith({individualEvent(1), relayEvent(2)})};
    const TeamDatabase before = db;
    EXPECT_EQ(SchemaRepair::removeBlankEvents(db), 0);
    EXPECT_EQ(db.meets, before.meets);
}

// ---------------------------------------------------------------------------
// Leg times from cumulative splits

const std::vector<double> eightSplits{12.00, 25.00, 38.00, 51.50, 64.00, 77.25, 90.00, 103.10};
// With eight splits for four legs, the legs end at indexes 1, 3, 5 and 7. The leg times are the
// differences there: 25.00, 51.50 - 25.00 = 26.50, 77.25 - 51.50 = 25.75 and 103.10 - 77.25 =
// 25.85.
const std::vector<double> legsOfEightSplits{25.00, 26.50, 25.75, 25.85};

void expectLegTimes(const std::optional<std::vector<double>>& actual, const std::vector<double>& expected)
{
    // The assertions stop before an absent value is dereferenced or a short vector indexed. They
    // return from this helper alone, so a calling loop goes on to its next case.
    ASSERT_TRUE(actual.has_value());
    ASSERT_EQ(actual->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR((*actual)[i], expected[i], 1e-9) << "leg " << i;
}

TEST(RelayLegSplits, DerivesLegTimesWhenSplitsFallOnLegBoundaries)
{
    struct Case {
        const char* name;
        std::vector<double> splits;
        qint64 distance;
        Course course;
        double finalTime;
    };
    // 200 in laps of 25 and 400 in laps of 50 both make eight laps, two to a leg, so the same
    // eight splits serve both. Four splits already stand at the ends of the legs. The last row is
    // 0.004 off the final split, inside the tolerance.
    const Case cases[] = {
        {"a split every lap", eightSplits, 200, Course::scy, 103.10},
        {"a split every leg", {25.00, 51.50, 77.25, 103.10}, 200, Course::scy, 103.10},
        {"short-course metres lap like yards", eightSplits, 200, Course::scm, 103.10},
        {"long-course laps of 50", eightSplits, 400, Course::lcm, 103.10},
        {"no final time skips the final check", eightSplits, 200, Course::scy, 0},
        {"a zero split between boundaries does not matter", {0, 25.00, 0, 51.50, 64.00, 77.25, 90.00, 103.10}, 200,
         Course::scy, 103.10},
        {"final time within 0.005", eightSplits, 200, Course::scy, 103.104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectLegTimes(SchemaRepair::relayLegSplits(c.splits, c.distance, c.course, c.finalTime), legsOfEightSplits);
    }
}

TEST(RelayLegSplits, GivesAbsentWhenTheSplitsDoNotLineUp)
{
    // Index 3 is the end of the second leg, so the bad value hits a time the subtraction needs. At
    // an index between boundaries a zero does no harm, as the test above shows.
    auto withBoundary = [](double value) {
        std::vector<double> s = eightSplits;
        s[3] = value;
        return s;
    };
    struct Case {
        const char* name;
        std::vector<double> splits;
        qint64 distance;
        Course course;
        double finalTime;
    };
    // Two splits over eight laps fall at laps 4 and 8, which leaves the ends of legs 1 and 3
    // unknown; three splits do not divide eight laps evenly. 104 is not a multiple of 50, and 100
    // in long course is two laps for four legs. Rows with a final time of 0 switch the final check
    // off, so that they fail for the reason they name.
    const Case cases[] = {
        {"two splits", {51.50, 103.10}, 200, Course::scy, 103.10},
        {"three splits for eight laps", {30, 60, 103.10}, 200, Course::scy, 103.10},
        {"final time 0.10 away", eightSplits, 200, Course::scy, 103.20},
        {"final time 0.01 away", eightSplits, 200, Course::scy, 103.11},
        {"distance not a multiple of four", {50, 100, 150}, 150, Course::scy, 0},
        {"distance 0", eightSplits, 0, Course::scy, 0},
        {"negative distance", eightSplits, -200, Course::scy, 0},
        {"no splits", {}, 200, Course::scy, 103.10},
        {"not a whole number of long-course laps", {25, 50, 75, 100}, 100 + 4, Course::lcm, 0},
        {"more splits than laps", std::vector<double>(9, 10.0), 200, Course::scy, 0},
        {"relay shorter than four laps", {30.0, 60.0}, 100, Course::lcm, 60.0},
        {"zero at a leg boundary", withBoundary(0), 200, Course::scy, 103.10},
        {"negative at a leg boundary", withBoundary(-1), 200, Course::scy, 103.10},
        {"1,000,000 at a leg boundary", withBoundary(1'000'000), 200, Course::scy, 0},
        {"not a number at a leg boundary", withBoundary(std::nan("")), 200, Course::scy, 103.10},
        {"infinite at a leg boundary", withBoundary(std::numeric_limits<double>::infinity()), 200, Course::scy, 0},
        {"infinite final time", eightSplits, 200, Course::scy, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SchemaRepair::relayLegSplits(c.splits, c.distance, c.course, c.finalTime).has_value());
    }
}

// The later legs are differences of the raw splits, rounded afterwards. Rounding the splits first
// would make the second leg 51.50 - 25.00 = 26.50 instead of 26.49. The first leg needs no
// subtraction and passes through as 25.004.
TEST(RelayLegSplits, RoundsTheLaterLegsToHundredthsButNotTheFirst)
{
    // 51.496 - 25.004 = 26.492; 77.255 - 51.496 = 25.759; 103.1 - 77.255 = 25.845 (halves away from zero).
    expectLegTimes(SchemaRepair::relayLegSplits({25.004, 51.496, 77.255, 103.1}, 200, Course::scy, 0),
                   {25.004, 26.49, 25.76, 25.85});
}

// ---------------------------------------------------------------------------
// Leg-swim pass

struct LegSwimScene {
    QUuid team = fixedID(100);
    QUuid otherTeam = fixedID(101);
    QUuid a1 = fixedID(1), a2 = fixedID(2), a3 = fixedID(3), a4 = fixedID(4);
    MeetEvent relay = relayEvent(1);
    MeetEvent individual = individualEvent(2);
    // Members are initialised in the order of declaration, so meet has to come after the two
    // events it copies. The copies keep the ids, which is how a swim built from s.relay refers to
    // the event held in db.
    Meet meet = meetWith({relay, individual});
    TeamDatabase db;

    // db holds its own copy of meet. Changing s.meet or s.relay later does not reach the database;
    // a test that needs another event adds it through db.meets[0].
    LegSwimScene() { db.meets = {meet}; }
};

TEST(ConvertRelayEventSwims, DoesNothingWithoutRelayEvents)
{
    LegSwimScene s;
    // The swim still carries the id of the relay event, but no meet in db holds that event any
    // more, so the pass has nothing to tell it that the swim belongs to a relay.
    s.db.meets = {meetWith({s.individual})};
    s.db.results = {swimUnder(s.meet, s.relay, s.a1, s.team, 25.0)};
    const TeamDatabase before = s.db;
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 0);
    EXPECT_EQ(s.db.results, before.results);
}

TEST(ConvertRelayEventSwims, TakesOnlyIndividualSwimsWithAnAthleteUnderARelayEvent)
{
    // Each record below misses one condition for conversion and would otherwise qualify, so
    // converting any of them would raise the count above 0.
    LegSwimScene s;
    SwimResult noAthlete = swimUnder(s.meet, s.relay, std::nullopt, s.team, 25.0);
    SwimResult leadOff = swimUnder(s.meet, s.relay, s.a1, s.team, 25.0);
    // A swim that already has a leg type is left alone even while it is still filed under the
    // relay event.
    leadOff.legType = LegType::leadOff;
    SwimResult nonLeadOff = leadOff;
    nonLeadOff.legType = LegType::nonLeadOff;
    SwimResult underIndividual = swimUnder(s.meet, s.individual, s.a1, s.team, 25.0);
    SwimResult noEvent = swimUnder(s.meet, s.relay, s.a1, s.team, 25.0);
    // The swim keeps the relay's event number. The number alone must not link it to the event; the
    // id does.
    noEvent.eventID.reset();
    SwimResult relayResultItself = relayResult(s.meet, s.relay, s.team, legs({s.a1}));
    s.db.results = {noAthlete, leadOff, nonLeadOff, underIndividual, noEvent, relayResultItself};
    const TeamDatabase before = s.db;
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 0);
    EXPECT_EQ(s.db.results, before.results);
}

TEST(ConvertRelayEventSwims, SwimOfTheFirstLegBecomesLeadOffAndFillsTheFirstLegTime)
{
    LegSwimScene s;
    const SwimResult relay = relayResult(s.meet, s.relay, s.team, legs({s.a1, s.a2, std::nullopt, std::nullopt}));
    const SwimResult swim = swimUnder(s.meet, s.relay, s.a1, s.team, 25.10);
    s.db.results = {relay, swim};
    // The count is of swims converted. The relay result changes too but does not add to it.
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 1);

    // Starting from a copy of the input shows that leg type and event id are the only fields that
    // change; the event number and the time stay.
    SwimResult expectedSwim = swim;
    expectedSwim.legType = LegType::leadOff;
    expectedSwim.eventID.reset();
    EXPECT_EQ(s.db.results[1], expectedSwim);

    SwimResult expectedRelay = relay;
    // The swim's time goes into leg 1, and 0 marks the legs that have no time yet.
    expectedRelay.relayLegSplits = std::vector<double>{25.10, 0, 0, 0};
    EXPECT_EQ(s.db.results[0], expectedRelay);
}

TEST(ConvertRelayEventSwims, KnownLegTimeStaysButTheLegTimesArePadded)
{
    LegSwimScene s;
    SwimResult relay = relayResult(s.meet, s.relay, s.team, legs({s.a1}));
    // The stored 24.90 wins over the swim's 25.10, since a swim's time fills a leg only where none
    // is known. Both lists still grow to four, the lineup with empty slots and the times with 0.
    relay.relayLegSplits = std::vector<double>{24.90};
    s.db.results = {relay, swimUnder(s.meet, s.relay, s.a1, s.team, 25.10)};
    SchemaRepair::convertRelayEventSwimsToLegs(s.db);
    EXPECT_EQ(s.db.results[0].relayLegs, legs({s.a1, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(s.db.results[0].relayLegSplits, (std::vector<double>{24.90, 0, 0, 0}));
}

TEST(ConvertRelayEventSwims, AthleteInTwoRelaysGivesNoPlacement)
{
    LegSwimScene s;
    const SwimResult relayA = relayResult(s.meet, s.relay, s.team, legs({s.a1}));
    SwimResult relayB = relayResult(s.meet, s.relay, s.team, legs({std::nullopt, s.a1}));
    relayB.relayLetter = QStringLiteral("B");
    s.db.results = {relayA, relayB, swimUnder(s.meet, s.relay, s.a1, s.team, 25.10)};
    // Leg 1 of relay A and leg 2 of relay B both name the athlete, so neither can be chosen. The
    // swim is converted all the same, as a non-lead-off leg, and the relays are not even padded,
    // so they still equal their copies.
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 1);
    EXPECT_EQ(s.db.results[2].legType, LegType::nonLeadOff);
    EXPECT_FALSE(s.db.results[2].eventID.has_value());
    EXPECT_EQ(s.db.results[0], relayA);
    EXPECT_EQ(s.db.results[1], relayB);
}

TEST(ConvertRelayEventSwims, MatchesOnlyRelaysOfACompatibleTeamAndTheSameRound)
{
    struct Case {
        const char* name;
        std::optional<QUuid> swimTeam;
        std::optional<QUuid> relayTeam;
        Round relayRound;
        bool placed;
    };
    const QUuid team = fixedID(100);
    const QUuid otherTeam = fixedID(101);
    // A missing team on either side fits any team; two different teams or another round rule the
    // relay out. The swim is converted in every row, so the count stays 1 and only the leg type
    // and the relay's leg times show whether it was placed.
    const Case cases[] = {
        {"same team", team, team, Round::final, true},
        {"swim without team", std::nullopt, otherTeam, Round::final, true},
        {"relay without team", team, std::nullopt, Round::final, true},
        {"different teams", team, otherTeam, Round::final, false},
        {"another round", team, team, Round::prelim, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegSwimScene s;
        s.db.results = {relayResult(s.meet, s.relay, c.relayTeam, legs({s.a1}), c.relayRound),
                        swimUnder(s.meet, s.relay, s.a1, c.swimTeam, 25.10)};
        EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 1);
        EXPECT_EQ(s.db.results[1].legType, c.placed ? LegType::leadOff : LegType::nonLeadOff);
        EXPECT_EQ(s.db.results[0].relayLegSplits.has_value(), c.placed);
    }
}

TEST(ConvertRelayEventSwims, RelayOfAnotherEventIsNoCandidate)
{
    LegSwimScene s;
    const MeetEvent otherRelay = relayEvent(3);
    // The event goes into db.meets[0] because the pass reads db and not the scene's own meet. The
    // relay then agrees with the swim in meet, team, round and athlete, which leaves the event as
    // the one difference.
    s.db.meets[0].events.push_back(otherRelay);
    const SwimResult relay = relayResult(s.meet, otherRelay, s.team, legs({s.a1}));
    s.db.results = {relay, swimUnder(s.meet, s.relay, s.a1, s.team, 25.10)};
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 1);
    EXPECT_EQ(s.db.results[1].legType, LegType::nonLeadOff);
    EXPECT_EQ(s.db.results[0], relay);
}

// A 200 relay whose derived leg times are 25.00, 26.50, 25.75 and 25.85.
SwimResult timedRelay(const LegSwimScene& s, RelayLegs lineup)
{
    SwimResult r = relayResult(s.meet, s.relay, s.team, std::move(lineup));
    // Only the cumulative splits are set, not relayLegSplits, so leg times found there after a run
    // were written by the pass. The final time equals the last split and so passes the final
    // check.
    r.splits = eightSplits;
    r.time = 103.10;
    return r;
}

TEST(ConvertRelayEventSwims, PlacesBySecondToFourthLegTimeWhenTheAthleteIsInNoLineup)
{
    LegSwimScene s;
    const SwimResult relay = timedRelay(s, legs({s.a1, std::nullopt, s.a3, std::nullopt}));
    // Neither athlete is in the lineup, so the time decides: 26.50 is the derived time of leg 2
    // and 25.85 that of leg 4, and both slots are open.
    s.db.results = {relay, swimUnder(s.meet, s.relay, s.a2, s.team, 26.50),
                    swimUnder(s.meet, s.relay, s.a4, s.team, 25.85)};
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 2);
    EXPECT_EQ(s.db.results[1].legType, LegType::nonLeadOff);
    EXPECT_EQ(s.db.results[2].legType, LegType::nonLeadOff);
    EXPECT_EQ(s.db.results[0].relayLegs, legs({s.a1, s.a2, s.a3, s.a4}));
    // Only the times of placed swims are stored. Legs 1 and 3 stay 0 although the splits would
    // give 25.00 and 25.75.
    EXPECT_EQ(s.db.results[0].relayLegSplits, (std::vector<double>{0, 26.50, 0, 25.85}));
}

TEST(ConvertRelayEventSwims, NeverPlacesInTheFirstLegByTime)
{
    LegSwimScene s;
    const SwimResult relay = timedRelay(s, {});
    // 25.00 equals the derived time of leg 1 exactly, yet the search by time covers legs 2 to 4. A
    // lead-off is recognised by the athlete's place in the lineup alone.
    s.db.results = {relay, swimUnder(s.meet, s.relay, s.a1, s.team, 25.00)};
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 1);
    EXPECT_EQ(s.db.results[1].legType, LegType::nonLeadOff);
    EXPECT_EQ(s.db.results[0], relay);
}

TEST(ConvertRelayEventSwims, NoTimePlacementWhenTheTimeMatchesTwoLegsOrNone)
{
    struct Case {
        const char* name;
        double time;
        bool secondRelay;
    };
    // The lineups are empty, so the time is the one way to place the swim. 26.506 lies just
    // outside what counts as equal to 26.50, and a time of 0 must not be compared with any leg.
    const Case cases[] = {
        {"time of a leg in two relays", 26.50, true},
        {"time 0.006 away from every leg", 26.506, false},
        {"no time", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegSwimScene s;
        const SwimResult relay = timedRelay(s, {});
        SwimResult relayB = timedRelay(s, {});
        relayB.relayLetter = QStringLiteral("B");
        s.db.results = {relay, swimUnder(s.meet, s.relay, s.a2, s.team, c.time)};
        // Relay B is added after the swim, which keeps indexes 0 and 1 the same in every row and
        // makes the pass take account of a relay that comes later in the list.
        if (c.secondRelay)
            s.db.results.append(relayB);
        EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 1);
        EXPECT_EQ(s.db.results[1].legType, LegType::nonLeadOff);
        EXPECT_EQ(s.db.results[0], relay);
    }
}

// The first swim is disqualified: it is placed in leg 2 by its time but
// leaves the leg times alone, so that what the second swim finds shows in
// the leg times.
SwimResult disqualified(SwimResult swim)
{
    swim.status = ResultStatus::dq;
    return swim;
}

TEST(ConvertRelayEventSwims, ALaterSwimSeesTheSlotAnEarlierOneFilled)
{
    LegSwimScene s;
    // a3 swam the time of leg 2 too, but leg 2 is no longer empty.
    s.db.results = {timedRelay(s, legs({s.a1})), disqualified(swimUnder(s.meet, s.relay, s.a2, s.team, 26.50)),
                    swimUnder(s.meet, s.relay, s.a3, s.team, 26.50)};
    // Both swims are converted, but the second gets no slot: leg 2 was the one leg with a time of
    // 26.50, and a2 now holds it. Swims are handled in the order of db.results, so swapping them
    // would change who is placed.
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 2);
    EXPECT_EQ(s.db.results[0].relayLegs, legs({s.a1, s.a2, std::nullopt, std::nullopt}));
    // Neither swim leaves a time here, the first because it is disqualified and the second because
    // it has no leg.
    EXPECT_FALSE(s.db.results[0].relayLegSplits.has_value());
}

TEST(ConvertRelayEventSwims, ALaterSwimFindsItsAthleteWhereAnEarlierSwimPutHim)
{
    LegSwimScene s;
    // The second swim's time matches no leg: only the slot filled by the
    // first swim can place it.
    s.db.results = {timedRelay(s, {}), disqualified(swimUnder(s.meet, s.relay, s.a2, s.team, 26.50)),
                    swimUnder(s.meet, s.relay, s.a2, s.team, 26.60)};
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 2);
    EXPECT_EQ(s.db.results[0].relayLegs, legs({std::nullopt, s.a2, std::nullopt, std::nullopt}));
    // 26.60 is the second swim's time. The first swim filled the slot but left its time at 0, so
    // the second could still supply one.
    EXPECT_EQ(s.db.results[0].relayLegSplits, (std::vector<double>{0, 26.60, 0, 0}));
}

TEST(ConvertRelayEventSwims, ShortLineupIsPaddedToFourSlots)
{
    LegSwimScene s;
    s.db.results = {timedRelay(s, legs({s.a1, std::nullopt})), swimUnder(s.meet, s.relay, s.a2, s.team, 26.50)};
    SchemaRepair::convertRelayEventSwimsToLegs(s.db);
    EXPECT_EQ(s.db.results[0].relayLegs, legs({s.a1, s.a2, std::nullopt, std::nullopt}));
}

TEST(ConvertRelayEventSwims, LongLineupIsNeverCut)
{
    LegSwimScene s;
    const RelayLegs six = legs({s.a1, std::nullopt, std::nullopt, std::nullopt, s.a3, s.a4});
    SwimResult relay = relayResult(s.meet, s.relay, s.team, six);
    // Both lists already hold six values and leg 1 has its time, so there is nothing to pad or
    // fill. The 99 in the last place would be lost if the list were resized to four.
    relay.relayLegSplits = std::vector<double>{25, 0, 0, 0, 0, 99};
    s.db.results = {relay, swimUnder(s.meet, s.relay, s.a1, s.team, 25.10)};
    SchemaRepair::convertRelayEventSwimsToLegs(s.db);
    EXPECT_EQ(s.db.results[0].relayLegs, six);
    EXPECT_EQ(s.db.results[0].relayLegSplits, (std::vector<double>{25, 0, 0, 0, 0, 99}));
}

TEST(ConvertRelayEventSwims, AthleteAlreadyInALaterSlotIsNotWrittenTwice)
{
    LegSwimScene s;
    // The athlete stands in the fifth slot, which slot matching does not
    // look at; the time places the swim in leg 2, whose slot stays empty.
    SwimResult relay = timedRelay(s, legs({s.a1, std::nullopt, std::nullopt, std::nullopt, s.a2}));
    s.db.results = {relay, swimUnder(s.meet, s.relay, s.a2, s.team, 26.50)};
    SchemaRepair::convertRelayEventSwimsToLegs(s.db);
    EXPECT_EQ(s.db.results[0].relayLegs, relay.relayLegs);
    // The time is stored under leg 2 even though that slot stays empty. The times are padded to
    // four, not to the five slots of this lineup.
    EXPECT_EQ(s.db.results[0].relayLegSplits, (std::vector<double>{0, 26.50, 0, 0}));
}

TEST(ConvertRelayEventSwims, DisqualifiedSwimIsPlacedWithoutItsTime)
{
    LegSwimScene s;
    SwimResult dq = swimUnder(s.meet, s.relay, s.a2, s.team, 26.50);
    dq.status = ResultStatus::dq;
    s.db.results = {timedRelay(s, legs({s.a1})), dq};
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(s.db), 1);
    EXPECT_EQ(s.db.results[0].relayLegs, legs({s.a1, s.a2, std::nullopt, std::nullopt}));
    // The list stays absent instead of becoming four zeros, because it is created when there is a
    // time to store.
    EXPECT_FALSE(s.db.results[0].relayLegSplits.has_value());
    EXPECT_EQ(s.db.results[1].status, ResultStatus::dq);
}

// ---------------------------------------------------------------------------
// Medley-leg pass

struct MedleyScene {
    QUuid team = fixedID(100);
    // a1 to a4 fill the lineup that relay() builds; a9 is in none, which makes it the athlete
    // whose swim finds no relay.
    QUuid a1 = fixedID(1), a2 = fixedID(2), a3 = fixedID(3), a4 = fixedID(4), a9 = fixedID(9);
    MeetEvent medley = relayEvent(1, Stroke::im, 200);
    Meet meet = meetWith({medley});
    TeamDatabase db;

    MedleyScene() { db.meets = {meet}; }
    // The distance is set on the result alone while the event stays at 200, so a test can vary
    // what a swim is compared with. The lineup is full, which puts a3 in slot 2, the butterfly
    // leg.
    SwimResult relay(qint64 distance = 200, Round round = Round::final) const
    {
        SwimResult r = relayResult(meet, medley, team, legs({a1, a2, a3, a4}), round);
        r.distance = distance;
        return r;
    }
};

TEST(RepairMedleyLegSwims, GivesTheLegsStrokeAndDistance)
{
    struct Case {
        const char* name;
        int athleteSlot;
        LegType legType;
        Stroke stroke;
        LegType expectedLegType;
    };
    // The slot gives the stroke in medley relay order: back, breast, fly, free. The distance
    // becomes a quarter of the relay's, 200 / 4 = 50. Lead-off survives in slot 0 and is corrected
    // in a later slot, but a non-lead-off swim in slot 0 is not turned into a lead-off.
    const Case cases[] = {
        {"slot 0", 0, LegType::nonLeadOff, Stroke::back, LegType::nonLeadOff},
        {"slot 1", 1, LegType::nonLeadOff, Stroke::breast, LegType::nonLeadOff},
        {"slot 2", 2, LegType::nonLeadOff, Stroke::fly, LegType::nonLeadOff},
        {"slot 3", 3, LegType::nonLeadOff, Stroke::free, LegType::nonLeadOff},
        {"lead-off in slot 0 stays lead-off", 0, LegType::leadOff, Stroke::back, LegType::leadOff},
        {"lead-off in slot 3 is not lead-off", 3, LegType::leadOff, Stroke::free, LegType::nonLeadOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MedleyScene s;
        const QUuid athletes[] = {s.a1, s.a2, s.a3, s.a4};
        const SwimResult relay = s.relay();
        s.db.results = {relay, medleyLegSwim(s.meet, athletes[c.athleteSlot], 200, c.legType)};
        EXPECT_EQ(SchemaRepair::repairMedleyLegSwims(s.db), 1);
        EXPECT_EQ(s.db.results[1].stroke, c.stroke);
        EXPECT_EQ(s.db.results[1].distance, 50);
        EXPECT_EQ(s.db.results[1].legType, c.expectedLegType);
        EXPECT_EQ(s.db.results[0], relay);
    }
}

TEST(RepairMedleyLegSwims, SwimFoundInNoRelay)
{
    MedleyScene s;
    const SwimResult leadOff = medleyLegSwim(s.meet, s.a9, 200, LegType::leadOff);
    const SwimResult nonLeadOff = medleyLegSwim(s.meet, s.a9, 200, LegType::nonLeadOff);
    s.db.results = {s.relay(), leadOff, nonLeadOff};
    // A medley relay opens with backstroke, so a lead-off can be given its stroke without a relay.
    // A non-lead-off leg could be any of the other three strokes and is left as it is.
    EXPECT_EQ(SchemaRepair::repairMedleyLegSwims(s.db), 1);
    SwimResult expected = leadOff;
    expected.stroke = Stroke::back;
    // The distance stays at 200, since there is no relay to take a quarter of.
    EXPECT_EQ(s.db.results[1], expected);
    EXPECT_EQ(s.db.results[2], nonLeadOff);
}

TEST(RepairMedleyLegSwims, SwimFoundInTwoRelaysIsTreatedAsFoundInNone)
{
    MedleyScene s;
    SwimResult relayB = s.relay();
    relayB.relayLetter = QStringLiteral("B");
    // The athlete swims slot 2 in both relays, so both would give butterfly over 50. The pass
    // still does not choose between two matches, even when they agree.
    relayB.relayLegs = legs({std::nullopt, std::nullopt, s.a3});
    const SwimResult nonLeadOff = medleyLegSwim(s.meet, s.a3, 200, LegType::nonLeadOff);
    s.db.results = {s.relay(), relayB, nonLeadOff, medleyLegSwim(s.meet, s.a3, 200, LegType::leadOff)};
    EXPECT_EQ(SchemaRepair::repairMedleyLegSwims(s.db), 1);
    EXPECT_EQ(s.db.results[2], nonLeadOff);
    // The lead-off falls back to backstroke although both lineups have the athlete in the
    // butterfly slot, and it keeps its distance.
    EXPECT_EQ(s.db.results[3].stroke, Stroke::back);
    EXPECT_EQ(s.db.results[3].distance, 200);
}

TEST(RepairMedleyLegSwims, RelaysQualifyByDistance)
{
    struct Case {
        const char* name;
        qint64 swimDistance;
        qint64 relayDistance;
        bool matches;
        qint64 expectedDistance;
    };
    // This is 2^63 - 1. Four times it is 2^65 - 4, which is -4 modulo 2^64, the relay distance
    // used in the last row. Signed overflow is undefined in C++, so the comparison must not depend
    // on the product fitting.
    const qint64 huge = std::numeric_limits<qint64>::max();
    // A relay qualifies when the swim's distance equals the relay's or a quarter of it, or when
    // the swim has none. The swim then takes a quarter of the relay's distance, as in 400 / 4 =
    // 100, unless the relay's is zero or negative.
    const Case cases[] = {
        {"the relay's distance", 200, 200, true, 50},
        {"a quarter of the relay's distance", 50, 200, true, 50},
        {"no distance matches any relay", 0, 400, true, 100},
        {"half the relay's distance", 100, 200, false, 100},
        {"relay without distance keeps the swim's", 0, 0, true, 0},
        {"relay of negative distance keeps the swim's", -200, -200, true, -200},
        // Four times the largest distance does not fit; wrapped around it
        // would equal -4.
        {"four times does not fit", huge, -4, false, huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MedleyScene s;
        s.db.results = {s.relay(c.relayDistance), medleyLegSwim(s.meet, s.a3, c.swimDistance, LegType::nonLeadOff)};
        EXPECT_EQ(SchemaRepair::repairMedleyLegSwims(s.db), c.matches ? 1 : 0);
        EXPECT_EQ(s.db.results[1].stroke, c.matches ? Stroke::fly : Stroke::im);
        EXPECT_EQ(s.db.results[1].distance, c.expectedDistance);
    }
}

TEST(RepairMedleyLegSwims, LooksOnlyAtMedleyRelaysOfTheSameMeetAndRound)
{
    MedleyScene s;
    SwimResult freeRelay = s.relay();
    // The event keeps stroke im; the result's own stroke is what rules this relay out.
    freeRelay.stroke = Stroke::free;
    SwimResult otherMeet = s.relay();
    otherMeet.meetID = fixedID(500);
    const SwimResult prelim = s.relay(200, Round::prelim);
    const SwimResult swim = medleyLegSwim(s.meet, s.a3, 200, LegType::nonLeadOff);
    // Each relay differs from a match in one respect and has the athlete in slot 2 at the right
    // distance, so accepting any of them would turn the swim into butterfly.
    s.db.results = {freeRelay, otherMeet, prelim, swim};
    EXPECT_EQ(SchemaRepair::repairMedleyLegSwims(s.db), 0);
    EXPECT_EQ(s.db.results[3], swim);
}

TEST(RepairMedleyLegSwims, LeavesOtherSwimsAlone)
{
    MedleyScene s;
    // Athlete, stroke, distance, meet and round all fit the relay, so the leg type alone keeps
    // this swim from being treated as a leg.
    SwimResult individual = medleyLegSwim(s.meet, s.a3, 200, LegType::actual);
    SwimResult noAthlete = medleyLegSwim(s.meet, s.a3, 200, LegType::leadOff);
    noAthlete.athleteID.reset();
    SwimResult freestyleLeg = medleyLegSwim(s.meet, s.a3, 50, LegType::leadOff);
    // 50 is a quarter of the relay's 200 and the athlete is in its lineup, so only the stroke
    // keeps this swim out: a leg that is not im needs no repair.
    freestyleLeg.stroke = Stroke::free;
    s.db.results = {s.relay(), individual, noAthlete, freestyleLeg};
    const TeamDatabase before = s.db;
    EXPECT_EQ(SchemaRepair::repairMedleyLegSwims(s.db), 0);
    EXPECT_EQ(s.db.results, before.results);
}

TEST(RepairMedleyLegSwims, SlotsBeyondTheFourthAreNotLegs)
{
    MedleyScene s;
    SwimResult relay = s.relay();
    // This puts a9 at index 4, past the four slots that have a stroke. The swim counts as found in
    // no relay and, not being a lead-off, gets no backstroke either.
    relay.relayLegs.push_back(s.a9);
    const SwimResult swim = medleyLegSwim(s.meet, s.a9, 200, LegType::nonLeadOff);
    s.db.results = {relay, swim};
    EXPECT_EQ(SchemaRepair::repairMedleyLegSwims(s.db), 0);
    EXPECT_EQ(s.db.results[1], swim);
}

} // namespace
} // namespace qvl
