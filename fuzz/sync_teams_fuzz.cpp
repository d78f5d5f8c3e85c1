// One incoming team payload applied to a small database (a team with a
// coach, athletes with and without computer-only details or results, relay
// best times in two courses, a second team) as an upsert, the same again and
// a removal: see sync_mapping_fuzz.h for what must hold.

#include "fuzz/sync_mapping_fuzz.h"
#include "sync/mappings/teams_sync_mapping.h"

namespace sync_teams_fuzz {

using namespace qvl;

QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

TeamDatabase smallDatabase()
{
    TeamDatabase db;
    db.createdAt = fuzz::fixedMoment();
    db.updatedAt = db.createdAt;
    db.preferences.systemAgeUpDate = db.createdAt;
    Team team;
    team.id = id("C1");
    team.code = QStringLiteral("SHRK");
    team.name = QStringLiteral("Sharks");
    Team rays;
    rays.id = id("C2");
    rays.code = QStringLiteral("RAYS");
    db.teams = {team, rays};
    Coach coach;
    coach.id = id("E1");
    coach.teamID = team.id;
    coach.firstName = QStringLiteral("Pat");
    db.coaches = {coach};
    for (const char* tail : {"A1", "A2", "A3", "A4"}) {
        Athlete a;
        a.id = id(tail);
        a.teamID = team.id;
        a.firstName = QStringLiteral("Ann");
        a.lastName = QString::fromLatin1(tail);
        a.lastUpdated = db.createdAt;
        db.athletes.append(a);
    }
    db.athletes[1].notes = QStringLiteral("asthma");
    db.athletes[2].team2ID = rays.id;
    SwimResult result;
    result.id = id("51");
    result.athleteID = id("A4");
    result.meetID = id("11");
    db.results.append(result);
    RelayBestTime yards;
    yards.id = id("71");
    yards.teamID = team.id;
    yards.time = 100;
    yards.legIDs = {id("A1"), std::nullopt};
    RelayBestTime metres = yards;
    metres.id = id("72");
    metres.course = Course::lcm;
    db.relayBestTimes = {yards, metres};
    return db;
}

} // namespace sync_teams_fuzz

QVL_FUZZ_TARGET(sync_teams)
{
    using namespace sync_teams_fuzz;
    const auto payload = WireJSON::tryRead(qvl::fuzz::bytesOf(data, size));
    if (!payload)
        return 0;
    TeamsSyncMapping mapping;
    mapping.clock = fixedSyncClock(fuzz::fixedMoment());
    SyncIDMap ids;
    ids.athletes.link(id("B1"), id("A1"));
    qvl::fuzz::applyThreeTimes(mapping, smallDatabase(), ids, *payload, uuidText(id("C1")));
    return 0;
}
