#pragma once

// The statistics side of attendance: per-athlete counts with the practices
// that earned less than full credit, a team's summary of a period with its
// one-line text, one athlete's running average, the span of a team's
// sessions, the weeks of a range and the code a token stands for. Pure
// functions of the values given; days are days of the shared calendar.

#include "store/edits/attendance_engine.h"

#include <QSet>

#include <optional>
#include <utility>

namespace qvl {

// A practice that did not earn full credit.
struct AttendanceFlaggedDay {
    QDateTime date; // the session's date as stored
    AttendanceSession session = AttendanceSession::am;
    QString token; // as stored, case kept
    QString label; // "Unknown code" for a token of no code
    double points = 0;
    QString note;

    // "2025-03-04|AM": two flagged days of one date and slot share it.
    QString id() const;
    bool operator==(const AttendanceFlaggedDay&) const = default;
};

struct AttendanceStats {
    QUuid athleteID;
    QString name;
    QString groupCode;
    qint64 held = 0;     // sessions holding a mark of the athlete
    double attended = 0; // points of the counted marks
    qint64 absences = 0;
    qint64 tardies = 0;
    std::vector<AttendanceFlaggedDay> notFullDays;

    const QUuid& id() const { return athleteID; }
    bool operator==(const AttendanceStats&) const = default;
};

struct AttendanceTeamSummary {
    QUuid teamID;
    QDateTime start; // start of the earlier day of the range
    QDateTime end;   // start of the later day
    std::optional<AttendanceSession> slot;
    qint64 sessionsHeld = 0;
    qint64 amSessions = 0;
    qint64 pmSessions = 0;
    qint64 athleteCount = 0;
    qint64 totalMembership = 0;
    double totalAttended = 0;
    qint64 totalAbsences = 0;
    qint64 totalTardies = 0;
    std::vector<AttendanceStats> rows;

    // "12 sessions held · 20 athletes · attendance 85% · 3 absences · 1 tardy".
    QString summaryLine() const;
    bool operator==(const AttendanceTeamSummary&) const = default;
};

struct AttendanceWeek {
    QDateTime start; // the week's first moment (a Sunday)
    QDateTime end;   // the first moment of its seventh day

    const QDateTime& id() const { return start; }
    // "Dec 28 – Jan 3, 2026" in the user's language.
    QString label() const;
    bool operator==(const AttendanceWeek&) const = default;
};

struct AttendanceAveragePoint {
    QDateTime date;
    double avg = 0;

    bool operator==(const AttendanceAveragePoint&) const = default;
};

// Sessions by date, AM before PM on the same date; sessions of one date and
// slot keep their order.
void sortAttendanceSessions(QList<AttendanceSessionEntry>& sessions);
// Statistics rows by name in the user's locale, ignoring case; equal names
// keep their order.
void sortAttendanceStatsByName(std::vector<AttendanceStats>& rows);

namespace AttendanceEngine {

// No filter or an empty one lets every token through; otherwise a member
// equal to the token ignoring case.
bool codeFilterAccepts(const QString& token, const std::optional<QSet<QString>>& filter);

// The athlete's first mark of each session counts: `held` grows before the
// code filter is asked; a mark let through adds its code's points (0 for an
// unknown token), an absence, a tardy, and a flagged day below 0.9995 points.
AttendanceStats athleteStats(const Athlete& athlete, const QList<AttendanceSessionEntry>& sessions,
                             const QHash<QString, AttendanceCode>& codes,
                             const std::optional<QSet<QString>>& filter);

// The team's sessions from the earlier to the later day (both whole days;
// the order of the dates does not matter), of the slot when one is given, by
// date and AM before PM.
QList<AttendanceSessionEntry> periodSessions(const QUuid& teamID, const QDateTime& from, const QDateTime& to,
                                             std::optional<AttendanceSession> slot, const TeamDatabase& db);

// One row per roster athlete (inactive ones with `includeInactive`; only
// those in `athleteIDs` when a set is given, none for an empty set), by name
// ignoring case in the user's locale (equal names keep roster order). The
// session counts do not depend on the athlete choice.
AttendanceTeamSummary teamSummary(const QUuid& teamID, const QDateTime& from, const QDateTime& to,
                                  std::optional<AttendanceSession> slot, const std::optional<QSet<QString>>& filter,
                                  const std::optional<QSet<QUuid>>& athleteIDs, bool includeInactive,
                                  const TeamDatabase& db);

// One point per session of the period holding a mark of the athlete: the
// mean points of the marks so far. No code filter.
std::vector<AttendanceAveragePoint> runningAverage(const QUuid& athleteID, const QUuid& teamID,
                                                   const QDateTime& from, const QDateTime& to,
                                                   std::optional<AttendanceSession> slot, const TeamDatabase& db);

// The first and last day (starts of day) of the team's sessions, any slot.
std::optional<std::pair<QDateTime, QDateTime>> sessionDateSpan(const QUuid& teamID, const TeamDatabase& db);

// The Sunday weeks from the one holding the earlier date to the one holding
// the later; at most 104.
std::vector<AttendanceWeek> weeks(const QDateTime& from, const QDateTime& to);

// The first moment of the month holding the date.
QDateTime monthStart(const QDateTime& date);

// The first code of the effective list whose token equals the given one
// ignoring case, hidden codes included.
std::optional<AttendanceCode> code(const QString& token, const TeamDatabase& db);

} // namespace AttendanceEngine

} // namespace qvl
