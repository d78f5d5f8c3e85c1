#pragma once

// Heats and lanes for a meet's entries from the meet's lane set-up: a team's
// lanes (the odd or the even ones) filled from the centre of the pool
// outwards, heat after heat.

#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/shared_list.h"

#include <QList>
#include <QUuid>

#include <vector>

namespace qvl {

struct TeamDatabase;

// The highest heat an entry is placed in.
inline constexpr qint64 lastAssignedHeat = 99;

// The lanes the meet's lane set-up gives out, nearest the centre first; none
// for meet seeding, no set-up or a pool without such lanes.
std::vector<qint64> assignedLaneOrder(const Meet& meet);

// Gives the entry the first free heat and lane of its event, heat 1 first,
// avoiding the places held by the other entries of the event in `entries`
// (only places with both a heat and a lane count). An entry that already has
// a heat or a lane is left alone, and so is one for which all heats are full.
void assignHeatAndLane(MeetEntry& entry, const Meet& meet, const SharedList<MeetEntry>& entries);

// Lays out the whole meet again, oldest entry first: every entry with an
// event that is not relay-only loses its heat and lane and is assigned anew.
// Returns how many entries' heat or lane changed.
qint64 reassignHeatsAndLanes(const QUuid& meetID, TeamDatabase& database);

} // namespace qvl
