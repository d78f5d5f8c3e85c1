/*
 * Keeps two replaceable callbacks in function-local statics and calls them afresh for each
 * question, so answers follow the application's current state.
 */
#include "ui/sync_backend_in_use.h"

#include <utility>

namespace qvl {

namespace sync_backend_in_use {
namespace {
SyncBackendSource& backendSource()
{
    static SyncBackendSource source;
    return source;
}
SyncInUseSource& inUseSource()
{
    static SyncInUseSource source;
    return source;
}
} // namespace
} // namespace sync_backend_in_use

SyncBackendSource setSyncBackendSource(SyncBackendSource source)
{
    return std::exchange(sync_backend_in_use::backendSource(), std::move(source));
}

SyncInUseSource setSyncInUseSource(SyncInUseSource source)
{
    return std::exchange(sync_backend_in_use::inUseSource(), std::move(source));
}

std::optional<QString> syncBackendInUse()
{
    const SyncInUseSource& inUse = sync_backend_in_use::inUseSource();
    // Sync counts as off both when no source is set and when the source answers false; the backend
    // source is not asked then. An empty string, by contrast, means sync is on.
    if (!inUse || !inUse())
        return std::nullopt;
    const SyncBackendSource& backend = sync_backend_in_use::backendSource();
    return backend ? backend() : QString();
}

QString syncBackendChosen()
{
    const SyncBackendSource& backend = sync_backend_in_use::backendSource();
    return backend ? backend() : QString();
}

} // namespace qvl
