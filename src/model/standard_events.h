#pragma once

// The fixed lists of standard events that the set editors add rows for and
// the top-times page offers, and the order in which event rows are listed.

#include "model/enums.h"
#include "model/event_key.h"

#include <vector>

namespace qvl {

// The standard events of a course, in list order: for short-course yards 23
// events (50-1650 free, 50-200 back, breast and fly, 100-400 IM, 200-800 free
// relay, 200 and 400 medley relay); for both metre courses 22 (400, 800 and
// 1500 free in place of 500, 1000 and 1650; no 100 IM). No diving.
const std::vector<EventKey>& standardEvents(Course course);

// The order key of an event row: 110000 for a relay, else 10000, plus the
// stroke's position in `Stroke` times 10000, plus the distance. Ordering by
// it lists individual events before relays, strokes in `Stroke` order and
// shorter distances first. Saturates instead of overflowing on distances
// read from files.
qint64 eventOrderKey(Stroke stroke, qint64 distance, bool isRelay);
inline qint64 eventOrderKey(const EventKey& key) { return eventOrderKey(key.stroke, key.distance, key.isRelay); }

} // namespace qvl
