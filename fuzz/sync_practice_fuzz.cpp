// One incoming practice record, a practice calendar entry or a practice
// group as the first byte chooses (even or odd), applied to a small database:
// the payload is decoded and round-tripped, then applied as an upsert, the
// same upsert again and a removal. Nothing may crash; the round trip of the
// round trip is a fixed point, the database still writes as a document and
// every identifier table stays two-way.

#include "fuzz/fuzz_target.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "sync/mappings/practice_sync_mappings.h"

namespace sync_practice_fuzz {

using namespace qvl;

const QUuid teamID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000C1"));
const QUuid phoneTeamID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000D1"));
const QUuid athleteID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A1"));
const QUuid phoneAthleteID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000B1"));
const QUuid recordID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));

TeamDatabase smallDatabase()
{
    TeamDatabase db;
    db.createdAt = fuzz::fixedMoment();
    db.updatedAt = db.createdAt;
    PracticeCalendarEntry entry;
    entry.id = recordID;
    entry.date = fuzz::fixedMoment();
    entry.createdAt = entry.date;
    entry.updatedAt = entry.date;
    entry.teamID = teamID;
    Practice practice;
    practice.date = entry.date;
    practice.requiredEquipment = {EquipmentItem::fins};
    entry.structuredPractice = practice;
    db.practiceEntries = {entry};
    PracticeGroup group;
    group.id = recordID;
    group.athleteIDs = {athleteID};
    group.teamID = teamID;
    db.practiceGroups = {group};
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

void checkDocument(const TeamDatabase& db)
{
    try {
        const TeamDatabase reread = qvl::decodeDatabase(qvl::encodeDatabase(db));
        QVL_FUZZ_CHECK(reread.droppedOnDecode.empty());
    } catch (const Error&) {
        QVL_FUZZ_FAIL("the database no longer writes as a document");
    }
}

template <typename M>
void run(const M& mapping, const QByteArray& json)
{
    const auto payload = WireJSON::tryRead(json);
    if (!payload)
        return;
    TeamDatabase db = smallDatabase();
    SyncIDMap ids;
    ids.teams.link(phoneTeamID, teamID);
    ids.athletes.link(phoneAthleteID, athleteID);
    const SyncIDMap linked = ids;
    const QString key = mapping.key(*payload).value_or(uuidText(recordID));
    {
        SyncContext context(db, ids, {}, std::nullopt);
        const auto existing = mapping.item(key, context);
        if (const auto once = roundTrip(mapping, *payload, key, existing, context)) {
            const auto twice = roundTrip(mapping, *once, key, existing, context);
            QVL_FUZZ_CHECK(twice.has_value());
            QVL_FUZZ_CHECK(canonicalBytes(mapping, *twice) == canonicalBytes(mapping, *once));
        }
    }
    for (const MacSyncChange& change :
         {MacSyncChange::upsert(key, *payload), MacSyncChange::upsert(key, *payload), MacSyncChange::remove(key)}) {
        mapping.applyChanges({change}, db, ids, {});
        QVL_FUZZ_CHECK(ids == linked); // these mappings never link
        QVL_FUZZ_CHECK(twoWay(ids.teams) && twoWay(ids.athletes));
        checkDocument(db);
    }
}

} // namespace sync_practice_fuzz

QVL_FUZZ_TARGET(sync_practice)
{
    using namespace sync_practice_fuzz;
    if (size < 1)
        return 0;
    const QByteArray json = qvl::fuzz::bytesOf(data + 1, size - 1);
    if (data[0] % 2 == 0)
        run(qvl::PracticeEntriesSyncMapping(), json);
    else
        run(qvl::PracticeGroupsSyncMapping(), json);
    return 0;
}
