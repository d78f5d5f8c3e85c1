#include "fuzz/fuzz_target.h"
#include "platform/cloud/zone_sync_state.h"

// The sync engine's saved state comes back from a file. A state that reads
// holds only valid record names and no duplicate changes, and writes back to
// bytes that read as the same state.
QVL_FUZZ_TARGET(zone_sync_state)
{
    const auto state = qvl::ZoneSyncState::decode(qvl::fuzz::bytesOf(data, size));
    if (!state)
        return 0;
    for (qsizetype i = 0; i < state->pendingRecordZoneChanges.size(); ++i) {
        const auto& change = state->pendingRecordZoneChanges[i];
        QVL_FUZZ_CHECK(qvl::isValidCloudRecordName(change.id.recordName));
        QVL_FUZZ_CHECK(state->pendingRecordZoneChanges.indexOf(change) == i);
    }
    for (const auto& [zone, token] : state->zoneTokens)
        QVL_FUZZ_CHECK(token.size() <= qvl::zoneSyncTokenMaxBytes);
    const auto again = qvl::ZoneSyncState::decode(state->encode());
    QVL_FUZZ_CHECK(again.has_value());
    QVL_FUZZ_CHECK(*again == *state);
    return 0;
}
