/*
 * Sorts swims, meets and splits for display and compares qualifier rows. The sorts are stable,
 * which lets one order build on another: swims sorted by date and then by race number stay in date
 * order within a race.
 */
#include "analysis/tools/coach_list_orders.h"

#include "model/text_fields.h"

#include <algorithm>

namespace qvl {

QList<StopwatchSwim> sortedPastSwims(const QList<StopwatchSwim>& swims)
{
    QList<StopwatchSwim> sorted = swims;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StopwatchSwim& a, const StopwatchSwim& b) { return a.date > b.date; });
    return sorted;
}

QList<StopwatchSwim> swimsByRaceNumber(QList<StopwatchSwim> swims)
{
    // The parameter is taken by value, so the caller's list keeps its order.
    std::stable_sort(swims.begin(), swims.end(),
                     [](const StopwatchSwim& a, const StopwatchSwim& b) { return a.raceNumber < b.raceNumber; });
    return swims;
}

std::vector<const Meet*> meetsNewestFirst(const SharedList<Meet>& meets)
{
    std::vector<const Meet*> sorted;
    sorted.reserve(std::size_t(meets.size()));
    // The loop variable has to be a reference: the address of a copy would dangle after its pass.
    for (const Meet& meet : meets)
        sorted.push_back(&meet);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Meet* a, const Meet* b) { return a->startDate > b->startDate; });
    return sorted;
}

std::vector<StopwatchSplit> splitsByNumber(std::vector<StopwatchSplit> splits)
{
    std::stable_sort(splits.begin(), splits.end(), [](const StopwatchSplit& a, const StopwatchSplit& b) {
        return a.splitNumber < b.splitNumber;
    });
    return splits;
}

bool ncaaQualifierBefore(const QString& nameA, const QString& eventA, const QString& nameB,
                         const QString& eventB)
{
    // Equality is tested on the order keys, not on the raw strings, so names with the same key
    // fall through to the event.
    const QList<uint> a = plainOrderKey(nameA);
    const QList<uint> b = plainOrderKey(nameB);
    if (a != b)
        return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend());
    return plainOrderLess(eventA, eventB);
}

} // namespace qvl
