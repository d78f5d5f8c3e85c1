#pragma once

// The attendance reports: per team the session-based summary, the weekly
// summary and the practices below full credit; one athlete's attendance page
// with its running-average chart; the athletes × sessions grid of codes; and
// the list of attendance codes. The `…Report(context)` functions are the
// catalog's builders; the others take their arguments directly, so that the
// attendance pages print the same pages for their own choices.
//
// Days compare as whole days of the shared calendar; the earlier and the
// later of two dates bound a period whatever their order. Nothing here edits
// the database.

#include "analysis/attendance/attendance_statistics.h"
#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <QSet>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

// Both dates in the user's medium date style joined by " – ".
QString attendancePeriodText(const QDateTime& from, const QDateTime& to);
// The team's name, its code when the name is empty, "Team" for an ID no team
// of the database has.
QString attendanceTeamName(const QUuid& teamID, const TeamDatabase& db);
// "AM + PM" without a slot, else "AM sessions only" or "PM sessions only".
QString attendanceSlotText(std::optional<AttendanceSession> slot);
// Points over sessions as a whole percentage ("%.0f%%", exact halves to the
// even neighbour); "—" when fewer than one session counts.
QString attendancePercentText(double attended, qint64 held);
// "9/7 AM": month and day of the session's day and its slot.
QString attendanceSessionColumnLabel(const AttendanceSessionEntry& session);

// What a catalog run reports on. The teams: the chosen one, else every team
// of the database with a session, by code; sessions of a removed team are
// left out.
std::vector<QUuid> attendanceReportTeamIDs(const ReportContext& context);
// From the first to the last session day of those teams (today without any),
// `since` and `until` replacing either end when set.
std::pair<QDateTime, QDateTime> attendanceReportPeriod(const ReportContext& context,
                                                       const std::vector<QUuid>& teamIDs);
// None while the athlete filters are at their defaults; else the IDs of the
// context's athletes.
std::optional<QSet<QUuid>> attendanceReportAthleteIDs(const ReportContext& context);

// A builder over teams, period, slot, athlete filter and the inactive switch.
using AttendanceRangeBuilder = std::function<HTMLReport(
    const std::vector<QUuid>& teamIDs, const QDateTime& from, const QDateTime& to,
    std::optional<AttendanceSession> slot, const std::optional<QSet<QUuid>>& athleteIDs, bool includeInactive,
    const TeamDatabase& db)>;
// Runs the builder on what a catalog run reports on, both slots.
HTMLReport attendanceRangeReport(const ReportContext& context, const AttendanceRangeBuilder& build);

// The catalog's builders.
HTMLReport attendanceSummaryReport(const ReportContext& context);
HTMLReport attendanceDetailReport(const ReportContext& context);
HTMLReport attendanceGridReport(const ReportContext& context);
HTMLReport attendanceCodesReport(const ReportContext& context);

// Per team the sessions held, the team's attendance and a row per athlete.
// With a code filter, only marks of those codes earn points, absences and
// tardies; every session with a mark still counts as held.
HTMLReport attendanceSummary(const std::vector<QUuid>& teamIDs, const QDateTime& from, const QDateTime& to,
                             std::optional<AttendanceSession> slot, const std::optional<QSet<QString>>& codeFilter,
                             const std::optional<QSet<QUuid>>& athleteIDs, bool includeInactive,
                             const TeamDatabase& db, const QString& title);
// One table per calendar week from the week holding the earlier date to the
// week holding the later (at most 104); each week is taken whole, also where
// it reaches beyond the period.
HTMLReport weeklyAttendanceSummary(const QUuid& teamID, const QDateTime& from, const QDateTime& to,
                                   std::optional<AttendanceSession> slot,
                                   const std::optional<QSet<QString>>& codeFilter,
                                   const std::optional<QSet<QUuid>>& athleteIDs, bool includeInactive,
                                   const TeamDatabase& db);
// Per team and athlete with sessions, the totals and the practices that
// earned less than full credit.
HTMLReport attendanceDetail(const std::vector<QUuid>& teamIDs, const QDateTime& from, const QDateTime& to,
                            std::optional<AttendanceSession> slot, const std::optional<QSet<QUuid>>& athleteIDs,
                            bool includeInactive, const TeamDatabase& db);
// A page per athlete (IDs of no athlete dropped, by last then first name):
// details, summary, practices below full credit and the running average.
HTMLReport athleteAttendanceReport(const QUuid& teamID, const std::vector<QUuid>& athleteIDs, const QDateTime& from,
                                   const QDateTime& to, std::optional<AttendanceSession> slot,
                                   const TeamDatabase& db);
// The running average as an inline SVG 520 × 194, averages held within 0 and
// `maxPoints`; a note when the series is empty.
QString attendanceOverTimeChart(const std::vector<AttendanceAveragePoint>& series, double maxPoints);
// The largest points of a visible code, at least 1: the top of the chart.
double attendanceChartMaxPoints(const TeamDatabase& db);
// Per team, athletes by sessions in strips of 18 sessions, absence codes
// highlighted, each athlete's totals after the last strip; a legend of the
// visible codes at the end. Landscape.
HTMLReport attendanceGrid(const std::vector<QUuid>& teamIDs, const QDateTime& from, const QDateTime& to,
                          std::optional<AttendanceSession> slot, const std::optional<QSet<QUuid>>& athleteIDs,
                          bool includeInactive, const TeamDatabase& db);
// The database's own codes, hidden ones included, or the factory list.
HTMLReport attendanceCodesReport(const TeamDatabase& db);

} // namespace qvl
