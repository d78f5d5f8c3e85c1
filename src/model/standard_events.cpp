/*
 * Supplies the two fixed event lists, one for yards and one for metres, and the number by which
 * event rows are sorted.
 */
#include "model/standard_events.h"

#include "model/saturating_arithmetic.h"

namespace qvl {

namespace {

// Append order is the list order callers see; only the individual free and medley distances differ
// between courses.
std::vector<EventKey> makeList(std::initializer_list<qint64> free, std::initializer_list<qint64> im)
{
    std::vector<EventKey> list;
    for (qint64 d : free)
        list.push_back({Stroke::free, d, false});
    for (Stroke s : {Stroke::back, Stroke::breast, Stroke::fly})
        for (qint64 d : {50, 100, 200})
            list.push_back({s, d, false});
    for (qint64 d : im)
        list.push_back({Stroke::im, d, false});
    for (qint64 d : {200, 400, 800})
        list.push_back({Stroke::free, d, true});
    for (qint64 d : {200, 400})
        list.push_back({Stroke::im, d, true});
    return list;
}

} // namespace

const std::vector<EventKey>& standardEvents(Course course)
{
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<EventKey> yards = makeList({50, 100, 200, 500, 1000, 1650}, {100, 200, 400});
    static const std::vector<EventKey> metres = makeList({50, 100, 200, 400, 800, 1500}, {200, 400});
    return course == Course::scy ? yards : metres;
}

qint64 eventOrderKey(Stroke stroke, qint64 distance, bool isRelay)
{
    // Stroke position 1 over 100 gives 20100, as a relay 120100. Distances must stay below 10000
    // to remain within their stroke's range.
    const qint64 base = (isRelay ? 110000 : 10000) + qint64(stroke) * 10000;
    return saturatingAdd(base, distance);
}

} // namespace qvl
