/*
 * Supplies the parts of a month calendar, each computed on its own. weekdaySymbols and monthGrid
 * must get the same first weekday, or the initials do not stand over their columns. The session
 * counts are keyed by calendar day, so a cell's date finds its count whatever time a session was
 * stored with.
 */
#include "analysis/attendance/attendance_month_grid.h"

#include "model/dates.h"

#include <QLocale>

namespace qvl {

namespace AttendanceEngine {

QStringList weekdaySymbols(Qt::DayOfWeek firstWeekday)
{
    const QLocale locale;
    QStringList symbols;
    for (int i = 0; i < 7; ++i) {
        // Starting from Sunday (7), i = 0 gives 6 % 7 + 1 = 7 and i = 1 gives 7 % 7 + 1 = 1,
        // Monday.
        const int day = (int(firstWeekday) - 1 + i) % 7 + 1; // Monday 1 … Sunday 7
        symbols << locale.standaloneDayName(day, QLocale::NarrowFormat);
    }
    return symbols;
}

std::vector<std::optional<QDateTime>> monthGrid(const QDateTime& date, Qt::DayOfWeek firstWeekday)
{
    std::vector<std::optional<QDateTime>> cells(42);
    const QDate first = sharedGregorianCalendar().day(sharedGregorianCalendar().startOfMonth(date));
    // An invalid date still yields 42 cells, all empty, so the grid keeps its size.
    if (!first.isValid())
        return cells;
    // Adding 7 keeps the remainder from going negative: a month starting on Wednesday (3) in weeks
    // from Sunday (7) gets (3 - 7 + 7) % 7 = 3 leading days.
    const int lead = (first.dayOfWeek() - int(firstWeekday) + 7) % 7;
    const QDate gridStart = first.addDays(-lead);
    // Steps by calendar day and not by 24 hours, so a clock change inside the month cannot shift a
    // cell.
    for (int i = 0; i < 42; ++i)
        cells[size_t(i)] = gridStart.addDays(i).startOfDay(Qt::LocalTime);
    return cells;
}

std::map<QDate, qint64> sessionCountsByDay(const QUuid& teamID, const TeamDatabase& db)
{
    std::map<QDate, qint64> counts;
    for (const AttendanceSessionEntry& session : db.attendanceSessions)
        if (session.teamID == teamID)
            if (const QDate day = sharedGregorianCalendar().day(session.date); day.isValid())
                ++counts[day];
    return counts;
}

} // namespace AttendanceEngine

} // namespace qvl
