/*
 * Makes clocks that are read afresh at each call, with system local time standing in for an empty
 * one.
 */
#include "sync/adapter/sync_clock.h"

namespace qvl {

SyncClock systemSyncClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

SyncClock fixedSyncClock(QDateTime now)
{
    return [now = std::move(now)] { return now; };
}

QDateTime syncNow(const SyncClock& clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}

} // namespace qvl
