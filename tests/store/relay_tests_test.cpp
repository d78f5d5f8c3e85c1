/*
 * Checks two questions asked about relays: whether a swim's team fits the relay at a given index
 * of the results, and whether a relay's lineup names an athlete. Both run on small hand-built data
 * with fixed IDs, one table row per case.
 */
#include "store/repairs/relay_tests.h"

#include "store/repair_test_support.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::repair::fixedID;
using test::repair::legs;

TEST(RelayTests, TeamsCompatibleUnlessBothTeamsKnownAndDifferent)
{
    const QUuid t1 = fixedID(1);
    const QUuid t2 = fixedID(2);
    struct Case {
        const char* name;
        std::optional<QUuid> swimTeam;
        std::optional<QUuid> relayTeam;
        bool expected;
    };
    const Case cases[] = {
        {"neither has a team", std::nullopt, std::nullopt, true},
        {"swim without team", std::nullopt, t1, true},
        {"relay without team", t1, std::nullopt, true},
        {"same team", t1, t1, true},
        {"different teams", t1, t2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db;
        SwimResult other;
        SwimResult relay;
        relay.isRelay = true;
        relay.teamID = c.relayTeam;
        // The relay is at index 1, behind a result without a team. Reading index 0 by mistake
        // would make "different teams" come out compatible and fail.
        db.results = {other, relay};
        SwimResult swim;
        swim.teamID = c.swimTeam;
        EXPECT_EQ(teamsCompatible(1, swim, db), c.expected);
    }
}

TEST(RelayTests, TeamsCompatibleOutsideTheResultsDependsOnTheSwimsTeam)
{
    TeamDatabase db;
    // One result makes 0 the only valid index, so 1 is just past the end and -1 before the start.
    db.results = {SwimResult{}};
    SwimResult swim;
    // Without a team the swim matches before any result is looked at.
    EXPECT_TRUE(teamsCompatible(1, swim, db));
    EXPECT_TRUE(teamsCompatible(-1, swim, db));
    swim.teamID = fixedID(3);
    // Once the swim has a team, an index outside the list gives false instead of reading past it.
    EXPECT_FALSE(teamsCompatible(1, swim, db));
    EXPECT_FALSE(teamsCompatible(-1, swim, db));
}

TEST(RelayTests, HasLegAthletesLooksAtTheFirstFourSlotsOnly)
{
    const QUuid a = fixedID(7);
    struct Case {
        const char* name;
        RelayLegs lineup;
        bool expected;
    };
    // A lineup may be shorter or longer than four slots. A slot counts only when it holds an
    // athlete, and a fifth one is ignored even when filled.
    const Case cases[] = {
        {"empty lineup", {}, false},
        {"one empty slot", legs({std::nullopt}), false},
        {"four empty slots", legs({std::nullopt, std::nullopt, std::nullopt, std::nullopt}), false},
        {"athlete only in the fifth slot", legs({std::nullopt, std::nullopt, std::nullopt, std::nullopt, a}), false},
        {"athlete in the fourth slot", legs({std::nullopt, std::nullopt, std::nullopt, a}), true},
        {"three empty slots", legs({std::nullopt, std::nullopt, std::nullopt}), false},
        {"athlete in the first slot", legs({a}), true},
        {"short lineup with an athlete", legs({std::nullopt, a}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwimResult r;
        r.relayLegs = c.lineup;
        EXPECT_EQ(hasLegAthletes(r), c.expected);
    }
}

} // namespace
} // namespace qvl
