// One incoming standard-set payload applied to a small database (a set with
// yards and long-course cuts under three levels, one of them linked) as an
// upsert, the same again and a removal: see sync_mapping_fuzz.h for what
// must hold.

#include "fuzz/sync_mapping_fuzz.h"
#include "sync/mappings/standards_sync_mapping.h"

namespace sync_standards_fuzz {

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
    TimeStandardSet set;
    set.id = id("A1");
    set.name = QStringLiteral("Junior");
    set.createdAt = db.createdAt;
    set.designators = {Designator{id("D1"), QStringLiteral("A"), QStringLiteral("Cut A")},
                       Designator{id("D2"), QStringLiteral("A3"), QString()},
                       Designator{id("D3"), QStringLiteral("A"), QString()}};
    StandardRow row;
    row.id = id("B1");
    row.faster = {{29.99, 30.5, 31}, {}, {33.2}};
    row.slower = {{35}, {}, {}};
    StandardRow dive;
    dive.id = id("B2");
    dive.stroke = Stroke::diving;
    dive.distance = 0;
    dive.faster = {{312.46}};
    set.rows = {row, dive};
    db.standards = {set};
    return db;
}

} // namespace sync_standards_fuzz

QVL_FUZZ_TARGET(sync_standards)
{
    using namespace sync_standards_fuzz;
    const auto payload = WireJSON::tryRead(qvl::fuzz::bytesOf(data, size));
    if (!payload)
        return 0;
    StandardsSyncMapping mapping;
    mapping.clock = fixedSyncClock(fuzz::fixedMoment());
    SyncIDMap ids;
    ids.standardSets[uuidText(id("E1"))] = SyncStandardLink(id("A1"), {Course::lcm});
    qvl::fuzz::applyThreeTimes(mapping, smallDatabase(), ids, *payload, uuidText(id("E1")));
    return 0;
}
