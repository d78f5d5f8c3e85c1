#include "model/practice_calendar.h"

#include "model/dates.h"

#include <algorithm>

namespace qvl {

void upsertPracticeCalendarEntry(PracticeCalendarEntry entry, QList<PracticeCalendarEntry>& entries)
{
    const QDateTime dayStart = sharedGregorianCalendar().startOfDay(entry.date);
    // An invalid date has no day; it is kept as it is rather than lost.
    if (dayStart.isValid())
        entry.date = dayStart.toUTC();
    entry.updatedAt = nowWholeSeconds();

    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const PracticeCalendarEntry& e) { return e.id == entry.id; });
    if (found != entries.cend()) {
        const qsizetype index = found - entries.cbegin();
        entries[index] = std::move(entry);
    } else {
        entries.append(std::move(entry));
    }

    std::stable_sort(entries.begin(), entries.end(),
                     [](const PracticeCalendarEntry& a, const PracticeCalendarEntry& b) { return a.date < b.date; });
}

} // namespace qvl
