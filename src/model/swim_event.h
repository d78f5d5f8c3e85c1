#pragma once

#include "model/meet_event.h"
#include "model/swim_result.h"

namespace qvl {

// The event a swim was swum in as far as the swim itself tells: number,
// gender, relay, stroke, distance and age band, of kind `result`. Swims read
// from files without an age band keep a high age of 0; that means no upper
// bound, so such a swim is titled like any open event and never "0 & Under".
MeetEvent eventOfSwim(const SwimResult& swim);

} // namespace qvl
