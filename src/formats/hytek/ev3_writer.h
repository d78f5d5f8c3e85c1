#pragma once

// The EV3 event file of a meet, in the full layout the EV3 reader takes.

#include "model/meet.h"
#include "model/meet_event.h"

#include <QString>

#include <vector>

namespace qvl {

// One meet line of 27 ";"-separated fields, then one line of 26 fields per
// event, by number and letter (equal ones in the given order), every line
// ended by CR LF. A ";" or line break in a text would split its line, so it
// is written as a blank. Never fails and changes nothing.
QString writeEV3MeetEvents(const Meet& meet, const std::vector<MeetEvent>& events);

} // namespace qvl
