// The lookup index: records by id (later duplicates win), results and entries
// grouped in database order, and the name and team lookups.

#include "model/database_index.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(DatabaseIndex, EmptyDatabaseAnswersNothing)
{
    const DatabaseIndex index{TeamDatabase{}};
    EXPECT_TRUE(index.athletes.isEmpty() && index.teams.isEmpty() && index.meets.isEmpty()
                && index.resultsByAthlete.isEmpty() && index.resultsByMeet.isEmpty()
                && index.entriesByMeet.isEmpty() && index.events.isEmpty());
    const QUuid someID = QUuid::createUuid();
    EXPECT_EQ(index.athlete(someID), nullptr);
    EXPECT_EQ(index.team(std::nullopt), nullptr);
    EXPECT_EQ(index.meet(someID), nullptr);
    EXPECT_EQ(index.athleteName(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(index.athleteName(someID), QStringLiteral("\u2014"));
    EXPECT_EQ(index.teamCode(std::nullopt), QString());
    EXPECT_EQ(index.teamCode(someID), QString());
    EXPECT_TRUE(index.resultsByMeet.value(someID).isEmpty());
}

TEST(DatabaseIndex, EdgeCases)
{
    TeamDatabase db;
    const QUuid sharedAthleteID = QUuid::createUuid();
    Athlete earlier;
    earlier.id = sharedAthleteID;
    earlier.lastName = QStringLiteral("Earlier");
    earlier.firstName = QStringLiteral("Eve");
    Athlete later = earlier;
    later.lastName = QStringLiteral("Later");
    db.athletes = {earlier, later};

    Team team;
    team.code = QStringLiteral("SWIM");
    db.teams = {team};

    const QUuid sharedEventID = QUuid::createUuid();
    Meet first;
    MeetEvent firstEvent;
    firstEvent.id = sharedEventID;
    firstEvent.distance = 50;
    first.events = {firstEvent};
    Meet second;
    MeetEvent secondEvent = firstEvent;
    secondEvent.distance = 200;
    second.events = {secondEvent};
    db.meets = {first, second};

    const QUuid deletedMeetID = QUuid::createUuid();
    auto result = [&](std::optional<QUuid> athleteID, QUuid meetID, double time) {
        SwimResult r;
        r.athleteID = athleteID;
        r.meetID = meetID;
        r.time = time;
        return r;
    };
    // Stored out of date order on purpose: the groups keep the stored order.
    const SwimResult a1 = result(sharedAthleteID, second.id, 30.0);
    const SwimResult relay = result(std::nullopt, first.id, 120.0);
    const SwimResult a2 = result(sharedAthleteID, first.id, 31.0);
    const SwimResult orphan = result(sharedAthleteID, deletedMeetID, 32.0);
    db.results = {a1, relay, a2, orphan};
    MeetEntry e1;
    e1.meetID = second.id;
    e1.isScratched = true;
    MeetEntry e2;
    e2.meetID = second.id;
    db.entries = {e1, e2};

    const DatabaseIndex index(db);
    struct Case {
        const char* name;
        bool holds;
    };
    const std::vector<Case> cases{
        {"a duplicate athlete id keeps the later athlete", index.athlete(sharedAthleteID)->lastName == "Later"},
        {"one event id in two meets keeps the later meet's", index.events.value(sharedEventID).distance == 200},
        {"athlete groups in database order", index.resultsByAthlete.value(sharedAthleteID)
                                                 == QList<SwimResult>{a1, a2, orphan}},
        {"an athlete-less result only by meet", index.resultsByMeet.value(first.id) == QList<SwimResult>{relay, a2}
                                                    && index.resultsByAthlete.size() == 1},
        {"a deleted meet's results stay grouped", index.resultsByMeet.value(deletedMeetID)
                                                      == QList<SwimResult>{orphan}},
        {"a deleted meet is not found", index.meet(deletedMeetID) == nullptr},
        {"scratched entries are indexed too", index.entriesByMeet.value(second.id) == QList<MeetEntry>{e1, e2}},
        {"display name", index.athleteName(sharedAthleteID) == QStringLiteral("Later, Eve")},
        {"team code", index.teamCode(team.id) == QStringLiteral("SWIM")},
        {"no key for an empty group", !index.entriesByMeet.contains(first.id)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.holds);
    }

    // The index holds copies.
    db.athletes.clear();
    EXPECT_NE(index.athlete(sharedAthleteID), nullptr);
}

TEST(DatabaseIndex, TeamMembership)
{
    const QUuid team = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    Athlete a;
    a.teamID = other;
    a.team2ID = team;
    EXPECT_TRUE(isOnTeam(a, team)) << "through the second team";
    EXPECT_TRUE(isOnTeam(a, other));
    EXPECT_TRUE(isOnTeam(a, std::nullopt));
    EXPECT_FALSE(isOnTeam(a, QUuid::createUuid()));
    a.team2ID.reset();
    a.team3ID = team;
    EXPECT_TRUE(isOnTeam(a, team));
    Athlete teamless;
    EXPECT_FALSE(isOnTeam(teamless, team));
    EXPECT_TRUE(isOnTeam(teamless, std::nullopt));
}

} // namespace
} // namespace qvl
