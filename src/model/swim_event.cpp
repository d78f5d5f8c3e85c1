/*
 * Builds an event from the fields a swim carries itself, without looking up the meet.
 */
#include "model/swim_event.h"

namespace qvl {

MeetEvent eventOfSwim(const SwimResult& swim)
{
    MeetEvent event;
    event.kind = EventKind::result;
    event.number = swim.eventNumber;
    event.gender = swim.gender;
    event.isRelay = swim.isRelay;
    event.stroke = swim.stroke;
    event.distance = swim.distance;
    event.lowAge = swim.lowAge;
    // A high age of 0 becomes 109, while 12 stays 12.
    event.highAge = swim.highAge < 1 ? 109 : swim.highAge;
    return event;
}

} // namespace qvl
