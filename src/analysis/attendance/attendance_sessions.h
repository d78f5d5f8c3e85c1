#pragma once

// Attendance taken per practice session: finding or creating a team's AM or
// PM session of a day (filled with the active roster marked present),
// marking a day all present, adding roster athletes missing from a session,
// one athlete's code, note and yardage, one yardage for everybody who came,
// titles, workouts, deleting a session and its one-line summary.
//
// Each takes the database last and edits it in place; callers run them in
// the store's edits. A session ID that names no session makes an operation
// do nothing. Marks are never removed by keeping a session in step with the
// roster: an athlete who left the team or was made inactive keeps the marks
// of the practices they came to.

#include "store/edits/attendance_engine.h"

#include <optional>

namespace qvl {

class StoreFace;

struct AttendanceSessionTally {
    qint64 present = 0; // marks of no absence code (unknown tokens included)
    qint64 marks = 0;
    double points = 0;

    bool operator==(const AttendanceSessionTally&) const = default;
};

namespace AttendanceEngine {

// The team's athletes who are not inactive, on the team by any of their
// three teams, by last then first name.
QList<Athlete> activeRoster(const QUuid& teamID, const TeamDatabase& db);

// The team's session of the day and slot, else a new one (the day's start,
// the team's name as snapshot, the active roster marked present unless the
// preferences say not to), stored in date and AM-before-PM order.
AttendanceSessionEntry ensureSession(const QDateTime& day, AttendanceSession slot, const QUuid& teamID,
                                     TeamDatabase& db);
// Every session of the team on the day gets every active athlete marked
// present; without a session, one in the preferences' default slot (AM) is
// made first. Marks of athletes off the roster stay and are marked present
// too, as marking all does. The number of sessions marked.
qint64 markAllPresent(const QDateTime& day, const QUuid& teamID, TeamDatabase& db);
// The team's sessions of the day, AM first.
QList<AttendanceSessionEntry> sessions(const QUuid& teamID, const QDateTime& day, const TeamDatabase& db);
// Adds a present mark for each active athlete without one (with `addMissing`
// none, unless the preferences say not to add); removes nobody. Whether a
// mark was added (only then is the session stamped).
bool syncRoster(const QUuid& sessionID, std::optional<bool> addMissing, TeamDatabase& db);
// Every active athlete without a mark gets one, then every mark of the
// session, old and new, takes the token; notes and yardage stay.
void markAll(const QUuid& sessionID, const QString& token, TeamDatabase& db);
// The athlete's first mark takes the token; without a mark one is added.
void setMarkCode(const QUuid& sessionID, const QUuid& athleteID, const QString& token, TeamDatabase& db);
// Removes every mark of the athlete.
void removeMark(const QUuid& sessionID, const QUuid& athleteID, TeamDatabase& db);
// The athlete's first mark takes the note as typed; no mark: nothing.
void setMarkNote(const QUuid& sessionID, const QUuid& athleteID, const QString& note, TeamDatabase& db);
// The athlete's first mark takes the yardage (none or below 1 clears it);
// no mark: nothing.
void setYardage(const QUuid& sessionID, const QUuid& athleteID, std::optional<qint64> yardage, TeamDatabase& db);
// Every mark but those of absence codes takes the yardage (none or below 1
// clears it); marks of unknown tokens count as present.
void applyYardage(const QUuid& sessionID, std::optional<qint64> yardage, TeamDatabase& db);
void setTitle(const QUuid& sessionID, const QString& title, TeamDatabase& db);
void linkWorkout(const QUuid& sessionID, const std::optional<QUuid>& workoutID, TeamDatabase& db);
void deleteSession(const QUuid& sessionID, TeamDatabase& db);

// Marks, the points of their codes (0 for an unknown token) and how many
// are of no absence code.
AttendanceSessionTally sessionTally(const AttendanceSessionEntry& session, const TeamDatabase& db);
// "2 of 3 present · 1½ points"; "1 point" for exactly one.
QString sessionSummaryText(const AttendanceSessionEntry& session, const TeamDatabase& db);

} // namespace AttendanceEngine

// The calendar's "Add AM Session" and "Add PM Session": the team's session
// of the day and slot when there is one (no edit), else a new one made as
// one undoable edit. None when the store refused the edit.
std::optional<AttendanceSessionEntry> addAttendanceSession(StoreFace& store, const QDateTime& day,
                                                           AttendanceSession slot, const QUuid& teamID);

} // namespace qvl
