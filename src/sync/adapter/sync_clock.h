#pragma once

// Where the sync mappings take "now" from: the age of a birth date, ages to
// today, the holder meet of an undated swim, the creation time of a set that
// arrives from the phone. A mapping holds one; tests give it a fixed moment
// so that what they check does not depend on the day they run.

#include <QDateTime>

#include <functional>

namespace qvl {

using SyncClock = std::function<QDateTime()>;

// The system's local time.
SyncClock systemSyncClock();

// Always the given moment.
SyncClock fixedSyncClock(QDateTime now);

// The clock's moment, or the system's when the clock is empty.
QDateTime syncNow(const SyncClock& clock);

} // namespace qvl
