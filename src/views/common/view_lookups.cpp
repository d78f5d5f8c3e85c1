/*
 * Copies a meet or an event out of the store, so that what a view draws from stays valid if the
 * database changes later.
 */
#include "views/common/view_lookups.h"

#include "model/meet.h"
#include "store/store_face.h"

namespace qvl {

Meet lookupMeetForView(StoreFace& store, const QUuid& meetID)
{
    if (const Meet* meet = store.index().meet(meetID))
        return *meet;
    return Meet{};
}

MeetEvent lookupMeetEventForView(StoreFace& store, const QUuid& meetID, const QUuid& eventID)
{
    // A missing meet ends in the same default event as an unknown event ID.
    if (const Meet* meet = store.index().meet(meetID)) {
        for (const MeetEvent& event : meet->events) {
            if (event.id == eventID)
                return event;
        }
    }
    return MeetEvent{};
}

} // namespace qvl
