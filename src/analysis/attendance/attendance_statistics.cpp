/*
 * Computes attendance figures from the stored sessions without changing the database.
 * periodSessions picks and orders a team's sessions, athleteStats folds them into one athlete's
 * row, and teamSummary runs it over the roster and adds up the rows; runningAverage walks the same
 * ordered sessions for one athlete. Attendance is points divided by marks, so a session in which
 * an athlete has no mark counts neither for nor against them. Ranges are compared by calendar day,
 * include both ends and may be given in either order.
 */
#include "analysis/attendance/attendance_statistics.h"

#include "analysis/eligibility_engine.h"
#include "model/dates.h"
#include "model/text_fields.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace qvl {

namespace attendance_statistics {
namespace {

// Points below this list a day as not fully attended. It lies just under 1 so that a full point
// with a small rounding error is not listed.
constexpr double kFullCredit = 0.9995;
// Upper bound on the weeks listed; a longer range loses its latest weeks.
constexpr int kWeekLimit = 104;

QDate dayOf(const QDateTime& moment) { return sharedGregorianCalendar().day(moment); }

// The number is put directly before the text, so the words passed in must begin with their own
// space.
QString plural(qint64 count, const char* one, const char* many)
{
    return QString::number(count) + QString::fromUtf8(count == 1 ? one : many);
}

// If an athlete has several marks in a session, only the first counts in the statistics. Null
// means no mark.
const AttendanceMark* firstMark(const AttendanceSessionEntry& session, const QUuid& athleteID)
{
    for (const AttendanceMark& mark : session.records)
        if (mark.athleteID == athleteID)
            return &mark;
    return nullptr;
}

} // namespace
} // namespace attendance_statistics

QString AttendanceFlaggedDay::id() const
{
    // Day and slot together tell an athlete's days apart, as AM and PM of one day would otherwise
    // share an ID.
    return isoDayString(date) + QLatin1Char('|') + rawValue(session);
}

QString AttendanceTeamSummary::summaryLine() const
{
    // The dash stays when there are no marks, where a percentage would need a division by zero.
    QString percent = QStringLiteral("\u2014");
    // Uses the totals and not the mean of the athletes' percentages: 9 points in 10 marks and 1 in
    // 2 give 10 / 12, about 83%, where the mean would be 70%.
    if (totalMembership >= 1)
        percent = fixedNumberText(totalAttended / double(totalMembership) * 100, 0) + QLatin1Char('%');
    using attendance_statistics::plural;
    return plural(sessionsHeld, " session held \u00B7 ", " sessions held \u00B7 ")
        + plural(athleteCount, " athlete \u00B7 attendance ", " athletes \u00B7 attendance ") + percent
        + QStringLiteral(" \u00B7 ") + plural(totalAbsences, " absence", " absences") + QStringLiteral(" \u00B7 ")
        + plural(totalTardies, " tardy", " tardies");
}

QString AttendanceWeek::label() const
{
    const QLocale locale;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    // Only the last day carries a year, so a week across New Year shows the year it ends in.
    return locale.toString(calendar.day(start), QStringLiteral("MMM d")) + QStringLiteral(" \u2013 ")
        + locale.toString(calendar.day(end), QStringLiteral("MMM d, yyyy"));
}

void sortAttendanceSessions(QList<AttendanceSessionEntry>& sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const AttendanceSessionEntry& a, const AttendanceSessionEntry& b) {
                         if (a.date != b.date)
                             return a.date < b.date;
                         // True only for AM against PM; two equal slots compare as false both
                         // ways, which the sort requires, and keep their earlier order.
                         return a.session == AttendanceSession::am && b.session == AttendanceSession::pm;
                     });
}

void sortAttendanceStatsByName(std::vector<AttendanceStats>& rows)
{
    // Compares by the locale's rules and ignores case. One collator serves the whole sort, and
    // rows with equal names stay in roster order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(), [&collator](const AttendanceStats& a, const AttendanceStats& b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

namespace AttendanceEngine {

bool codeFilterAccepts(const QString& token, const std::optional<QSet<QString>>& filter)
{
    // An empty set accepts everything, just like no filter.
    if (!filter || filter->isEmpty())
        return true;
    // Each member is compared in turn because the set's own lookup would tell upper from lower
    // case.
    return std::any_of(filter->cbegin(), filter->cend(),
                       [&](const QString& member) { return member.compare(token, Qt::CaseInsensitive) == 0; });
}

AttendanceStats athleteStats(const Athlete& athlete, const QList<AttendanceSessionEntry>& sessions,
                             const QHash<QString, AttendanceCode>& codes, const std::optional<QSet<QString>>& filter)
{
    AttendanceStats stats;
    stats.athleteID = athlete.id;
    stats.name = athlete.displayName();
    stats.groupCode = athlete.groupCode;
    for (const AttendanceSessionEntry& session : sessions) {
        const AttendanceMark* mark = attendance_statistics::firstMark(session, athlete.id);
        if (!mark)
            continue;
        // Counted before the filter, which narrows the points, tardies, absences and listed days
        // but not the base of the percentage. With 10 marks, 2 of them passing at 1 point each,
        // the row shows 2 of 10, or 20%.
        ++stats.held;
        if (!codeFilterAccepts(mark->codeToken, filter))
            continue;
        const auto code = codes.constFind(mark->codeToken.toLower());
        const bool known = code != codes.constEnd();
        // An unknown token earns nothing and is neither tardy nor absent, but its day is listed
        // below as not full.
        const double points = known ? code->points : 0;
        stats.attended += points;
        if (known && code->countsAsTardy)
            ++stats.tardies;
        if (known && code->countsAsAbsence)
            ++stats.absences;
        // The points decide and not the kind of code, so a tardy worth a full point is counted as
        // tardy without being listed here.
        if (points < attendance_statistics::kFullCredit)
            stats.notFullDays.push_back({session.date, session.session, mark->codeToken,
                                         known ? code->label : QStringLiteral("Unknown code"), points, mark->note});
    }
    return stats;
}

QList<AttendanceSessionEntry> periodSessions(const QUuid& teamID, const QDateTime& from, const QDateTime& to,
                                             std::optional<AttendanceSession> slot, const TeamDatabase& db)
{
    QDate low = attendance_statistics::dayOf(from);
    QDate high = attendance_statistics::dayOf(to);
    // Reversed ends are put in order first; otherwise no day could satisfy both comparisons below.
    if (high < low)
        std::swap(low, high);
    QList<AttendanceSessionEntry> found;
    for (const AttendanceSessionEntry& session : db.attendanceSessions) {
        if (session.teamID != teamID || (slot && session.session != *slot))
            continue;
        const QDate day = attendance_statistics::dayOf(session.date);
        // A session whose date gives no valid day belongs to no period.
        if (day.isValid() && day >= low && day <= high)
            found.append(session);
    }
    // Callers rely on this order: the grid for its columns and the running average for its
    // sequence.
    sortAttendanceSessions(found);
    return found;
}

AttendanceTeamSummary teamSummary(const QUuid& teamID, const QDateTime& from, const QDateTime& to,
                                  std::optional<AttendanceSession> slot, const std::optional<QSet<QString>>& filter,
                                  const std::optional<QSet<QUuid>>& athleteIDs, bool includeInactive,
                                  const TeamDatabase& db)
{
    const QList<AttendanceSessionEntry> chosen = periodSessions(teamID, from, to, slot, db);
    const QHash<QString, AttendanceCode> codes = codesByToken(db);

    AttendanceTeamSummary summary;
    for (const Athlete& athlete : EligibilityEngine::rosterAthletes(db.athletes, teamID, includeInactive, {})) {
        // No set means everyone on the roster, while an empty set leaves no rows.
        if (athleteIDs && !athleteIDs->contains(athlete.id))
            continue;
        summary.rows.push_back(athleteStats(athlete, chosen, codes, filter));
    }
    sortAttendanceStatsByName(summary.rows);

    const GregorianCalendar& calendar = sharedGregorianCalendar();
    QDateTime low = calendar.startOfDay(from);
    QDateTime high = calendar.startOfDay(to);
    // Swapped as in periodSessions, so the reported range matches the sessions that were chosen.
    if (high < low)
        std::swap(low, high);
    summary.teamID = teamID;
    summary.start = low;
    summary.end = high;
    summary.slot = slot;
    summary.sessionsHeld = chosen.size();
    // The conditional picks the counter itself, which is then incremented; a session that is not
    // AM goes to PM.
    for (const AttendanceSessionEntry& session : chosen)
        ++(session.session == AttendanceSession::am ? summary.amSessions : summary.pmSessions);
    summary.athleteCount = qint64(summary.rows.size());
    // The totals come from the finished rows, so they follow the athlete selection and the code
    // filter, while the session counts above do not.
    for (const AttendanceStats& row : summary.rows) {
        summary.totalMembership += row.held;
        summary.totalAttended += row.attended;
        summary.totalAbsences += row.absences;
        summary.totalTardies += row.tardies;
    }
    return summary;
}

// Gives one point per marked session, holding the average so far: marks worth 1, 0 and 1 yield 1,
// 0.5 and about 0.67. Sessions without a mark for the athlete leave no point and do not lower the
// average.
std::vector<AttendanceAveragePoint> runningAverage(const QUuid& athleteID, const QUuid& teamID,
                                                   const QDateTime& from, const QDateTime& to,
                                                   std::optional<AttendanceSession> slot, const TeamDatabase& db)
{
    const QHash<QString, AttendanceCode> codes = codesByToken(db);
    std::vector<AttendanceAveragePoint> points;
    qint64 count = 0;
    double sum = 0;
    for (const AttendanceSessionEntry& session : periodSessions(teamID, from, to, slot, db)) {
        const AttendanceMark* mark = attendance_statistics::firstMark(session, athleteID);
        if (!mark)
            continue;
        const auto code = codes.constFind(mark->codeToken.toLower());
        ++count;
        sum += code == codes.constEnd() ? 0 : code->points;
        points.push_back({session.date, sum / double(count)});
    }
    return points;
}

// Stored order does not matter, since both ends are widened session by session. One session gives
// the same day twice, and a team without sessions gives none.
std::optional<std::pair<QDateTime, QDateTime>> sessionDateSpan(const QUuid& teamID, const TeamDatabase& db)
{
    std::optional<std::pair<QDateTime, QDateTime>> span;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    for (const AttendanceSessionEntry& session : db.attendanceSessions) {
        if (session.teamID != teamID)
            continue;
        const QDateTime day = calendar.startOfDay(session.date);
        if (!span)
            span = std::pair(day, day);
        else {
            span->first = std::min(span->first, day);
            span->second = std::max(span->second, day);
        }
    }
    return span;
}

std::vector<AttendanceWeek> weeks(const QDateTime& from, const QDateTime& to)
{
    QDate low = attendance_statistics::dayOf(from);
    QDate high = attendance_statistics::dayOf(to);
    std::vector<AttendanceWeek> list;
    if (!low.isValid() || !high.isValid())
        return list;
    if (high < low)
        std::swap(low, high);
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    // Both ends are moved back to the start of their week, so the first week may begin before the
    // range and the last may run past it. Two days of the same week give one entry.
    QDate start = attendance_statistics::dayOf(calendar.startOfWeek(low.startOfDay(Qt::LocalTime)));
    const QDate last = attendance_statistics::dayOf(calendar.startOfWeek(high.startOfDay(Qt::LocalTime)));
    while (start <= last && list.size() < size_t(attendance_statistics::kWeekLimit)) {
        // The end is the start of the week's seventh day, not its last moment, so it must be
        // compared by day.
        list.push_back({start.startOfDay(Qt::LocalTime), start.addDays(6).startOfDay(Qt::LocalTime)});
        start = start.addDays(7);
    }
    return list;
}

QDateTime monthStart(const QDateTime& date)
{
    return sharedGregorianCalendar().startOfMonth(date);
}

std::optional<AttendanceCode> code(const QString& token, const TeamDatabase& db)
{
    // Walks the list for a single lookup; the loops over many marks build codesByToken once
    // instead.
    for (const AttendanceCode& c : effectiveCodes(db))
        if (c.code.compare(token, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

} // namespace AttendanceEngine

} // namespace qvl
