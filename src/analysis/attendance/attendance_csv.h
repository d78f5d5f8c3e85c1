#pragma once

// The attendance statistics and the athletes-by-sessions grid as CSV text
// for spreadsheets (CR LF line ends, fields quoted where they must be, a
// text that a spreadsheet would take for a formula led by an apostrophe).
// The page saving them chooses the file and writes the text as UTF-8.

#include "analysis/attendance/attendance_statistics.h"

namespace qvl {

struct AttendancePeriodRows {
    std::optional<QString> label; // a week's label in the weekly view
    std::vector<AttendanceStats> rows;
};

namespace AttendanceEngine {

// "Period" (when a period has a label), "Athlete (LastFirst)", "Group",
// "Practice Membership" (with `includeMembership`), "Practice Attended",
// "Attendance %", "Tardies", "Absences"; one line per row of each period.
QString statisticsCSV(const std::vector<AttendancePeriodRows>& periods, bool includeMembership);

// One row per roster athlete (as the team summary chooses them), one column
// per session of the period ("2025-03-04 AM"), the first mark's token as
// stored in each cell, then the sessions marked and their points.
QString gridCSV(const QUuid& teamID, const QDateTime& from, const QDateTime& to,
                std::optional<AttendanceSession> slot, const std::optional<QSet<QUuid>>& athleteIDs,
                bool includeInactive, const TeamDatabase& db);
QStringList gridRow(const Athlete& athlete, const QList<AttendanceSessionEntry>& sessions,
                    const QHash<QString, AttendanceCode>& codes);

} // namespace AttendanceEngine

} // namespace qvl
