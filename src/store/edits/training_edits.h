#pragma once

// The named edits of the practice calendar, season planner, stopwatch, pool
// and practice-group pages, as database-level bodies. The pages run them
// through `StoreFace::mutate` with the action names noted here (singular
// for one record, plural for more); the lane edits have store operations of
// their own.

#include "model/practice_calendar.h"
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
// "Add Practice", "Edit Practice" (the entry editor) and "Add Generated
// Practice": the entry is stored into the calendar (its date becomes the
// start of its day, `updatedAt` now; an entry of the same ID is replaced,
// else it is appended; the calendar is kept in date order).
void savePracticeEntry(TeamDatabase& db, const PracticeCalendarEntry& entry);
// "Add Practices to N Days": a copy of `prototype` on each day, each with a
// new ID, beside the entries already there.
void addPracticeCopies(TeamDatabase& db, const PracticeCalendarEntry& prototype, const QList<QDateTime>& days);
// "Clear Practices": removes the entries whose day lies between the days of
// `start` and `end` (either order, both included), that the scope covers
// and, when a source is given, that came from it. The rest keep their
// order. Returns the number removed.
qsizetype clearPracticeSpan(TeamDatabase& db, const QDateTime& start, const QDateTime& end,
                            const PracticeTeamScope& scope,
                            const std::optional<PracticeCalendarEntry::Source>& source);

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
