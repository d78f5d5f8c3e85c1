/*
 * Finds places for meet entries by scanning the heats from 1 upwards and, within each heat, the
 * lanes from the centre out. An empty lane order makes both assigning functions return without
 * touching an entry. assignHeatAndLane fits one entry around the places others hold, while
 * reassignHeatsAndLanes lays out a meet from nothing and respects only places it has handed out
 * itself. Both rely on firstFreePlace, so they fill in the same order.
 */
#include "analysis/heat_lane_assignment.h"

#include "model/team_database.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace qvl {

namespace {

using Place = std::pair<qint64, qint64>; // heat, lane

bool holdsPlace(const MeetEntry& e)
{
    return e.heat >= 1 && e.lane >= 1;
}

// The first (heat, lane) not taken, heat by heat, lanes in the given order.
std::optional<Place> firstFreePlace(const std::vector<qint64>& lanes, const std::set<Place>& taken)
{
    // With lanes 5, 3, 7 and places (1, 5) and (1, 3) taken, the result is (1, 7); once that is
    // taken too, it is (2, 5).
    for (qint64 heat = 1; heat <= lastAssignedHeat; ++heat) {
        for (const qint64 lane : lanes) {
            if (!taken.count({heat, lane}))
                return Place{heat, lane};
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<qint64> assignedLaneOrder(const Meet& meet)
{
    if (!meet.laneConfig)
        return {};
    switch (meet.laneConfig->mode) {
    case LaneAssignmentMode::odds:
        return laneNumbersCenterOut(1, meet.laneConfig->laneCount);
    case LaneAssignmentMode::evens:
        return laneNumbersCenterOut(0, meet.laneConfig->laneCount);
    case LaneAssignmentMode::meetSeeded:
        break;
    }
    return {};
}

void assignHeatAndLane(MeetEntry& entry, const Meet& meet, const SharedList<MeetEntry>& entries)
{
    if (entry.heat != 0 || entry.lane != 0)
        return;
    const std::vector<qint64> lanes = assignedLaneOrder(meet);
    if (lanes.empty())
        return;
    std::set<Place> taken;
    for (const MeetEntry& other : entries) {
        // The entry may itself be in the list; skipping its ID keeps a place stored there from
        // blocking it.
        if (other.id != entry.id && other.eventID == entry.eventID && holdsPlace(other))
            taken.insert({other.heat, other.lane});
    }
    if (const std::optional<Place> place = firstFreePlace(lanes, taken)) {
        entry.heat = place->first;
        entry.lane = place->second;
    }
}

qint64 reassignHeatsAndLanes(const QUuid& meetID, TeamDatabase& database)
{
    const auto meetIt = std::find_if(database.meets.cbegin(), database.meets.cend(),
                                     [&](const Meet& m) { return m.id == meetID; });
    if (meetIt == database.meets.cend())
        return 0;
    const std::vector<qint64> lanes = assignedLaneOrder(*meetIt);
    if (lanes.empty())
        return 0;

    const auto& entries = std::as_const(database.entries);
    std::vector<qsizetype> order;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MeetEntry& e = entries.at(i);
        if (e.meetID == meetID && e.eventID && !e.isRelayOnly)
            order.push_back(i);
    }
    // Positions are sorted, not entries, so the list keeps its order. Entries created at the same
    // moment stay in list order, which makes a repeated run give the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return entries.at(a).createdAt < entries.at(b).createdAt; });

    // The places handed out in this pass, per event; entries not yet handled
    // hold nothing.
    std::map<QUuid, std::set<Place>> takenByEvent;
    qint64 changed = 0;
    for (const qsizetype pos : order) {
        const MeetEntry& e = database.entries.at(pos);
        std::set<Place>& taken = takenByEvent[*e.eventID];
        Place place{0, 0};
        // When every heat is full the place stays 0, 0, and the entry loses the place it had.
        if (const std::optional<Place> free = firstFreePlace(lanes, taken)) {
            place = *free;
            taken.insert(place);
        }
        if (e.heat != place.first || e.lane != place.second) {
            MeetEntry& changedEntry = database.entries[pos];
            changedEntry.heat = place.first;
            changedEntry.lane = place.second;
            ++changed;
        }
    }
    return changed;
}

} // namespace qvl
