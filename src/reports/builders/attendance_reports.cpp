/*
 * Builds the attendance reports as HTML: summary, weekly summary, detail, athlete pages with a
 * chart, grid and code list. The wrappers taking a ReportContext first settle the teams, then the
 * period those teams' sessions span, then the athlete filter, and hand these to builders that take
 * plain arguments. The builders leave counting, code lookup and session selection to
 * AttendanceEngine and lay its results out as tables, notes and raw parts of an HTMLReport. An
 * unset slot means both AM and PM, an unset ID set means no narrowing, and an unset code filter
 * means every code counts.
 */
#include "reports/builders/attendance_reports.h"

#include "analysis/eligibility_engine.h"
#include "model/dates.h"
#include "model/meet_event.h"
#include "model/text_fields.h"
#include "platform/report_clock.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace qvl {

namespace attendance_reports {
namespace {

// Appended to a report's parts before each team or athlete but the first, so no report opens with
// a break. The static is built once and shared by every caller.
const QString& pageBreak()
{
    static const QString part = QStringLiteral("<div class=\"pb\"></div>");
    return part;
}

// Turns column alignments into the list addTable takes. It is matched to the headers by position,
// so adding or dropping a column means changing the headers, the row cells and this list together.
QStringList letters(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* letter : list)
        out << QString::fromLatin1(letter);
    return out;
}

// Any value other than pm reads as AM, so a further session kind would need its own case here.
QString slotWord(AttendanceSession slot)
{
    return slot == AttendanceSession::pm ? QStringLiteral("PM") : QStringLiteral("AM");
}

// The team's athletes the reports list: its roster (inactive ones only when
// asked for), narrowed to the chosen IDs when there are any.
QList<Athlete> reportedAthletes(const QUuid& teamID, const std::optional<QSet<QUuid>>& athleteIDs,
                                bool includeInactive, const TeamDatabase& db)
{
    QList<Athlete> athletes = EligibilityEngine::rosterAthletes(db.athletes, teamID, includeInactive, {});
    // An unset filter leaves the whole roster, while a set that is present but empty removes
    // everyone. Callers rely on that difference to tell "no filter" from "nobody matched".
    if (athleteIDs)
        athletes.removeIf([&](const Athlete& a) { return !athleteIDs->contains(a.id); });
    return athletes;
}

// Works out one row per athlete from the sessions given, so the caller decides the period by what
// it passes in. Athletes without a session stay in the result with their held count below 1, and
// the callers decide whether to show them.
std::vector<AttendanceStats> statsByName(const QList<Athlete>& athletes,
                                         const QList<AttendanceSessionEntry>& sessions,
                                         const QHash<QString, AttendanceCode>& codes,
                                         const std::optional<QSet<QString>>& codeFilter)
{
    std::vector<AttendanceStats> rows;
    rows.reserve(size_t(athletes.size()));
    for (const Athlete& athlete : athletes)
        rows.push_back(AttendanceEngine::athleteStats(athlete, sessions, codes, codeFilter));
    // Sorting breaks the match between a row's index and its athlete's index in the list passed
    // in. The rows carry the name themselves; code that must index both side by side, as the grid
    // does, cannot use this method.
    sortAttendanceStatsByName(rows);
    return rows;
}

// The practices that earned less than full credit, in session order.
void addFlaggedDaysTable(HTMLReport& report, const std::vector<AttendanceFlaggedDay>& days)
{
    // Each row has six cells in the order of the headers below. A caller with no flagged days
    // writes a sentence instead of calling this, so no table with headers alone appears.
    std::vector<std::vector<ReportCell>> rows;
    rows.reserve(days.size());
    for (const AttendanceFlaggedDay& day : days)
        rows.push_back({sharedSlashDateFormatter().string(day.date), slotWord(day.session), day.token, day.label,
                        AttendanceEngine::pointsText(day.points), day.note});
    report.addTable({QStringLiteral("Date"), QStringLiteral("Session"), QStringLiteral("Code"),
                     QStringLiteral("Description"), QStringLiteral("Points"), QStringLiteral("Note")},
                    std::move(rows), letters({"l", "c", "l", "l", "r", "l"}), QStringLiteral("compact"));
}

// Chart coordinates: the shortest text that reads back as the same double,
// always with a fraction ("44.0", "121.66666666666667"), never in the
// process locale.
QString chartNumber(double value)
{
    // The shortest form of a double takes far fewer than 64 characters, so the conversion cannot
    // run out of room and its error code is not looked at.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // to_chars writes a whole number without a point, so 44 gives "44" and becomes "44.0". Text
    // with an exponent, such as "1e+20", is left alone since ".0" after it would no longer be a
    // number, and the finite test keeps "nan" and "inf" from gaining a suffix.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// The comma separates x from y, which works because chartNumber writes a point for decimals
// whatever the locale. A decimal comma would split one coordinate in two.
QString chartPoint(double x, double y)
{
    return chartNumber(x) + QLatin1Char(',') + chartNumber(y);
}

// The number of session columns in one grid table. With the athlete's name and the three totals of
// the last strip, a table has at most 22 columns.
constexpr int kGridStrip = 18;

} // namespace
} // namespace attendance_reports

// ----- shared texts ---------------------------------------------------------------------------

QString attendancePeriodText(const QDateTime& from, const QDateTime& to)
{
    return mediumDateText(from) + QStringLiteral(" \u2013 ") + mediumDateText(to);
}

// The first team with the ID decides: its name, or its code when the name is empty. The word
// "Team" stands in just for an ID that no stored team has, so a heading still has text.
QString attendanceTeamName(const QUuid& teamID, const TeamDatabase& db)
{
    for (const Team& team : db.teams)
        if (team.id == teamID)
            return team.name.isEmpty() ? team.code : team.name;
    return QStringLiteral("Team");
}

QString attendanceSlotText(std::optional<AttendanceSession> slot)
{
    if (!slot)
        return QStringLiteral("AM + PM");
    return attendance_reports::slotWord(*slot) + QStringLiteral(" sessions only");
}

// Gives the share as a whole percentage: 3 points over 4 sessions gives 3 / 4 * 100, written
// "75%". Points come from the codes, so a code worth more than 1 can carry the result above 100%.
QString attendancePercentText(double attended, qint64 held)
{
    // With no session held there is nothing to divide by. The dash also keeps "no practices" apart
    // from a real 0%, which means practices were held and no points earned.
    if (held < 1)
        return QStringLiteral("\u2014");
    return fixedNumberText(attended / double(held) * 100.0, 0) + QLatin1Char('%');
}

// Month and day carry no leading zeros and the year is left out to keep the grid's columns narrow:
// a PM session on March 9 reads "3/9 PM".
QString attendanceSessionColumnLabel(const AttendanceSessionEntry& session)
{
    const QDate day = sharedGregorianCalendar().day(session.date);
    return QString::number(day.month()) + QLatin1Char('/') + QString::number(day.day()) + QLatin1Char(' ')
        + attendance_reports::slotWord(session.session);
}

// ----- what a catalog run reports on ----------------------------------------------------------

std::vector<QUuid> attendanceReportTeamIDs(const ReportContext& context)
{
    // A team chosen by the caller is taken as it is, even when it has no sessions. The builders
    // then write their own "no sessions" or "no athletes" text under its heading.
    if (context.teamID)
        return {*context.teamID};
    // Without a chosen team, only teams that have at least one session are reported. The set makes
    // repeated sessions of a team count once and keeps the test per team cheap.
    QSet<QUuid> withSessions;
    for (const AttendanceSessionEntry& session : context.db.attendanceSessions)
        withSessions.insert(session.teamID);
    // Walking the stored teams rather than the set drops sessions whose team is not stored, and
    // gives a fixed starting order that a hash set does not have. The pointers refer into
    // context.db.teams, so that list must not change while they are in use.
    std::vector<const Team*> teams;
    for (const Team& team : context.db.teams)
        if (withSessions.contains(team.id))
            teams.push_back(&team);
    // Ordered by team code. The stable sort leaves teams with equal codes in their stored order,
    // so repeated runs print the same sequence.
    std::stable_sort(teams.begin(), teams.end(),
                     [](const Team* a, const Team* b) { return plainOrderLess(a->code, b->code); });
    std::vector<QUuid> ids;
    ids.reserve(teams.size());
    for (const Team* team : teams)
        ids.push_back(team->id);
    return ids;
}

// The period is the widest span over all the teams, so every team in one report shares the same
// dates. Spans of Sep 3 to Nov 20 and Aug 28 to Oct 1 give Aug 28 to Nov 20; a since of Sep 15
// then narrows that to Sep 15 to Nov 20.
std::pair<QDateTime, QDateTime> attendanceReportPeriod(const ReportContext& context,
                                                       const std::vector<QUuid>& teamIDs)
{
    // Both stay unset until a team with sessions is met, so a team without any cannot pull the
    // span towards an invented date.
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    for (const QUuid& teamID : teamIDs) {
        const auto span = AttendanceEngine::sessionDateSpan(teamID, context.db);
        if (!span)
            continue;
        first = first ? std::min(*first, span->first) : span->first;
        last = last ? std::max(*last, span->second) : span->second;
    }
    // Stands in for both ends when no team has a session. It comes from the report clock rather
    // than the system clock directly, so the date agrees with whatever time the reports are run
    // under.
    const QDateTime today = sharedGregorianCalendar().startOfDay(reportClockNow());
    QDateTime from = first.value_or(today);
    QDateTime to = last.value_or(today);
    // Each limit replaces its own end independently, so giving just one of them leaves the other
    // at the date found from the sessions.
    if (context.since)
        from = *context.since;
    if (context.until)
        to = *context.until;
    return {from, to};
}

std::optional<QSet<QUuid>> attendanceReportAthleteIDs(const ReportContext& context)
{
    // With none of these filters in force the answer is unset, and the builders take the full
    // roster. An age range counts as no filter when its low end is below 1 and its high end above
    // 108. A filter added to the context must be tested here too, or it would have no effect when
    // used alone.
    if (!context.gender && context.group.isEmpty() && context.subgroup.isEmpty() && context.schoolYear.isEmpty()
        && context.lowAge < 1 && context.highAge > 108)
        return std::nullopt;
    // Can end up empty when the filters match nobody. It is still returned as a set, so the report
    // lists no athletes instead of falling back to all of them.
    QSet<QUuid> ids;
    for (const Athlete& athlete : context.athletes())
        ids.insert(athlete.id);
    return ids;
}

// Shared by the builders that have the same parameter list, attendanceDetail and attendanceGrid.
// The team list is worked out first because the period depends on it.
HTMLReport attendanceRangeReport(const ReportContext& context, const AttendanceRangeBuilder& build)
{
    const std::vector<QUuid> teamIDs = attendanceReportTeamIDs(context);
    const auto [from, to] = attendanceReportPeriod(context, teamIDs);
    // The unset fourth argument is the slot: a catalog run covers AM and PM sessions together.
    return build(teamIDs, from, to, std::nullopt, attendanceReportAthleteIDs(context), context.includeInactive,
                 context.db);
}

// Does the same steps as attendanceRangeReport, but attendanceSummary also takes a code filter and
// a title, so it does not fit that method's builder type. The two unset arguments are the slot and
// the code filter.
HTMLReport attendanceSummaryReport(const ReportContext& context)
{
    const std::vector<QUuid> teamIDs = attendanceReportTeamIDs(context);
    const auto [from, to] = attendanceReportPeriod(context, teamIDs);
    return attendanceSummary(teamIDs, from, to, std::nullopt, std::nullopt, attendanceReportAthleteIDs(context),
                             context.includeInactive, context.db, QStringLiteral("Attendance Summary"));
}

HTMLReport attendanceDetailReport(const ReportContext& context)
{
    return attendanceRangeReport(context, &attendanceDetail);
}

HTMLReport attendanceGridReport(const ReportContext& context)
{
    return attendanceRangeReport(context, &attendanceGrid);
}

HTMLReport attendanceCodesReport(const ReportContext& context)
{
    // Picks the overload that takes the database, defined at the end of the file. The code list
    // depends on neither teams nor dates, so nothing else of the context is needed.
    return attendanceCodesReport(context.db);
}

// ----- summary and weekly summary -------------------------------------------------------------

HTMLReport attendanceSummary(const std::vector<QUuid>& teamIDs, const QDateTime& from, const QDateTime& to,
                             std::optional<AttendanceSession> slot, const std::optional<QSet<QString>>& codeFilter,
                             const std::optional<QSet<QUuid>>& athleteIDs, bool includeInactive,
                             const TeamDatabase& db, const QString& title)
{
    // Worked out once, since the same text goes into the subtitle and into every team's table.
    const QString period = attendancePeriodText(from, to);
    HTMLReport report(title, period + QStringLiteral(" \u00B7 ") + attendanceSlotText(slot));
    if (teamIDs.empty())
        report.addNote(QStringLiteral("No attendance sessions have been recorded."));
    for (size_t i = 0; i < teamIDs.size(); ++i) {
        if (i >= 1)
            report.parts << attendance_reports::pageBreak();
        const AttendanceTeamSummary summary =
            AttendanceEngine::teamSummary(teamIDs[i], from, to, slot, codeFilter, athleteIDs, includeInactive, db);
        report.addHeading2(attendanceTeamName(teamIDs[i], db));
        // Used both in the key table and in the table's footer, so the two places cannot disagree.
        // It divides total points by total membership, which weights athletes by their sessions: 1
        // of 1 and 1 of 3 give 2 of 4, or 50%, not the average of their two percentages.
        const QString teamPercent = attendancePercentText(summary.totalAttended, summary.totalMembership);
        report.addKeyValueTable({
            {QStringLiteral("Period"), period},
            {QStringLiteral("Sessions"), attendanceSlotText(slot)},
            {QStringLiteral("Sessions held"), QString::number(summary.sessionsHeld) + QStringLiteral(" (AM ")
                                                  + QString::number(summary.amSessions) + QStringLiteral(" \u00B7 PM ")
                                                  + QString::number(summary.pmSessions) + QLatin1Char(')')},
            {QStringLiteral("Team attendance"), teamPercent},
        });
        // The heading and key table are already written at this point, so a team without matching
        // athletes still shows its sessions held. The continue skips just the athlete table and
        // the filter note.
        if (summary.rows.empty()) {
            report.addNote(QStringLiteral("No athletes on this team match the filters."));
            continue;
        }
        std::vector<std::vector<ReportCell>> rows;
        rows.reserve(summary.rows.size());
        for (const AttendanceStats& row : summary.rows)
            rows.push_back({row.name, row.groupCode, QString::number(row.held),
                            AttendanceEngine::pointsText(row.attended), attendancePercentText(row.attended, row.held),
                            QString::number(row.absences), QString::number(row.tardies)});
        // One cell for each of the seven columns; the empty second one sits under Group, which has
        // no total. Leaving it out would move every total one column to the left.
        std::vector<ReportCell> footer{QString::number(summary.athleteCount) + QStringLiteral(" athletes"),
                                       QString(),
                                       QString::number(summary.totalMembership),
                                       AttendanceEngine::pointsText(summary.totalAttended),
                                       teamPercent,
                                       QString::number(summary.totalAbsences),
                                       QString::number(summary.totalTardies)};
        report.addTable({QStringLiteral("Athlete"), QStringLiteral("Group"), QStringLiteral("Practice Membership"),
                         QStringLiteral("Practice Attended"), QStringLiteral("%"), QStringLiteral("Absences"),
                         QStringLiteral("Tardies")},
                        std::move(rows), attendance_reports::letters({"l", "l", "r", "r", "r", "r", "r"}),
                        QStringLiteral("compact"), std::move(footer));
        // Explains why points and absences can look low beside the membership. A filter that is
        // present but empty has no codes to name, so no note is written.
        if (codeFilter && !codeFilter->isEmpty()) {
            QStringList tokens(codeFilter->cbegin(), codeFilter->cend());
            // A QSet has no fixed order, so without the sort the codes could be listed differently
            // from one run to the next.
            std::stable_sort(tokens.begin(), tokens.end(), plainOrderLess);
            report.addNote(QStringLiteral("Code filter: ") + tokens.join(QStringLiteral(", "))
                           + QStringLiteral(". Practice Attended, Absences and Tardies count only those codes; "
                                            "Practice Membership counts every session held."));
        }
    }
    report.addNote(QStringLiteral("Practice Membership = sessions held that included the athlete. Practice Attended "
                                  "= attendance-code points earned (a P1/2 counts \u00BD)."));
    return report;
}

// Writes one small table per week for a single team. The codes and the athlete list are the same
// for every week and are fetched once; sessions and statistics are worked out again for each week,
// so every table counts that week alone.
HTMLReport weeklyAttendanceSummary(const QUuid& teamID, const QDateTime& from, const QDateTime& to,
                                   std::optional<AttendanceSession> slot,
                                   const std::optional<QSet<QString>>& codeFilter,
                                   const std::optional<QSet<QUuid>>& athleteIDs, bool includeInactive,
                                   const TeamDatabase& db)
{
    HTMLReport report(QStringLiteral("Weekly Attendance Summary"),
                      attendanceTeamName(teamID, db) + QStringLiteral(" \u00B7 ") + attendancePeriodText(from, to)
                          + QStringLiteral(" \u00B7 ") + attendanceSlotText(slot));
    const QHash<QString, AttendanceCode> codes = AttendanceEngine::codesByToken(db);
    const QList<Athlete> athletes = attendance_reports::reportedAthletes(teamID, athleteIDs, includeInactive, db);
    for (const AttendanceWeek& week : AttendanceEngine::weeks(from, to)) {
        report.addHeading3(QStringLiteral("Week of ") + week.label());
        const QList<AttendanceSessionEntry> sessions =
            AttendanceEngine::periodSessions(teamID, week.start, week.end, slot, db);
        const std::vector<AttendanceStats> stats =
            attendance_reports::statsByName(athletes, sessions, codes, codeFilter);
        // Tests the athletes' held counts rather than the session list, so a week whose sessions
        // included none of them also gets the note. In a week that passes, athletes with no
        // session keep their row, with a dash for the percentage.
        if (std::none_of(stats.begin(), stats.end(), [](const AttendanceStats& s) { return s.held >= 1; })) {
            report.addNote(QStringLiteral("No sessions this week."));
            continue;
        }
        std::vector<std::vector<ReportCell>> rows;
        rows.reserve(stats.size());
        for (const AttendanceStats& row : stats)
            rows.push_back({row.name, QString::number(row.held), AttendanceEngine::pointsText(row.attended),
                            attendancePercentText(row.attended, row.held), QString::number(row.absences),
                            QString::number(row.tardies)});
        report.addTable({QStringLiteral("Athlete"), QStringLiteral("Mem"), QStringLiteral("Att"), QStringLiteral("%"),
                         QStringLiteral("Abs"), QStringLiteral("Tar")},
                        std::move(rows), attendance_reports::letters({"l", "r", "r", "r", "r", "r"}),
                        QStringLiteral("compact"));
    }
    return report;
}

// ----- detail and the athlete's page ----------------------------------------------------------

HTMLReport attendanceDetail(const std::vector<QUuid>& teamIDs, const QDateTime& from, const QDateTime& to,
                            std::optional<AttendanceSession> slot, const std::optional<QSet<QUuid>>& athleteIDs,
                            bool includeInactive, const TeamDatabase& db)
{
    HTMLReport report(QStringLiteral("Attendance Detail"), QStringLiteral("Practices not earning full credit \u00B7 ")
                                                               + attendancePeriodText(from, to)
                                                               + QStringLiteral(" \u00B7 ") + attendanceSlotText(slot));
    // Returns before the codes are looked up, leaving a report that holds just the title and this
    // note.
    if (teamIDs.empty()) {
        report.addNote(QStringLiteral("No attendance sessions have been recorded."));
        return report;
    }
    const QHash<QString, AttendanceCode> codes = AttendanceEngine::codesByToken(db);
    for (const QUuid& teamID : teamIDs) {
        report.addHeading2(attendanceTeamName(teamID, db));
        const QList<AttendanceSessionEntry> sessions = AttendanceEngine::periodSessions(teamID, from, to, slot, db);
        // No code filter here: the heading of each athlete must show full points and counts, or
        // the "of held" figure would not fit the flagged days below it.
        const std::vector<AttendanceStats> stats = attendance_reports::statsByName(
            attendance_reports::reportedAthletes(teamID, athleteIDs, includeInactive, db), sessions, codes,
            std::nullopt);
        // Records whether any athlete was written under this team. It has to start again for each
        // team, or one team's athletes would hide the note for the next team that has none.
        bool any = false;
        for (const AttendanceStats& row : stats) {
            if (row.held < 1)
                continue;
            any = true;
            report.addHeading3(row.name + QStringLiteral(" \u2014 ") + AttendanceEngine::pointsText(row.attended)
                               + QStringLiteral(" of ") + QString::number(row.held) + QStringLiteral(" (")
                               + attendancePercentText(row.attended, row.held) + QStringLiteral(") \u00B7 ")
                               + QString::number(row.absences) + QStringLiteral(" absent \u00B7 ")
                               + QString::number(row.tardies) + QStringLiteral(" tardy"));
            if (row.notFullDays.empty())
                report.addParagraph(QStringLiteral("Full credit on every recorded practice."), QStringLiteral("muted"));
            else
                attendance_reports::addFlaggedDaysTable(report, row.notFullDays);
        }
        if (!any)
            report.addNote(QStringLiteral("No sessions in this period."));
    }
    return report;
}

double attendanceChartMaxPoints(const TeamDatabase& db)
{
    // Starting at 1 means the result is never below 1, which suits its use as the chart's divisor.
    // Codes worth 0, 0.5 and 1 give 1; adding one worth 2 gives 2. Codes whose points are infinite
    // or not a number are passed over, since they would spoil the scale.
    double most = 1;
    for (const AttendanceCode& code : AttendanceEngine::activeCodes(db))
        if (std::isfinite(code.points))
            most = std::max(most, code.points);
    return most;
}

// Writes one page per chosen athlete: personal details, totals, flagged days and the chart.
// Sessions and codes are fetched once and the same sessions are used for each athlete.
HTMLReport athleteAttendanceReport(const QUuid& teamID, const std::vector<QUuid>& athleteIDs, const QDateTime& from,
                                   const QDateTime& to, std::optional<AttendanceSession> slot,
                                   const TeamDatabase& db)
{
    const QString period = attendancePeriodText(from, to);
    const QString teamName = attendanceTeamName(teamID, db);
    HTMLReport report(QStringLiteral("Attendance Report"), teamName + QStringLiteral(" \u00B7 ") + period);

    // Of two athletes sharing an ID the first stored one counts.
    QHash<QUuid, const Athlete*> byID;
    for (const Athlete& athlete : db.athletes)
        if (!byID.contains(athlete.id))
            byID.insert(athlete.id, &athlete);
    // An ID that no stored athlete has is dropped without a message, because the hash returns a
    // null pointer for it. The pointers refer into db.athletes, which must stay unchanged until
    // the report is done.
    std::vector<const Athlete*> athletes;
    for (const QUuid& id : athleteIDs)
        if (const Athlete* athlete = byID.value(id))
            athletes.push_back(athlete);
    // Pages follow roster order, not the order in which the IDs were passed.
    std::stable_sort(athletes.begin(), athletes.end(),
                     [](const Athlete* a, const Athlete* b) { return rosterOrderLess(*a, *b); });

    // One scale for all the pages, so the charts of different athletes can be compared by eye.
    const double maxPoints = attendanceChartMaxPoints(db);
    if (athletes.empty()) {
        report.addNote(QStringLiteral("No athletes selected."));
        return report;
    }
    const QList<AttendanceSessionEntry> sessions = AttendanceEngine::periodSessions(teamID, from, to, slot, db);
    const QHash<QString, AttendanceCode> codes = AttendanceEngine::codesByToken(db);
    for (size_t i = 0; i < athletes.size(); ++i) {
        const Athlete& athlete = *athletes[i];
        if (i >= 1)
            report.parts << attendance_reports::pageBreak();
        const AttendanceStats stats = AttendanceEngine::athleteStats(athlete, sessions, codes, std::nullopt);
        report.addHeading2(athlete.displayName());

        std::vector<std::pair<QString, QString>> details{{QStringLiteral("Team"), teamName}};
        if (!athlete.schoolYear.isEmpty())
            details.emplace_back(QStringLiteral("Class"), athlete.schoolYear);
        if (!athlete.groupCode.isEmpty())
            details.emplace_back(QStringLiteral("Group"), athlete.groupCode);
        details.emplace_back(QStringLiteral("Gender"), genderWord(athlete.gender, db.preferences.genderDesignation));
        if (athlete.birthDate)
            details.emplace_back(QStringLiteral("DOB"), mediumDateText(*athlete.birthDate));
        details.emplace_back(QStringLiteral("Period"), period);
        // Shown just when the report is limited to one slot; without the row, both AM and PM are
        // counted.
        if (slot)
            details.emplace_back(QStringLiteral("Sessions"),
                                 attendance_reports::slotWord(*slot) + QStringLiteral(" only"));
        report.addKeyValueTable(details);

        report.addHeading3(QStringLiteral("Summary"));
        // This page writes "0%" where the tables write a dash.
        const QString percent =
            stats.held < 1 ? QStringLiteral("0%") : attendancePercentText(stats.attended, stats.held);
        report.addKeyValueTable({
            {QStringLiteral("Practice Membership"), QString::number(stats.held)},
            {QStringLiteral("Practice Attended"),
             AttendanceEngine::pointsText(stats.attended) + QStringLiteral("  (") + percent + QLatin1Char(')')},
            {QStringLiteral("Absences"), QString::number(stats.absences)},
            {QStringLiteral("Tardies"), QString::number(stats.tardies)},
        });

        report.addHeading3(QStringLiteral("Days Not Earning Full Credit"));
        if (stats.notFullDays.empty())
            report.addParagraph(QStringLiteral("None \u2014 full credit on every recorded practice."),
                                QStringLiteral("muted"));
        else
            attendance_reports::addFlaggedDaysTable(report, stats.notFullDays);

        report.addHeading3(QStringLiteral("Attendance Over Time"));
        // Gets the same team, dates and slot that the session list was fetched with, so the chart
        // covers the same period as the totals above it.
        QString chart = attendanceOverTimeChart(
            AttendanceEngine::runningAverage(athlete.id, teamID, from, to, slot, db), maxPoints);
        chart.remove(QChar(0x1F));
        report.parts << chart;
    }
    return report;
}

// Draws the running average as a self-contained SVG string. Later shapes paint over earlier ones,
// so the order is grid lines, axes, filled area, line, end dot and then the labels. An empty
// series gives a paragraph of text instead of a drawing.
QString attendanceOverTimeChart(const std::vector<AttendanceAveragePoint>& series, double maxPoints)
{
    using attendance_reports::chartNumber;
    using attendance_reports::chartPoint;
    if (series.empty())
        return QStringLiteral("<p class=\"note\">No attendance recorded in this range.</p>");
    // The scale divides every value below, so zero, negative, infinite and not-a-number inputs are
    // replaced by 1 here, whatever the caller passed.
    if (!std::isfinite(maxPoints) || maxPoints < 1)
        maxPoints = 1;

    // The plot box inside the 520 by 194 drawing: 466 wide and 150 high. The space to its left
    // holds the point labels, the space below it the dates and the caption.
    constexpr double left = 44, right = 510, bottom = 160, top = 10;
    constexpr double width = right - left, height = bottom - top;
    // SVG's y grows downwards, hence the negative height. With maxPoints 1, a value of 0 lands on
    // 160, 0.5 on 85 and 1 on 10.
    const auto ys = [&](double value) { return value / maxPoints * -height + bottom; };

    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"520\" height=\"194\" "
                                 "style=\"font-family:-apple-system,Helvetica,Arial;font-size:8px\">");
    // Five lines at quarters of the scale. For f = 0.25 the line is at 160 - 37.5 = 122.5, and
    // with maxPoints 2 its label reads the text for 0.5 points. The label sits 3 units lower than
    // the line, because a text's y is its baseline.
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double y = bottom + f * -height;
        svg += QStringLiteral("<line x1=\"") + chartNumber(left) + QStringLiteral("\" y1=\"") + chartNumber(y)
            + QStringLiteral("\" x2=\"") + chartNumber(right) + QStringLiteral("\" y2=\"") + chartNumber(y)
            + QStringLiteral("\" stroke=\"#e3e7ee\" stroke-width=\"0.5\"/>");
        svg += QStringLiteral("<text x=\"") + chartNumber(40) + QStringLiteral("\" y=\"") + chartNumber(y + 3)
            + QStringLiteral("\" text-anchor=\"end\" fill=\"#5f6a76\">")
            + escapedHtml(AttendanceEngine::pointsText(maxPoints * f)) + QStringLiteral("</text>");
    }
    // The axes as a single stroke: down the left side, then along the bottom to the right.
    svg += QStringLiteral("<polyline fill=\"none\" stroke=\"#1b1f24\" stroke-width=\"1\" points=\"")
        + chartPoint(left, top) + QLatin1Char(' ') + chartPoint(left, bottom) + QLatin1Char(' ')
        + chartPoint(right, bottom) + QStringLiteral("\"/>");

    const size_t n = series.size();
    std::vector<std::pair<double, double>> points;
    points.reserve(n);
    QStringList joined;
    for (size_t i = 0; i < n; ++i) {
        // Spreads the points evenly by position in the series, not by date, so a long break
        // between practices takes no more room than a single day. Three points fall on 44, 277 and
        // 510. A single point goes to the left edge, as n - 1 would be a division by zero.
        const double x = n == 1 ? left : double(i) * width / double(n - 1) + left;
        double v = series[i].avg;
        // Held inside the plot box; a value that is no number sits on the
        // bottom line rather than writing "nan" into the drawing.
        if (!(v <= maxPoints))
            v = std::isnan(v) ? 0 : maxPoints;
        // Needed after the test above because negative values, minus infinity included, are less
        // than maxPoints and pass through it. Without this they would be drawn below the bottom
        // line.
        if (v < 0)
            v = 0;
        const double y = ys(v);
        points.emplace_back(x, y);
        joined << chartPoint(x, y);
    }
    const QString line = joined.join(QLatin1Char(' '));
    // The series is known not to be empty by now, so there is a last point to take.
    const auto& [lastX, lastY] = points.back();
    // The area runs from the bottom left corner along the line and back down to the bottom under
    // the last point. One point alone encloses no area, so the fill is left out and just the dot
    // shows.
    if (n >= 2)
        svg += QStringLiteral("<polygon fill=\"#19c2cf\" fill-opacity=\"0.14\" points=\"") + chartPoint(left, bottom)
            + QLatin1Char(' ') + line + QLatin1Char(' ') + chartPoint(lastX, bottom) + QStringLiteral("\"/>");
    svg += QStringLiteral("<polyline fill=\"none\" stroke=\"#0b6a80\" stroke-width=\"1.5\" points=\"") + line
        + QStringLiteral("\"/>");
    svg += QStringLiteral("<circle cx=\"") + chartNumber(lastX) + QStringLiteral("\" cy=\"") + chartNumber(lastY)
        + QStringLiteral("\" r=\"3\" fill=\"#e2552a\" stroke=\"#ffffff\" stroke-width=\"1\"/>");

    // Labels the first, middle and last dates: five points label 0, 2 and 4. With two points the
    // middle and the last are both index 1, and the set keeps that date from being written twice
    // on the same spot.
    const std::set<size_t> labelled = n == 1 ? std::set<size_t>{0} : std::set<size_t>{0, n / 2, n - 1};
    const QLocale locale;
    for (size_t i : labelled)
        svg += QStringLiteral("<text x=\"") + chartNumber(points[i].first) + QStringLiteral("\" y=\"")
            + chartNumber(172) + QStringLiteral("\" text-anchor=\"middle\" fill=\"#5f6a76\">")
            + escapedHtml(locale.toString(sharedGregorianCalendar().day(series[i].date), QStringLiteral("M/d/yy")))
            + QStringLiteral("</text>");
    // 277 is halfway between the left edge 44 and the right edge 510, which centres the caption
    // under the plot.
    svg += QStringLiteral("<text x=\"") + chartNumber(277) + QStringLiteral("\" y=\"") + chartNumber(186)
        + QStringLiteral("\" text-anchor=\"middle\" fill=\"#1b1f24\" font-size=\"9\">Practice Date \u2014 Avg Points / "
                         "Practice (running average)</text>");
    svg += QStringLiteral("</svg>");
    return svg;
}

// ----- grid and codes -------------------------------------------------------------------------

HTMLReport attendanceGrid(const std::vector<QUuid>& teamIDs, const QDateTime& from, const QDateTime& to,
                          std::optional<AttendanceSession> slot, const std::optional<QSet<QUuid>>& athleteIDs,
                          bool includeInactive, const TeamDatabase& db)
{
    HTMLReport report(QStringLiteral("Attendance Grid"),
                      attendancePeriodText(from, to) + QStringLiteral(" \u00B7 ") + attendanceSlotText(slot));
    report.landscape = true;
    const QHash<QString, AttendanceCode> codes = AttendanceEngine::codesByToken(db);
    if (teamIDs.empty())
        report.addNote(QStringLiteral("No attendance sessions have been recorded."));
    for (size_t t = 0; t < teamIDs.size(); ++t) {
        const QUuid& teamID = teamIDs[t];
        if (t >= 1)
            report.parts << attendance_reports::pageBreak();
        report.addHeading2(attendanceTeamName(teamID, db));
        const QList<AttendanceSessionEntry> sessions = AttendanceEngine::periodSessions(teamID, from, to, slot, db);
        const QList<Athlete> athletes =
            attendance_reports::reportedAthletes(teamID, athleteIDs, includeInactive, db);
        if (sessions.isEmpty()) {
            report.addNote(QStringLiteral("No sessions in this period."));
            continue;
        }
        // Totals cover every session of the period, not those of one strip, so they are worked out
        // before the strips. They are kept in the athletes' order because the rows below look them
        // up by the athlete's index; sorting either list alone would give athletes each other's
        // totals.
        std::vector<AttendanceStats> totals;
        totals.reserve(size_t(athletes.size()));
        for (const Athlete& athlete : athletes)
            totals.push_back(AttendanceEngine::athleteStats(athlete, sessions, codes, std::nullopt));

        // Splits the sessions into tables that fit the page's width, each repeating all the
        // athletes. Forty sessions give strips of 18, 18 and 4.
        for (qsizetype start = 0; start < sessions.size(); start += attendance_reports::kGridStrip) {
            const qsizetype end = std::min<qsizetype>(start + attendance_reports::kGridStrip, sessions.size());
            const bool last = end == sessions.size();
            QStringList headers{QStringLiteral("Athlete")};
            QStringList align{QStringLiteral("l")};
            for (qsizetype s = start; s < end; ++s) {
                headers << attendanceSessionColumnLabel(sessions.at(s));
                align << QStringLiteral("c");
            }
            // The totals appear once, on the strip that reaches the last session. Headers,
            // alignments and the row cells further down all depend on this same flag and must add
            // the same three columns.
            if (last) {
                headers << QStringLiteral("Mem") << QStringLiteral("Att") << QStringLiteral("%");
                align << QStringLiteral("r") << QStringLiteral("r") << QStringLiteral("r");
            }
            std::vector<std::vector<ReportCell>> rows;
            rows.reserve(size_t(athletes.size()));
            for (qsizetype a = 0; a < athletes.size(); ++a) {
                const Athlete& athlete = athletes.at(a);
                std::vector<ReportCell> row{athlete.displayName()};
                for (qsizetype s = start; s < end; ++s) {
                    const std::vector<AttendanceMark>& marks = sessions.at(s).records;
                    // Takes the athlete's first mark in the session, should there be more than
                    // one.
                    const auto mark = std::find_if(marks.cbegin(), marks.cend(), [&](const AttendanceMark& m) {
                        return m.athleteID == athlete.id;
                    });
                    // An athlete without a mark still gets an empty cell. Skipping it would shift
                    // the later sessions of the row one column to the left.
                    if (mark == marks.cend()) {
                        row.emplace_back();
                        continue;
                    }
                    // The lookup uses the token in lower case, while the cell shows it as it was
                    // entered. A token with no matching code is still printed, as plain text
                    // without the warning style.
                    const auto code = codes.constFind(mark->codeToken.toLower());
                    // Only the program's own span is markup; the token inside
                    // it is escaped like any other text.
                    if (code != codes.constEnd() && code->countsAsAbsence)
                        row.push_back(ReportCell::html(QStringLiteral("<span class=\"warn\">")
                                                       + escapedHtml(mark->codeToken) + QStringLiteral("</span>")));
                    else
                        row.emplace_back(mark->codeToken);
                }
                if (last) {
                    const AttendanceStats& stats = totals[size_t(a)];
                    row.emplace_back(QString::number(stats.held));
                    row.emplace_back(AttendanceEngine::pointsText(stats.attended));
                    row.emplace_back(attendancePercentText(stats.attended, stats.held));
                }
                rows.push_back(std::move(row));
            }
            report.addTable(headers, std::move(rows), align, QStringLiteral("compact"));
        }
    }
    // Written once after all the teams, as the codes belong to the database and not to a team. It
    // is added even when there are no teams.
    QStringList legend;
    for (const AttendanceCode& code : AttendanceEngine::activeCodes(db))
        legend << code.code + QStringLiteral(" = ") + code.label + QStringLiteral(" (")
                      + AttendanceEngine::pointsText(code.points) + QLatin1Char(')');
    report.addNote(QStringLiteral("Codes: ") + legend.join(QStringLiteral(" \u00B7 ")));
    return report;
}

HTMLReport attendanceCodesReport(const TeamDatabase& db)
{
    // An empty stored list means the defaults are in use, and the subtitle says so. The rows come
    // from effectiveCodes rather than from the stored list, so the table does not depend on codes
    // having been saved.
    HTMLReport report(QStringLiteral("Attendance Codes"), db.attendanceCodes.isEmpty()
                                                              ? QStringLiteral("Factory defaults")
                                                              : QStringLiteral("Customised code list"));
    std::vector<std::vector<ReportCell>> rows;
    // Lists hidden codes as well, marked in the last column. Absence and Tardy stay blank instead
    // of saying "No", so the codes that count stand out.
    for (const AttendanceCode& code : AttendanceEngine::effectiveCodes(db))
        rows.push_back({code.code, code.label, AttendanceEngine::pointsText(code.points),
                        AttendanceEngine::pointsDecimalText(code.points),
                        code.countsAsAbsence ? QStringLiteral("Yes") : QString(),
                        code.countsAsTardy ? QStringLiteral("Yes") : QString(),
                        code.isBuiltIn ? QStringLiteral("Built-in") : QStringLiteral("Custom"),
                        code.isHidden ? QStringLiteral("Hidden") : QStringLiteral("Visible")});
    report.addTable({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Points"),
                     QStringLiteral("Decimal"), QStringLiteral("Absence"), QStringLiteral("Tardy"),
                     QStringLiteral("Type"), QStringLiteral("Status")},
                    std::move(rows), attendance_reports::letters({"l", "l", "r", "r", "c", "c", "l", "l"}), QString());
    report.addNote(QStringLiteral("Practice Attended adds up each mark's points. A code marked as an absence counts "
                                  "toward Absences; every other code is a present-type code. At least one "
                                  "present-type and one absent-type code must stay visible."));
    return report;
}

} // namespace qvl
