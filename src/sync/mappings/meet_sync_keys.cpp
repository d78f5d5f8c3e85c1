/*
 * Decides which meets are synced and under which keys, and holds the mapping's small fixed
 * answers. `localKeys` lists meets by the same `takesPart` test that `item` applies when it
 * resolves a key, so the two must go on sharing it.
 */
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/wire/wire_constants.h"

#include <algorithm>

namespace qvl {

// The container check comes first and is final: a meet in `containerMeets` stays out even if
// `cloudMeets` holds it too.
bool MeetsSyncMapping::takesPart(const Meet& meet, const SyncIDMap& ids)
{
    // The ID's text is made only when a set holds anything to look up.
    if (!ids.containerMeets.empty() && ids.containerMeets.contains(wireUuidText(meet.id)))
        return false;
    // Two names, compared rather than hashed: most names differ in length.
    const QSet<QString>& holderNames = holderMeetNames();
    if (std::none_of(holderNames.begin(), holderNames.end(), [&meet](const QString& name) { return name == meet.name; }))
        return true;
    // Reached only by a meet that bears a holder name, which takes part just when `cloudMeets`
    // lists its ID.
    return !ids.cloudMeets.empty() && ids.cloudMeets.contains(wireUuidText(meet.id));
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
