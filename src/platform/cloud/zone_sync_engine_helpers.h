#pragma once

// What the zone sync engine's files share: the events it makes, the key of
// a change's retries, and the error a round ends with.

#include "platform/cloud/zone_sync_engine.h"

#include <exception>
#include <optional>
#include <utility>

namespace qvl::zone_sync_engine {

inline std::pair<int, CloudRecordID> retryKey(const PendingRecordZoneChange& change)
{
    return {int(change.kind), change.id};
}

inline ZoneSyncEvent makeEvent(ZoneSyncEvent::Kind kind)
{
    ZoneSyncEvent e;
    e.kind = kind;
    return e;
}

// The cloud error that ended a round, for the round's last event; a
// cancelled round is no failure to report.
inline std::optional<CloudError> cloudErrorOf(const std::exception_ptr& failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const CloudError& error) {
        if (error.code() == CloudErrorCode::operationCancelled)
            return std::nullopt;
        return error;
    } catch (...) {
        return CloudError(CloudErrorCode::internalError, QStringLiteral("The fetch failed."));
    }
}

} // namespace qvl::zone_sync_engine
