#pragma once

// The named edits of the practice calendar, season planner, stopwatch, pool
// and practice-group pages, as database-level bodies. The pages run them
// through `DatabaseStore::mutate` with the action names noted here (singular
// for one record, plural for more); the lane edits have store operations of
// their own.

#include "model/team_database.h"

#include <QSet>
#include <QUuid>

#include <functional>

namespace qvl {

// "Delete Stopwatch Swim(s)".
void removeStopwatchSwims(TeamDatabase& db, const QSet<QUuid>& ids);
// "Delete Season Plan(s)": practices already on the calendar stay.
void removeSeasonPlans(TeamDatabase& db, const QSet<QUuid>& ids);
// "Delete Practice(s)".
void removePracticeEntries(TeamDatabase& db, const QSet<QUuid>& ids);
// "Duplicate Practice(s)": each copy, in the given order, is stored into the
// practice calendar (its date becomes the start of its day, the calendar is
// kept in date order).
void duplicatePractices(TeamDatabase& db, const QList<PracticeCalendarEntry>& copies);
// "Delete Set Template(s)".
void removeSetTemplates(TeamDatabase& db, const QSet<QUuid>& ids);
// "Delete Practice Group(s)": the practices of a removed group stay on the
// calendar as practices of the whole team (no group).
void removePracticeGroups(TeamDatabase& db, const QSet<QUuid>& ids);

// ----- lane changes -----------------------------------------------------------------

// Runs a change of the practice pool setup: the database's setup, or a new
// setup with its defaults when there is none; the result is stored, so the
// database has a setup afterwards.
void applyLaneChange(TeamDatabase& db, const std::function<void(FacilitySetup&)>& change);

// The highest lane number a lane may have.
inline constexpr qint64 maxLaneNumber = 12;

// "Add Lane": one mixed lane of 4 swimmers, numbered one above the highest
// lane present (1 when there is none), but never above 12.
void addLane(FacilitySetup& setup);
// "Remove Lane".
void removeLane(FacilitySetup& setup, const QUuid& laneID);
// "Assign Lanes": one mixed lane per lane of the pool, numbered from 1 (a
// single lane when `totalLanes` is below 1), each with the swimmers spread
// evenly, rounded up, at least 1.
void assignLanes(FacilitySetup& setup);
// "Even Out Lanes": the swimmers divided over the lane assignments in whole
// numbers, the remainder going one each to the lowest-numbered lanes. Only
// the head counts change; the assignments keep their places.
void evenOutLanes(FacilitySetup& setup);
// "Clear Lane Groups".
void clearLaneGroups(FacilitySetup& setup);

} // namespace qvl
