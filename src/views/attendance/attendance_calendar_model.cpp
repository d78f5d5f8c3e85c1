/*
 * Holds the view state of an attendance calendar (team, month, day, chosen session and a status
 * note) and works out everything drawn from that state plus the store's current database. Moves
 * that change the day or the team set the new value first and then match the chosen session
 * against that day's sessions. Edits go through the store, and the view state changes only after
 * the store has accepted them. Results aren't cached, so after an undo or redo it is enough to ask
 * again.
 */
#include "views/attendance/attendance_calendar_model.h"

#include "analysis/attendance/attendance_month_grid.h"
#include "analysis/attendance/attendance_sessions.h"
#include "analysis/attendance/attendance_statistics.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"

#include <algorithm>

namespace qvl {

namespace attendance_calendar_model {
namespace {

const GregorianCalendar& calendar()
{
    return sharedGregorianCalendar();
}

QString slotTitle(AttendanceSession slot)
{
    return slot == AttendanceSession::pm ? QStringLiteral("PM") : QStringLiteral("AM");
}

} // namespace
} // namespace attendance_calendar_model

using namespace attendance_calendar_model;

// The order of the tests is the precedence: a selected day of another month draws as selected, and
// a season day of another month as otherMonth. Today has no role here because it shows as bold.
AttendanceDayNumberRole AttendanceDayCell::numberRole() const
{
    if (selected)
        return AttendanceDayNumberRole::selected;
    if (!inMonth)
        return AttendanceDayNumberRole::otherMonth;
    if (inSeason)
        return AttendanceDayNumberRole::inSeason;
    return AttendanceDayNumberRole::plain;
}

// Unlike numberRole(), this ignores the month: a season day of a neighbouring month keeps the
// season background under an otherMonth number. Today wins over the season.
AttendanceDayBackground AttendanceDayCell::background() const
{
    if (selected)
        return AttendanceDayBackground::selected;
    if (today)
        return AttendanceDayBackground::today;
    if (inSeason)
        return AttendanceDayBackground::inSeason;
    return AttendanceDayBackground::none;
}

AttendanceCalendarModel::AttendanceCalendarModel(StoreFace& store, const QUuid& teamID, Clock clock)
    : m_store(store), m_teamID(teamID),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    // The clock is read once, so the month and the day agree even if midnight passes meanwhile.
    const QDateTime current = m_clock();
    m_month = AttendanceEngine::monthStart(current);
    m_selectedDate = calendar().startOfDay(current);
}

void AttendanceCalendarModel::setTeamID(const QUuid& teamID)
{
    m_teamID = teamID;
    // Must follow the assignment, since the day's sessions are looked up for m_teamID.
    syncSelectedSession();
}

QList<AttendanceSessionEntry> AttendanceCalendarModel::daySessions() const
{
    return AttendanceEngine::sessions(m_teamID, m_selectedDate, m_store.db());
}

// Keeps the chosen session while the day still has it; otherwise takes the day's first, or none on
// a day without sessions. selectSession() stores an ID unchecked, so this is where a stale one is
// replaced.
void AttendanceCalendarModel::syncSelectedSession()
{
    const QList<AttendanceSessionEntry> sessions = daySessions();
    if (m_selectedSessionID
        && std::any_of(sessions.cbegin(), sessions.cend(),
                       [&](const AttendanceSessionEntry& s) { return s.id == *m_selectedSessionID; }))
        return;
    m_selectedSessionID = sessions.isEmpty() ? std::nullopt : std::optional<QUuid>(sessions.first().id);
}

// Moves only the month shown; the selected day and its session stay, even when they fall outside
// the new month.
void AttendanceCalendarModel::shiftMonth(int months)
{
    const QDate first = calendar().day(m_month);
    if (!first.isValid())
        return;
    // Counts from day 1, which every month has, so a 31st can't cause trouble. The month number
    // may leave 1 to 12, as with December + 1 = 13, and is left to the calendar to resolve;
    // without a result the month stays. The qint64 keeps the sum from overflowing an int.
    const std::optional<QDateTime> moved = calendar().date(first.year(), qint64(first.month()) + months, 1);
    if (moved)
        m_month = calendar().startOfMonth(*moved);
}

void AttendanceCalendarModel::goToToday()
{
    goToDate(m_clock());
}

void AttendanceCalendarModel::goToDate(const QDateTime& date)
{
    m_month = AttendanceEngine::monthStart(date);
    m_selectedDate = calendar().startOfDay(date);
    // The note tells of an action on the day that was selected before, so it goes when the day
    // changes.
    m_note.reset();
    syncSelectedSession();
}

// Unlike goToDate(), leaves the month alone, so choosing a neighbouring month's cell doesn't turn
// the page.
void AttendanceCalendarModel::selectDay(const QDateTime& date)
{
    m_selectedDate = calendar().startOfDay(date);
    m_note.reset();
    syncSelectedSession();
}

bool AttendanceCalendarModel::markAllPresent()
{
    qint64 marked = 0;
    const QDateTime day = m_selectedDate;
    const QUuid team = m_teamID;
    // `marked` is filled in by the edit itself, so it has a meaning only once mutate() has
    // returned true. After a refusal the old note and session stay.
    if (!m_store.mutate(QStringLiteral("Mark All Present"),
                        [&](TeamDatabase& db) { marked = AttendanceEngine::markAllPresent(day, team, db); }))
        return false;
    // One session gives the plain sentence; 2 give "All athletes marked present (2 sessions)."
    m_note = marked == 1 ? QStringLiteral("All athletes marked present.")
                         : QStringLiteral("All athletes marked present (") + QString::number(marked)
                               + QStringLiteral(" sessions).");
    // The edit can change which sessions the day has, so the choice is matched again.
    syncSelectedSession();
    return true;
}

bool AttendanceCalendarModel::addSession(AttendanceSession slot)
{
    const std::optional<AttendanceSessionEntry> session = addAttendanceSession(m_store, m_selectedDate, slot, m_teamID);
    if (!session)
        return false;
    // The entry returned is chosen directly; syncSelectedSession() would keep an earlier choice
    // that is still valid.
    m_selectedSessionID = session->id;
    m_note.reset();
    return true;
}

// The pointer leads into the store's own list, so fetch it again after an edit instead of keeping
// it. Null when the database has no team with this ID.
const Team* AttendanceCalendarModel::team() const
{
    for (const Team& team : m_store.db().teams)
        if (team.id == m_teamID)
            return &team;
    return nullptr;
}

// Compares days, not times, and counts both ends. With 10 March stored as the start and 1 March as
// the end, 5 March is in season. If either date is missing, no day is.
bool AttendanceCalendarModel::isInSeason(const QDateTime& date) const
{
    const Team* t = team();
    if (!t || !t->seasonStart || !t->seasonEnd)
        return false;
    // Dates stored in either order shade the days between them.
    const QDate a = calendar().day(*t->seasonStart);
    const QDate b = calendar().day(*t->seasonEnd);
    const QDate day = calendar().day(date);
    if (!a.isValid() || !b.isValid() || !day.isValid())
        return false;
    return day >= std::min(a, b) && day <= std::max(a, b);
}

// An empty result means either that the team is gone or that it has no such date.
std::optional<QDateTime> AttendanceCalendarModel::seasonDate(AttendanceSeasonEnd which) const
{
    const Team* t = team();
    if (!t)
        return std::nullopt;
    return which == AttendanceSeasonEnd::start ? t->seasonStart : t->seasonEnd;
}

void AttendanceCalendarModel::setSeasonDate(AttendanceSeasonEnd which, const std::optional<QDateTime>& date)
{
    const QUuid id = m_teamID;
    // Leaving early for an unchanged date avoids an undo step that does nothing.
    if (!team() || seasonDate(which) == date)
        return;
    // A refusal was already reported by the store; the pickers then show the
    // stored dates again at the next refresh.
    (void)m_store.mutate(localized(QStringLiteral("Edit Team")), [&](TeamDatabase& db) {
        // Looks the team up again in the database given to the edit, because team() gives only
        // read access. An empty `date` clears the stored one.
        for (Team& t : db.teams) {
            if (t.id != id)
                continue;
            (which == AttendanceSeasonEnd::start ? t.seasonStart : t.seasonEnd) = date;
            return;
        }
    });
}

bool AttendanceCalendarModel::canGoToSeasonStart() const
{
    const Team* t = team();
    return t && t->seasonStart;
}

void AttendanceCalendarModel::goToSeasonStart()
{
    // Goes through goToDate(), so the month, the day, the note and the session all follow. Only
    // the start date is needed, not a complete season.
    if (const Team* t = team(); t && t->seasonStart)
        goToDate(*t->seasonStart);
}

QString AttendanceCalendarModel::monthTitle() const
{
    return monthTitleText(m_month);
}

QStringList AttendanceCalendarModel::weekdaySymbols() const
{
    // Must name the same first weekday as the monthGrid call in cells(), or the headings would
    // stand over the wrong columns.
    return AttendanceEngine::weekdaySymbols(Qt::Sunday);
}

std::vector<AttendanceDayCell> AttendanceCalendarModel::cells() const
{
    const TeamDatabase& db = m_store.db();
    // The counts, the selected day and today are fetched once before the loop, so all cells agree
    // with each other and the sessions aren't searched again for each day.
    const std::map<QDate, qint64> counts = AttendanceEngine::sessionCountsByDay(m_teamID, db);
    const QDate shown = calendar().day(m_month);
    const QDate selected = calendar().day(m_selectedDate);
    const QDate today = calendar().day(m_clock());
    std::vector<AttendanceDayCell> cells;
    for (const std::optional<QDateTime>& date : AttendanceEngine::monthGrid(m_month, Qt::Sunday)) {
        AttendanceDayCell cell;
        cell.date = date;
        // An entry without a date still gets a cell with default values, which keeps the later
        // days in their columns.
        if (date) {
            const QDate day = calendar().day(*date);
            cell.dayNumber = day.day();
            // The year is compared too, so the same month of another year wouldn't count.
            cell.inMonth = day.year() == shown.year() && day.month() == shown.month();
            cell.selected = day == selected;
            cell.today = day == today;
            cell.inSeason = isInSeason(*date);
            if (const auto found = counts.find(day); found != counts.end())
                cell.sessionCount = found->second;
            // Comes last because the text uses the count and the season flag set just above.
            cell.tooltip = dayHelpText(*date, cell.sessionCount, cell.inSeason);
        }
        cells.push_back(cell);
    }
    return cells;
}

// No sessions adds nothing; 2 sessions on a day out of season give the date followed by ", 2
// sessions recorded, outside season". A team without both season dates gets the last part on every
// day.
QString AttendanceCalendarModel::dayHelpText(const QDateTime& date, qint64 sessionCount, bool inSeason) const
{
    QString text = fullDateText(date);
    if (sessionCount == 1)
        text += QStringLiteral(", 1 session recorded");
    else if (sessionCount >= 2)
        text += QStringLiteral(", ") + QString::number(sessionCount) + QStringLiteral(" sessions recorded");
    if (!inSeason)
        text += QStringLiteral(", outside season");
    return text;
}

QString AttendanceCalendarModel::dayTitle() const
{
    return fullDateText(m_selectedDate);
}

QString AttendanceCalendarModel::daySummary() const
{
    const qsizetype count = daySessions().size();
    if (count == 0)
        return QStringLiteral("No attendance taken");
    if (count == 1)
        return QStringLiteral("1 session recorded");
    return QString::number(count) + QStringLiteral(" sessions recorded");
}

QList<AttendanceSession> AttendanceCalendarModel::missingSlots() const
{
    const QList<AttendanceSessionEntry> sessions = daySessions();
    QList<AttendanceSession> missing;
    // The order of this list is the order of the result; a day with only a PM session gives just
    // AM.
    for (AttendanceSession slot : {AttendanceSession::am, AttendanceSession::pm})
        if (std::none_of(sessions.cbegin(), sessions.cend(),
                         [&](const AttendanceSessionEntry& s) { return s.session == slot; }))
            missing.append(slot);
    return missing;
}

QList<AttendanceSessionSegment> AttendanceCalendarModel::segments() const
{
    QList<AttendanceSessionSegment> segments;
    for (const AttendanceSessionEntry& session : daySessions())
        segments.append({session.id, slotTitle(session.session) + QStringLiteral(" \u2014 ")
                                         + AttendanceEngine::sessionSummaryText(session, m_store.db())});
    return segments;
}

// Leaves m_selectedSessionID untouched, unlike syncSelectedSession(). If an undo removes the
// chosen session, the first one is shown meanwhile, and a redo that brings it back shows it again.
std::optional<QUuid> AttendanceCalendarModel::shownSessionID() const
{
    const QList<AttendanceSessionEntry> sessions = daySessions();
    if (sessions.isEmpty())
        return std::nullopt;
    // The session bar lists the day's sessions; one of them is always
    // shown under it, never "No attendance taken".
    if (m_selectedSessionID)
        for (const AttendanceSessionEntry& s : sessions)
            if (s.id == *m_selectedSessionID)
                return s.id;
    return sessions.first().id;
}

QString AttendanceCalendarModel::emptyMessage() const
{
    return QStringLiteral("Add an AM or PM session for ") + screenDateText(m_selectedDate)
        + QStringLiteral(", or use All Present to mark the whole roster in one step.");
}

} // namespace qvl
