#pragma once

#include "model/facility_setup.h"
#include "model/practice_calendar_entry.h"
#include "model/set_template.h"
#include "model/team_database.h"

#include <QList>

#include <optional>
#include <set>

namespace qvl {

// Calendar order: by date, earliest first; entries with equal dates keep
// their order (no other field breaks ties).
void sortPracticeCalendarEntriesByDate(QList<PracticeCalendarEntry>& entries);

// Stores one entry into the practice calendar: the entry's date becomes the
// start of its day in the local calendar and its `updatedAt` now; it replaces
// the first entry with the same id, or is appended when there is none; the
// list is then sorted by date, earliest first, entries with equal dates
// keeping their order. Cannot fail.
void upsertPracticeCalendarEntry(PracticeCalendarEntry entry, QList<PracticeCalendarEntry>& entries);

// The starts of the days from the day of `from` through the day of `through`
// whose weekday number (1 = Sunday ... 7 = Saturday) is in `weekdays`,
// ascending. Days step through the calendar, so every date stays the start
// of its day across daylight-saving changes.
QList<QDateTime> matchingPracticeDays(const QDateTime& from, const QDateTime& through, const std::set<int>& weekdays);

// A copy of `entry` on each of `dates` (in that order): a new id, the start
// of the date's day, created and updated now, every other field the
// template's. Nothing checks for an entry already on the day. The list is
// then sorted by date.
void addPracticeCalendarEntries(const PracticeCalendarEntry& entry, const QList<QDateTime>& dates,
                                QList<PracticeCalendarEntry>& entries);

// Removes the entries whose day lies between the days of `from` and `to`
// (in either order, both included) and, when `teamID` is given, that belong
// to that team; entries without a team then stay. The rest keep their order.
void clearPracticeCalendarEntries(const QDateTime& from, const QDateTime& to, const std::optional<QUuid>& teamID,
                                  QList<PracticeCalendarEntry>& entries);

// Whose practices a practice view covers: one team's, everyone's, or those
// of no team. A team scope whose team was deleted still filters by its ID.
struct PracticeTeamScope {
    enum class Kind { all, unassigned, team };

    Kind kind = Kind::all;
    QUuid teamID; // only for `team`

    static PracticeTeamScope all() { return {}; }
    static PracticeTeamScope unassigned() { return {Kind::unassigned, {}}; }
    static PracticeTeamScope team(const QUuid& id) { return {Kind::team, id}; }

    bool operator==(const PracticeTeamScope&) const = default;

    bool matches(const PracticeCalendarEntry& entry) const;
    // The team of a team scope; none for the other two.
    std::optional<QUuid> teamIDIfTeam() const;
};

// The pool a generated practice is planned for: the facility setup's lanes,
// assignments (stored order) and swimmer count as stored, or 6 lanes of 24
// swimmers without assignments when the database has no setup.
PoolSetup practicePoolSetup(const TeamDatabase& db);

// The coach's stored set templates as the generator takes them, in stored
// order, none skipped.
std::vector<MainSetTemplate> customMainSetTemplates(const TeamDatabase& db);

// The name shown for a team and stored with its practices: its name, or its
// code when the name is empty; "" without an ID or when no team has it.
QString practiceTeamName(const TeamDatabase& db, const std::optional<QUuid>& teamID);

} // namespace qvl
