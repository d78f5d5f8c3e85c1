#pragma once

// The changes the meet events editor makes to one meet's event list, as
// plain functions on a database value. Callers run them inside a store edit:
// adding, duplicating and deleting inside a named, undoable one, a cell edit
// inside one without an undo step.
//
// Entry and result events share the meet's list but are numbered on their
// own; nothing here ever renumbers an existing event.

#include "model/meet.h"

#include <QSet>
#include <QUuid>

#include <vector>

namespace qvl {

struct TeamDatabase;

// A diving event has no distance and is never a relay; it dives 6 times
// when no count is set. Applied on every write of a diving event.
void applyDivingRule(MeetEvent& event);

// One more than the highest number among the meet's events of `kind`, 1
// when there is none. Saturates at the 64-bit limit instead of wrapping.
qint64 nextEventNumber(const Meet& meet, EventKind kind);

// Replaces the meet's first event with the ID by `value` (the diving rule
// applied), in its place. No change when the meet or the event is missing.
void updateEvent(TeamDatabase& database, const MeetEvent& value, const QUuid& eventID, const QUuid& meetID);

// Appends a new event of `kind` with the defaults (female individual 100
// free, ages 0-109, rounds "F", session 0, no cuts, no fee), numbered after
// the kind's highest. Its ID, none when the meet is missing.
std::optional<QUuid> appendNewEvent(TeamDatabase& database, EventKind kind, const QUuid& meetID);

// Appends the events, in their order, to the end of the meet's list.
void appendEvents(TeamDatabase& database, const std::vector<MeetEvent>& events, const QUuid& meetID);

// Removes the meet's events whose IDs are in the set and the meet's entries
// into them; the meet's swims of them stay with their event link cleared
// (number, stroke, distance and times kept). Other meets' entries and swims
// are left alone even when they carry one of the IDs. No change when the
// meet is missing or the set is empty.
void removeEvents(TeamDatabase& database, const QSet<QUuid>& eventIDs, const QUuid& meetID);

} // namespace qvl
