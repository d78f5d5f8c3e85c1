#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/wire/wire_constants.h"

namespace qvl {

bool MeetsSyncMapping::takesPart(const Meet& meet, const SyncIDMap& ids)
{
    const QString id = uuidText(meet.id);
    if (ids.containerMeets.contains(id))
        return false;
    return !holderMeetNames().contains(meet.name) || ids.cloudMeets.contains(id);
}

QStringList MeetsSyncMapping::localKeys(SyncContext& context)
{
    QStringList keys;
    for (const Meet& meet : context.db.meets) {
        if (takesPart(meet, context.ids))
            keys.append(uuidText(context.ids.meets.remoteID(meet.id)));
    }
    return keys;
}

QSet<QString> MeetsSyncMapping::preservedArrayKeys() const
{
    return {QStringLiteral("relayLegs"), QStringLiteral("prelimRelayLegs")};
}

WireKeySchema MeetsSyncMapping::keySchema() const
{
    return WireKeySchema::meet();
}

WireJSON MeetsSyncMapping::encode(const MeetSyncItem& item, const QString& key, const WireJSON* base, bool fromRemote,
                                  SyncContext& context) const
{
    return encodeMeetPayload(item, key, base, fromRemote, context);
}

} // namespace qvl
