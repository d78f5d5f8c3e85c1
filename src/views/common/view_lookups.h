#pragma once
// The meet and the event of a view that keeps only their IDs, looked up in
// the open database each time the view draws. Neither is ever missing: a
// view whose meet or event has gone draws against a new default record
// (made anew on every call, so it names no record of the database).

#include <QUuid>

namespace qvl {

class StoreFace;
struct Meet;
struct MeetEvent;

// The meet from the store's cached index, else `Meet{}`.
Meet lookupMeetForView(StoreFace& store, const QUuid& meetID);
// The first of the meet's events (any kind, stored order) with the ID, else
// `MeetEvent{}`.
MeetEvent lookupMeetEventForView(StoreFace& store, const QUuid& meetID, const QUuid& eventID);

} // namespace qvl
