#include "store/relay_tests.h"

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
        db.results = {other, relay};
        SwimResult swim;
        swim.teamID = c.swimTeam;
        EXPECT_EQ(teamsCompatible(1, swim, db), c.expected);
    }
}

TEST(RelayTests, TeamsCompatibleOutsideTheResultsDependsOnTheSwimsTeam)
{
    TeamDatabase db;
    db.results = {SwimResult{}};
    SwimResult swim;
    // Without a team the swim matches before any result is looked at.
    EXPECT_TRUE(teamsCompatible(1, swim, db));
    EXPECT_TRUE(teamsCompatible(-1, swim, db));
    swim.teamID = fixedID(3);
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

TEST(RelayTests, LegNameReadsTheFirstLineForThatLeg)
{
    struct Case {
        const char* name;
        const char* notes;
        qsizetype index;
        const char* expected;
    };
    const Case cases[] = {
        {"first leg", "Leg 1: Ann Lee\nLeg 2: Bo Kim", 0, "Ann Lee"},
        {"second leg, blanks and tabs trimmed", "Leg 1: Ann\nLeg 2:  \tBo Kim \t", 1, "Bo Kim"},
        {"leg not named", "Leg 1: Ann\nLeg 2: Bo", 2, ""},
        {"first of two lines for one leg wins", "Leg 3: Cy\nLeg 3: Di", 2, "Cy"},
        {"a named leg with nothing after the blank", "Leg 1: \nLeg 1: Ann", 0, ""},
        {"line among other notes", "Seeded from last year\nLeg 4: Eve", 3, "Eve"},
        {"word in lower case", "leg 1: Ann", 0, ""},
        {"no blank after the colon", "Leg 1:Ann", 0, ""},
        {"leading blank on the line", " Leg 1: Ann", 0, ""},
        {"leg 10 is not leg 1", "Leg 10: Jo", 0, ""},
        {"leg 10 by its own index", "Leg 10: Jo", 9, "Jo"},
        {"empty notes", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetEntry e;
        e.notes = QString::fromUtf8(c.notes);
        EXPECT_EQ(legName(e, c.index), QString::fromUtf8(c.expected));
    }
}

TEST(RelayTests, LegNameOfTheLargestIndexIsEmpty)
{
    MeetEntry e;
    e.notes = QStringLiteral("Leg 1: Ann");
    EXPECT_EQ(legName(e, std::numeric_limits<qsizetype>::max()), QString());
}

} // namespace
} // namespace qvl
