// One incoming sync record applied to a small database the way the mapped
// adapter applies it, then the local diff of the result: the first byte
// chooses the dataset (facilities, attendance days, attendance codes), the
// rest is the payload, packed as the cloud holds it. Nothing may crash; the
// database must still be writable as a document, every identifier table must
// stay two-way, and the Mac's view of any payload (its round trip) must be a
// fixed point.

#include "fuzz/fuzz_target.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "sync/adapter/mac_mapped_sync_adapter.h"
#include "sync/mappings/attendance_codes_sync_mapping.h"
#include "sync/mappings/attendance_days_sync_mapping.h"
#include "sync/mappings/facilities_sync_mapping.h"
#include "sync/wire/payload_packing.h"

namespace sync_adapter_fuzz {

using namespace qvl;

// The local team, which run() links to phoneTeamID as its remote side, so that a payload can name
// the team by either ID. The fixed values keep a failing input reproducible.
const QUuid teamID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000C1"));
const QUuid phoneTeamID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000D1"));
const QUuid facilityID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000F1"));
// Only the attendance mark uses this ID; the database holds no athlete row for it.
const QUuid athleteID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A1"));

// Seeds something for each of the three mappings to meet: two facilities, one attendance session
// and the factory codes. Dates are fixed, so the same input always sees the same database.
TeamDatabase smallDatabase()
{
    TeamDatabase db;
    db.createdAt = fuzz::fixedMoment();
    db.updatedAt = db.createdAt;
    Facility pool;
    pool.id = facilityID;
    pool.name = QStringLiteral("Aquatic Center");
    pool.lanes = 8;
    Facility annex;
    annex.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000F2"));
    annex.name = QStringLiteral("Annex");
    // The team points at the pool and nothing points at the annex, so a payload can hit a facility
    // in use or one that is not.
    db.facilities = {pool, annex};
    Team team;
    team.id = teamID;
    team.facilityID = facilityID;
    db.teams = {team};
    AttendanceSessionEntry session;
    session.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000051"));
    session.teamID = teamID;
    session.date = QDateTime(QDate(2026, 1, 5), QTime(6, 0), Qt::UTC);
    session.createdAt = session.date;
    session.updatedAt = session.date;
    AttendanceMark mark;
    mark.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000061"));
    mark.athleteID = athleteID;
    mark.codeToken = QStringLiteral("P");
    mark.yardage = 3000;
    session.records = {mark};
    db.attendanceSessions = {session};
    const auto& codes = AttendanceCode::factoryDefaults();
    db.attendanceCodes = QList<AttendanceCode>(codes.begin(), codes.end());
    return db;
}

// Walks both directions, because one alone can miss a leftover. With toLocal {r: a} and toRemote
// {a: r, b: r} the first loop passes; the second finds that r leads back to a, not b, and fails.
bool twoWay(const SyncIDTable& table)
{
    for (const auto& [remote, local] : table.toLocal) {
        const auto back = table.toRemote.find(local);
        if (back == table.toRemote.end() || back->second != remote)
            return false;
    }
    for (const auto& [local, remote] : table.toRemote) {
        const auto back = table.toLocal.find(remote);
        if (back == table.toLocal.end() || back->second != local)
            return false;
    }
    return true;
}

bool allTwoWay(const SyncIDMap& ids)
{
    return twoWay(ids.teams) && twoWay(ids.athletes) && twoWay(ids.meets) && twoWay(ids.facilities)
        && twoWay(ids.events) && twoWay(ids.entries) && twoWay(ids.records) && twoWay(ids.swims);
}

// The round trip of the round trip gives the same comparison bytes.
template <typename M>
void checkFixedPoint(const M& mapping, const WireJSON& payload, const QString& key, SyncContext& context)
{
    // The same stored item is used for both trips, so a difference can come only from the payload
    // that the first trip produced.
    const auto existing = mapping.item(key, context);
    const auto once = roundTrip(mapping, payload, key, existing, context);
    // A payload the mapping refuses is no failure, but once it has been accepted its own output
    // must be accepted too.
    if (!once)
        return;
    const auto twice = roundTrip(mapping, *once, key, existing, context);
    QVL_FUZZ_CHECK(twice.has_value());
    QVL_FUZZ_CHECK(canonicalBytes(mapping, *twice) == canonicalBytes(mapping, *once));
}

// Takes the payload through arrival, apply and diff in that order. Input that is not readable
// JSON, has no key or does not round-trip ends the run early without failing.
template <typename M>
void run(const M& mapping, const QByteArray& json)
{
    IncomingRecord record;
    record.payload = json;
    record.compressedPayload = packSyncPayload(json);
    record.modifiedAt = fuzz::fixedMoment();
    const auto entry = SyncLedgerEntry::fromIncoming(record);
    // Checked before the JSON is read, so a ledger entry must come out of any bytes, readable or
    // not.
    QVL_FUZZ_CHECK(entry.has_value());

    const auto payload = WireJSON::tryRead(json);
    if (!payload)
        return;
    const auto key = mapping.key(*payload);
    if (!key)
        return;
    const TeamDatabase db = smallDatabase();
    SyncIDMap ids;
    ids.teams.link(phoneTeamID, teamID);
    // Stays empty through the apply: the record arrives as one not seen before. The key counts as
    // known only from the diff onwards.
    const std::set<QString> known;
    {
        SyncContext context(db, ids, known, std::nullopt);
        const auto existing = mapping.item(*key, context);
        if (!roundTrip(mapping, *payload, *key, existing, context))
            return; // the adapter leaves it unapplied
        checkFixedPoint(mapping, *payload, *key, context);
    }

    // The apply works on copies, so db and ids stay as they were for the checks above.
    TeamDatabase changed = db;
    SyncIDMap changedIDs = ids;
    mapping.applyChanges({MacSyncChange::upsert(*key, *payload)}, changed, changedIDs, known);
    QVL_FUZZ_CHECK(allTwoWay(changedIDs));
    try {
        const QByteArray document = qvl::encodeDatabase(changed);
        const TeamDatabase reread = qvl::decodeDatabase(document);
        // Reading back without an error is not enough; nothing may have been dropped on the way
        // either.
        QVL_FUZZ_CHECK(reread.droppedOnDecode.empty());
    } catch (const Error&) {
        QVL_FUZZ_FAIL("the database no longer writes as a document");
    }

    // Diffs as if the record had just been synced: its key is known and the ledger holds the entry
    // made from the incoming payload. What still comes out as changed is what the Mac would send
    // back.
    const MacDiffOutcome outcome =
        computeMacDiff(mapping, changed, changedIDs, {*key}, {{*key, *entry}}, {}, {}, {}, std::nullopt);
    SyncContext after(changed, changedIDs, {*key}, std::nullopt);
    for (const auto& [changedKey, bytes] : outcome.diff.changed) {
        const auto sent = WireJSON::tryRead(bytes);
        QVL_FUZZ_CHECK(sent.has_value());
        // A payload filed under one key but naming another would reach the wrong record.
        QVL_FUZZ_CHECK(mapping.key(*sent) == changedKey);
        checkFixedPoint(mapping, *sent, changedKey, after);
    }
}

} // namespace sync_adapter_fuzz

QVL_FUZZ_TARGET(sync_adapter)
{
    using namespace sync_adapter_fuzz;
    // Must come before data[0] is read. A single byte is enough and gives an empty payload.
    if (size < 1)
        return 0;
    const QByteArray json = qvl::fuzz::bytesOf(data + 1, size - 1);
    // The remainder maps every byte value to a mapping: 3 picks facilities, 4 attendance days, 5
    // attendance codes.
    switch (data[0] % 3) {
    case 0:
        run(qvl::FacilitiesSyncMapping(), json);
        break;
    case 1:
        run(qvl::AttendanceDaysSyncMapping(), json);
        break;
    default:
        run(qvl::AttendanceCodesSyncMapping(), json);
        break;
    }
    return 0;
}
