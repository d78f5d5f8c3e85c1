// One incoming swim payload applied to a small database (a synced meet with
// an entry event and a result event, a holder meet, two never-synced local
// swims that an incoming swim may adopt) as an upsert, the same again and a
// removal, each preceded by the adoption of local twins: see
// sync_mapping_fuzz.h for what must hold.

#include "fuzz/sync_mapping_fuzz.h"
#include "sync/mappings/swims_sync_mapping.h"

namespace sync_swims_fuzz {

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
    Team team;
    team.id = id("C1");
    db.teams = {team};
    Athlete athlete;
    athlete.id = id("A1");
    athlete.teamID = team.id;
    athlete.lastUpdated = db.createdAt;
    db.athletes.append(athlete);
    Meet meet;
    meet.id = id("11");
    meet.name = QStringLiteral("Winter Champs");
    meet.startDate = db.createdAt;
    meet.endDate = db.createdAt;
    MeetEvent entry;
    entry.id = id("E1");
    entry.kind = EventKind::entry;
    entry.number = 1;
    entry.distance = 100;
    MeetEvent result = entry;
    result.id = id("E2");
    result.kind = EventKind::result;
    result.number = 2;
    result.stroke = Stroke::back;
    meet.events = {entry, result};
    Meet holder;
    holder.id = id("12");
    holder.name = QStringLiteral("Imported Best Times");
    holder.startDate = db.createdAt;
    holder.endDate = db.createdAt;
    db.meets.append(meet);
    db.meets.append(holder);
    for (const char* tail : {"01", "02"}) {
        SwimResult s;
        s.id = id(tail);
        s.meetID = meet.id;
        s.eventID = result.id;
        s.athleteID = athlete.id;
        s.stroke = Stroke::back;
        s.distance = 100;
        s.highAge = 109;
        s.time = 61.25;
        s.swimDate = db.createdAt;
        db.results.append(s);
    }
    return db;
}

} // namespace sync_swims_fuzz

QVL_FUZZ_TARGET(sync_swims)
{
    using namespace sync_swims_fuzz;
    const auto payload = WireJSON::tryRead(qvl::fuzz::bytesOf(data, size));
    if (!payload)
        return 0;
    SwimsSyncMapping mapping;
    mapping.clock = fixedSyncClock(fuzz::fixedMoment());
    SyncIDMap ids;
    ids.meets.link(id("B1"), id("11"));
    ids.athletes.link(id("B2"), id("A1"));
    const auto adopt = [&mapping](const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& links) {
        SyncContext context(db, links, {}, std::nullopt);
        mapping.prepareIDs(changes, context, links);
    };
    qvl::fuzz::applyThreeTimes(mapping, smallDatabase(), ids, *payload, uuidText(id("F1")), adopt);
    return 0;
}
