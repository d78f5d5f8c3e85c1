// Heats and lanes from a meet's lane set-up.

#include "analysis/heat_lane_assignment.h"
#include "analysis_fixture.h"

#include "model/team_database.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Passing nullopt gives a meet with no lane set-up at all, which is a different case from a set-up
// with zero lanes.
Meet laneMeet(std::optional<LaneConfig> config)
{
    Meet m = test::makeMeet(QStringLiteral("Dual"), test::localMoment(2024, 1, 10));
    m.laneConfig = config;
    return m;
}

LaneConfig lanes(LaneAssignmentMode mode, qint64 count)
{
    LaneConfig c;
    c.mode = mode;
    c.laneCount = count;
    return c;
}

// `secondsAfter` shifts the creation time, which decides the order when a whole meet is
// reassigned. Tests that place single entries leave it at zero.
MeetEntry entryFor(const Meet& meet, std::optional<QUuid> eventID, int secondsAfter = 0)
{
    MeetEntry e;
    e.meetID = meet.id;
    e.eventID = eventID;
    e.createdAt = test::localMoment(2024, 1, 1).addSecs(secondsAfter);
    return e;
}

using Places = std::vector<std::pair<qint64, qint64>>;

// Assigns `count` entries of one event one after another, as the entry
// screens do.
Places assignInTurn(const Meet& meet, int count)
{
    const QUuid event = QUuid::createUuid();
    QList<MeetEntry> made;
    Places out;
    for (int i = 0; i < count; ++i) {
        MeetEntry e = entryFor(meet, event);
        // The entry joins the list only after it is placed, so each call sees exactly the entries
        // that came before it. They share one event id, since entries of different events do not
        // compete for lanes.
        assignHeatAndLane(e, meet, made);
        made.append(e);
        out.emplace_back(e.heat, e.lane);
    }
    return out;
}

TEST(HeatAndLane, LanesFillFromTheCentreHeatAfterHeat)
{
    struct Case {
        const char* name;
        std::optional<LaneConfig> config;
        int count;
        Places places;
    };
    // The expected orders start with the usable lane nearest the centre and work outwards; on a
    // tie the lower lane goes first. With 8 lanes the centre is 4.5, so odds run 5, 3, 7, 1 and
    // the fifth entry opens heat 2 in lane 5. With 7 lanes the centre is lane 4, so odds start
    // with 3 before 5, and the three even lanes send a fourth entry to heat 2. A set-up that
    // yields no usable lane leaves heat and lane at 0.
    const Case cases[] = {
        {"8 lanes, odds", lanes(LaneAssignmentMode::odds, 8), 5, {{1, 5}, {1, 3}, {1, 7}, {1, 1}, {2, 5}}},
        {"8 lanes, evens", lanes(LaneAssignmentMode::evens, 8), 4, {{1, 4}, {1, 6}, {1, 2}, {1, 8}}},
        {"6 lanes, odds", lanes(LaneAssignmentMode::odds, 6), 3, {{1, 3}, {1, 5}, {1, 1}}},
        {"6 lanes, evens", lanes(LaneAssignmentMode::evens, 6), 3, {{1, 4}, {1, 2}, {1, 6}}},
        {"7 lanes, odds", lanes(LaneAssignmentMode::odds, 7), 4, {{1, 3}, {1, 5}, {1, 1}, {1, 7}}},
        {"7 lanes, evens", lanes(LaneAssignmentMode::evens, 7), 4, {{1, 4}, {1, 2}, {1, 6}, {2, 4}}},
        {"1 lane, evens", lanes(LaneAssignmentMode::evens, 1), 1, {{0, 0}}},
        {"0 lanes", lanes(LaneAssignmentMode::odds, 0), 1, {{0, 0}}},
        {"meet seeded", lanes(LaneAssignmentMode::meetSeeded, 8), 1, {{0, 0}}},
        {"no lane set-up", std::nullopt, 1, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assignInTurn(laneMeet(c.config), c.count), c.places);
    }
}

TEST(HeatAndLane, OnlyPlacedEntriesOfTheSameEventBlockALane)
{
    const Meet meet = laneMeet(lanes(LaneAssignmentMode::odds, 8));
    const QUuid event = QUuid::createUuid();
    // This entry holds heat 1 lane 5, the first choice for 8 lanes with odds. The new entry still
    // gets that lane because the holder swims another event.
    MeetEntry otherEvent = entryFor(meet, QUuid::createUuid());
    otherEvent.heat = 1;
    otherEvent.lane = 5;
    MeetEntry noLane = entryFor(meet, event);
    noLane.heat = 1; // a heat without a lane holds nothing
    MeetEntry placed = entryFor(meet, event);
    placed.heat = 1;
    placed.lane = 3;
    const QList<MeetEntry> others{otherEvent, noLane, placed};

    MeetEntry e = entryFor(meet, event);
    assignHeatAndLane(e, meet, others);
    EXPECT_EQ(std::pair(e.heat, e.lane), std::pair(qint64(1), qint64(5)));

    // The entry itself in the list does not block its own lane.
    MeetEntry self = entryFor(meet, event);
    // The copy keeps the id of `self`, and that is how it is recognised. If it counted as another
    // entry, lane 5 would be taken and the result would be lane 3.
    QList<MeetEntry> withSelf{self};
    withSelf[0].heat = 1;
    withSelf[0].lane = 5;
    assignHeatAndLane(self, meet, withSelf);
    EXPECT_EQ(std::pair(self.heat, self.lane), std::pair(qint64(1), qint64(5)));

    // Two entries without an event count as one event.
    MeetEntry loose = entryFor(meet, std::nullopt);
    MeetEntry looseHeld = entryFor(meet, std::nullopt);
    looseHeld.heat = 1;
    looseHeld.lane = 5;
    assignHeatAndLane(loose, meet, {looseHeld});
    EXPECT_EQ(std::pair(loose.heat, loose.lane), std::pair(qint64(1), qint64(3)));

    // An entry with a heat but no lane is left alone.
    MeetEntry heatOnly = entryFor(meet, event);
    // A heat alone is enough to count as already assigned, so the lane stays 0 and is not filled
    // in.
    heatOnly.heat = 2;
    assignHeatAndLane(heatOnly, meet, {});
    EXPECT_EQ(std::pair(heatOnly.heat, heatOnly.lane), std::pair(qint64(2), qint64(0)));
}

// The search for a free place ends at `lastAssignedHeat`. With one usable lane per heat, one entry
// in each heat up to and including that limit uses up the places, and the next entry keeps 0 for
// both.
TEST(HeatAndLane, WhenEveryHeatIsFullTheEntryStaysUnplaced)
{
    const Meet meet = laneMeet(lanes(LaneAssignmentMode::odds, 2)); // one lane: 1
    const QUuid event = QUuid::createUuid();
    QList<MeetEntry> full;
    for (qint64 heat = 1; heat <= lastAssignedHeat; ++heat) {
        MeetEntry e = entryFor(meet, event);
        e.heat = heat;
        e.lane = 1;
        full.append(e);
    }
    MeetEntry e = entryFor(meet, event);
    assignHeatAndLane(e, meet, full);
    EXPECT_EQ(std::pair(e.heat, e.lane), std::pair(qint64(0), qint64(0)));
}

// Reassigning works on the entries stored in `db`, orders them by creation time within each event
// and returns how many changed place. Relay-only entries, entries without an event and entries of
// other meets keep what they had.
TEST(HeatAndLane, ReassigningLaysOutTheMeetOldestFirst)
{
    TeamDatabase db;
    Meet meet = laneMeet(lanes(LaneAssignmentMode::odds, 8));
    Meet other = laneMeet(lanes(LaneAssignmentMode::odds, 8));
    db.meets = {meet, other};
    const QUuid free = QUuid::createUuid();
    const QUuid back = QUuid::createUuid();

    MeetEntry newest = entryFor(meet, free, 30);
    MeetEntry oldest = entryFor(meet, free, 10);
    MeetEntry middle = entryFor(meet, free, 20);
    middle.heat = 4; // typed heats and lanes are replaced
    middle.lane = 2;
    MeetEntry backEntry = entryFor(meet, back, 40);
    MeetEntry relayOnly = entryFor(meet, free, 0);
    relayOnly.isRelayOnly = true;
    relayOnly.heat = 1;
    relayOnly.lane = 5; // kept, and blocks nothing
    MeetEntry noEvent = entryFor(meet, std::nullopt, 0);
    noEvent.heat = 7;
    MeetEntry otherMeet = entryFor(other, free, 0);
    // The list order is deliberately not the order of age, and the indexes passed to at() follow
    // it: 0 is the newest, 1 the oldest and 2 the middle one.
    db.entries = {newest, oldest, middle, backEntry, relayOnly, noEvent, otherMeet};

    // Reads through `db` on each call, because the local entries above are copies and do not see
    // the reassignment.
    auto at = [&](qsizetype i) { return std::pair(db.entries[i].heat, db.entries[i].lane); };
    // The four are the three timed entries of the first event and the one of the second. A repeat
    // run further down returns 0, since the places it works out are the ones already held.
    EXPECT_EQ(reassignHeatsAndLanes(meet.id, db), 4);
    EXPECT_EQ(at(1), std::pair(qint64(1), qint64(5))); // oldest
    EXPECT_EQ(at(2), std::pair(qint64(1), qint64(3)));
    EXPECT_EQ(at(0), std::pair(qint64(1), qint64(7)));
    EXPECT_EQ(at(3), std::pair(qint64(1), qint64(5))); // another event
    EXPECT_EQ(at(4), std::pair(qint64(1), qint64(5)));
    EXPECT_EQ(at(5), std::pair(qint64(7), qint64(0)));
    EXPECT_EQ(at(6), std::pair(qint64(0), qint64(0)));
    EXPECT_EQ(reassignHeatsAndLanes(meet.id, db), 0);

    // Odd lanes to even lanes: every event's entries move, oldest first.
    db.meets[0].laneConfig->mode = LaneAssignmentMode::evens;
    EXPECT_EQ(reassignHeatsAndLanes(meet.id, db), 4);
    EXPECT_EQ(at(1), std::pair(qint64(1), qint64(4)));
    EXPECT_EQ(at(2), std::pair(qint64(1), qint64(6)));
    EXPECT_EQ(at(0), std::pair(qint64(1), qint64(2)));
    EXPECT_EQ(at(3), std::pair(qint64(1), qint64(4)));

    // A meet-seeded set-up does not clear the places given earlier: nothing is counted as changed
    // and the oldest entry keeps heat 1 lane 4. An id that matches no meet also returns 0.
    db.meets[0].laneConfig->mode = LaneAssignmentMode::meetSeeded;
    EXPECT_EQ(reassignHeatsAndLanes(meet.id, db), 0);
    EXPECT_EQ(at(1), std::pair(qint64(1), qint64(4)));
    EXPECT_EQ(reassignHeatsAndLanes(QUuid::createUuid(), db), 0);
}

} // namespace
} // namespace qvl
