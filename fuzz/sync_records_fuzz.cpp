// One incoming team-record payload applied to a small database as an
// upsert, the same upsert again and a removal, round-tripped after each. Nothing may crash; the round trip of the round trip is a fixed
// point, the database still writes as a document and every identifier table
// stays two-way.

#include "fuzz/fuzz_target.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "sync/mappings/records_sync_mapping.h"

namespace sync_records_fuzz {

using namespace qvl;

const QUuid rowID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));

TeamDatabase smallDatabase()
{
    TeamDatabase db;
    db.createdAt = fuzz::fixedMoment();
    db.updatedAt = db.createdAt;
    Team team;
    team.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000C1"));
    team.code = QStringLiteral("SHRK");
    db.teams = {team};
    Facility pool;
    pool.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000F1"));
    pool.name = QStringLiteral("Aquatic Center");
    db.facilities = {pool};
    RecordSet set;
    set.name = QStringLiteral("Pool");
    set.description = QStringLiteral("Pool Records \u2014 Aquatic Center");
    set.createdAt = fuzz::fixedMoment();
    RecordRow row;
    row.id = rowID;
    row.time = 58.12;
    row.team = QStringLiteral("SHRK");
    RecordRow dive;
    dive.stroke = Stroke::diving;
    dive.distance = 3;
    dive.time = 300;
    set.rows = {row, dive};
    db.recordSets = {set};
    return db;
}

bool twoWay(const SyncIDTable& table)
{
    for (const auto& [remote, local] : table.toLocal) {
        const auto back = table.toRemote.find(local);
        if (back == table.toRemote.end() || back->second != remote)
            return false;
    }
    return table.toLocal.size() == table.toRemote.size();
}

} // namespace sync_records_fuzz

QVL_FUZZ_TARGET(sync_records)
{
    using namespace sync_records_fuzz;
    const auto payload = WireJSON::tryRead(qvl::fuzz::bytesOf(data, size));
    if (!payload)
        return 0;
    const RecordsSyncMapping mapping;
    TeamDatabase db = smallDatabase();
    SyncIDMap ids;
    const QString key = mapping.key(*payload).value_or(uuidText(rowID));
    for (const MacSyncChange& change :
         {MacSyncChange::upsert(key, *payload), MacSyncChange::upsert(key, *payload), MacSyncChange::remove(key)}) {
        mapping.applyChanges({change}, db, ids, {});
        QVL_FUZZ_CHECK(twoWay(ids.records));
        // The Mac's view of the payload, over the row as the database now
        // holds it (or none), does not change when taken again.
        SyncContext context(db, ids, {}, std::nullopt);
        for (const auto& existing : {mapping.item(key, context), std::optional<RecordSyncItem>()}) {
            if (const auto once = roundTrip(mapping, *payload, key, existing, context)) {
                const auto twice = roundTrip(mapping, *once, key, existing, context);
                QVL_FUZZ_CHECK(twice.has_value());
                QVL_FUZZ_CHECK(canonicalBytes(mapping, *twice) == canonicalBytes(mapping, *once));
            }
        }
        try {
            const TeamDatabase reread = qvl::decodeDatabase(qvl::encodeDatabase(db));
            QVL_FUZZ_CHECK(reread.droppedOnDecode.empty());
        } catch (const Error&) {
            QVL_FUZZ_FAIL("the database no longer writes as a document");
        }
    }
    return 0;
}
