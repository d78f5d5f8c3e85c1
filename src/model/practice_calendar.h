#pragma once

#include "model/practice_calendar_entry.h"

#include <QList>

namespace qvl {

// Stores one entry into the practice calendar: the entry's date becomes the
// start of its day in the local calendar and its `updatedAt` now; it replaces
// the first entry with the same id, or is appended when there is none; the
// list is then sorted by date, earliest first, entries with equal dates
// keeping their order. Cannot fail.
void upsertPracticeCalendarEntry(PracticeCalendarEntry entry, QList<PracticeCalendarEntry>& entries);

} // namespace qvl
