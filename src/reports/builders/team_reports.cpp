// The reports of a team's activity over the date window: the meet list,
// meets attended and splashes per athlete, practice attendance and the
// coach's journal.

#include "analysis/personal_bests.h"
#include "model/dates.h"
#include "model/saturating_arithmetic.h"
#include "model/text_fields.h"
#include "reports/catalog/report_catalog.h"
#include "store/edits/attendance_engine.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <set>

namespace qvl {

namespace team_reports {
namespace {

// An empty part takes its separator with it: a city without a state reads "Springfield", not
// "Springfield, ", and two empty parts give an empty cell.
QString joinedNonEmpty(const QStringList& texts, const QString& separator)
{
    QStringList kept;
    for (const QString& text : texts)
        if (!text.isEmpty())
            kept << text;
    return kept.join(separator);
}

// Sorted newest first; equal dates keep their stored order.
template <typename T, typename Date>
QList<T> newestFirst(QList<T> items, Date date)
{
    // The list comes in by value, so the sort leaves the caller's list alone until the result is
    // assigned back. The comparison must stay a strict ">": with ">=" two equal dates would each
    // come before the other, which std::stable_sort does not allow.
    std::stable_sort(items.begin(), items.end(), [&date](const T& a, const T& b) { return date(a) > date(b); });
    return items;
}

} // namespace
} // namespace team_reports

// Filters by window, then sorts, then builds one row per meet, so the rows follow the sorted
// order. The event counts come from the meet itself, the result count from the index.
HTMLReport ReportCatalog::meetsReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Meets"));
    QList<Meet> meets;
    // Only the start date counts: a meet that began before the window is not
    // listed even when it ends inside it.
    for (const Meet& meet : context.db.meets)
        if (inReportWindow(meet.startDate, context))
            meets.append(meet);
    meets = team_reports::newestFirst(meets, [](const Meet& m) { return m.startDate; });
    std::vector<std::vector<ReportCell>> rows;
    for (const Meet& meet : meets) {
        // A meet without results in the index gives an empty list here, and so "0".
        rows.push_back({meet.name, dateRangeText(meet.startDate, meet.endDate), meet.courseMode.raw, meet.location,
                        team_reports::joinedNonEmpty({meet.city, meet.state}, QStringLiteral(", ")), meet.meetTypeCode,
                        QString::number(meet.entryEvents().size()), QString::number(meet.resultEvents().size()),
                        QString::number(context.index.resultsByMeet.value(meet.id).size())});
    }
    // Headers, cells and alignments match by position alone, nine of each. A column added to one
    // list must go into the others at the same place.
    report.addTable({QStringLiteral("Meet"), QStringLiteral("Dates"), QStringLiteral("Course"),
                     QStringLiteral("Location"), QStringLiteral("City"), QStringLiteral("Type"),
                     QStringLiteral("Entry events"), QStringLiteral("Result events"), QStringLiteral("Results")},
                    std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("l"),
                     QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"),
                     QStringLiteral("r")},
                    QStringLiteral("compact"));
    return report;
}

// Works athlete by athlete: picks the swims whose meet starts in the window, counts relay legs in
// a separate pass over the results, then tallies the picked swims by status.
HTMLReport ReportCatalog::splashesReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Meets Attended / Splashes"));
    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete& athlete : context.athletes()) {
        QList<SwimResult> swims;
        for (const SwimResult& swim : context.index.resultsByAthlete.value(athlete.id)) {
            // A swim whose meet is not in the index has no start date to test, so it is left out
            // even when the window has no bounds.
            const Meet* meet = context.index.meet(swim.meetID);
            if (meet && inReportWindow(meet->startDate, context))
                swims.append(swim);
        }
        // Relay legs are counted over all time, whatever the window says.
        qint64 relayLegs = 0;
        // This scan runs again for each athlete, so its cost grows with athletes times results. A
        // relay adds 1 at most, even if the athlete's id stands on two of its legs, and its status
        // is not looked at.
        for (const SwimResult& result : context.db.results) {
            if (result.isRelay
                && std::any_of(result.relayLegs.begin(), result.relayLegs.end(),
                               [&athlete](const std::optional<QUuid>& leg) { return leg == athlete.id; }))
                ++relayLegs;
        }
        // One relay leg is enough for a row: an athlete with no swim in the window but a leg from
        // an earlier year is listed, with zeros in the other columns.
        if (swims.isEmpty() && relayLegs == 0)
            continue;
        // The set holds a meet once, so five swims at two meets give 2.
        QSet<QUuid> meets;
        qint64 ok = 0, noShows = 0, dqs = 0, bests = 0;
        for (const SwimResult& swim : swims) {
            meets.insert(swim.meetID);
            // Each comparison adds 1 or 0. A swim with a status other than these three adds to
            // none of the counts, but its meet still counts as attended.
            ok += swim.status == ResultStatus::ok;
            noShows += swim.status == ResultStatus::ns;
            dqs += swim.status == ResultStatus::dq;
            // The test gets the whole index, not just the swims picked for the window.
            bests += isAthleteBest(swim, context.index);
        }
        rows.push_back({athlete.displayName(context.db.preferences.nameCase), QString::number(meets.size()), QString::number(ok),
                        QString::number(relayLegs), QString::number(noShows), QString::number(dqs),
                        QString::number(bests)});
    }
    report.addTable({QStringLiteral("Athlete"), QStringLiteral("Meets"), QStringLiteral("Ind swims"),
                     QStringLiteral("Relay legs"), QStringLiteral("NS"), QStringLiteral("DQ"),
                     QStringLiteral("Lifetime bests")},
                    std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r"),
                     QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r")},
                    QStringLiteral("compact"));
    return report;
}

// First settles which sessions and daily rows lie in the window and how many practices they make,
// then counts each athlete's marks against that shared total.
HTMLReport ReportCatalog::attendanceReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Practice Attendance"));
    // Attendance is kept per practice session; only a database without teams
    // still holds daily rows, which the store could not move into sessions.
    // Both count: a practice is a day and slot with a session of any team
    // (of the chosen team when there is one), or a day of daily rows.
    QList<AttendanceSessionEntry> sessions;
    std::set<std::pair<QDateTime, AttendanceSession>> slots;
    for (const AttendanceSessionEntry& session : context.db.attendanceSessions) {
        if (!inReportWindow(session.date, context) || (context.teamID && session.teamID != *context.teamID))
            continue;
        sessions.append(session);
        // Dates are cut to the start of their day, so sessions that differ only in the time of day
        // share a slot. Two teams with a session on the same day and slot insert the same pair,
        // which counts as one practice.
        slots.insert({sharedGregorianCalendar().startOfDay(session.date), session.session});
    }
    QList<AttendanceRecord> records;
    QSet<QDateTime> days;
    for (const AttendanceRecord& record : context.db.attendance) {
        if (!inReportWindow(record.date, context))
            continue;
        records.append(record);
        // A daily row belongs to one athlete, so the day must be counted once however many rows it
        // has: 20 rows on one date add 1.
        days.insert(sharedGregorianCalendar().startOfDay(record.date));
    }
    // Three slots and two days of daily rows make 5 practices, and an athlete present at 4 of them
    // gets 80%. At 0 practices the percent cell stays empty, which avoids dividing by zero.
    const qint64 practices = qint64(slots.size()) + days.size();
    const QHash<QString, AttendanceCode> codes = AttendanceEngine::codesByToken(context.db);
    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete& athlete : context.athletes()) {
        qint64 present = 0, absent = 0, yardage = 0;
        for (const AttendanceSessionEntry& session : sessions) {
            // The athlete's first mark of a session is the one that counts.
            const auto mark = std::find_if(session.records.cbegin(), session.records.cend(),
                                           [&](const AttendanceMark& m) { return m.athleteID == athlete.id; });
            // A session without a mark for the athlete raises neither count, so present and absent
            // together can be less than the number of practices.
            if (mark == session.records.cend())
                continue;
            // A token of no code counts as present, as the session tally has it.
            const auto code = codes.constFind(mark->codeToken.toLower());
            if (code != codes.constEnd() && code->countsAsAbsence)
                ++absent;
            else
                ++present;
            // Yardage is added for absent marks too, and a mark without a yardage adds 0. The sum
            // goes through saturatingAdd because signed overflow with a plain + is undefined.
            yardage = saturatingAdd(yardage, mark->yardage.value_or(0));
        }
        for (const AttendanceRecord& record : records) {
            if (record.athleteID != athlete.id)
                continue;
            // Both names are qint64 variables, so the conditional yields the variable itself and
            // the increment changes the right counter.
            ++(record.present ? present : absent);
            yardage = saturatingAdd(yardage, record.yardage);
        }
        // Rounded as C's "%.0f" rounds: 1 of 8 is "12%".
        const QString percent =
            practices == 0 ? QString()
                           : fixedNumberText(double(present) / double(practices) * 100.0, 0) + QLatin1Char('%');
        // Unlike the splashes report, this one skips nobody: an athlete without a mark gets a row
        // of zeros.
        rows.push_back({athlete.displayName(context.db.preferences.nameCase), QString::number(present), QString::number(absent), percent,
                        QString::number(yardage)});
    }
    // This header changes with the window, for example "% of 24 practices". The list of keys at
    // the end of addTable therefore names the column with a fixed "%".
    const QString percentHeader = QStringLiteral("% of ") + QString::number(practices) + QStringLiteral(" practices");
    report.addTable({QStringLiteral("Athlete"), QStringLiteral("Present"), QStringLiteral("Absent"), percentHeader,
                     QStringLiteral("Yardage")},
                    std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r"),
                     QStringLiteral("r")},
                    QStringLiteral("compact"), std::nullopt,
                    QStringList{QStringLiteral("Athlete"), QStringLiteral("Present"), QStringLiteral("Absent"),
                                QStringLiteral("%"), QStringLiteral("Yardage")});
    return report;
}

// Writes a heading and a paragraph per entry instead of a table, newest entry first.
HTMLReport ReportCatalog::journalReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Journal"));
    QList<JournalEntry> entries;
    for (const JournalEntry& entry : context.db.journal)
        if (inReportWindow(entry.date, context))
            entries.append(entry);
    entries = team_reports::newestFirst(entries, [](const JournalEntry& e) { return e.date; });
    for (const JournalEntry& entry : entries) {
        QString heading = mediumDateText(entry.date) + QStringLiteral("  ") + entry.title;
        // The category goes in brackets after the title, and an entry without one gets no empty
        // brackets.
        if (!entry.category.isEmpty())
            heading += QStringLiteral("  [") + entry.category + QLatin1Char(']');
        report.addHeading3(heading);
        // Escaping must come before the line breaks are put in, or the "<br>" tags would be
        // escaped as well. The text "a<b", a newline and "c" becomes "a&lt;b<br>c".
        QString text = escapedHtml(entry.text);
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // The control character U+001F is dropped so that it does not end up in the page.
        text.remove(QChar(0x1F));
        // The paragraph is appended to the parts as finished markup, which is why the text was
        // escaped by hand above.
        report.parts << QStringLiteral("<p>") + text + QStringLiteral("</p>");
    }
    return report;
}

} // namespace qvl
