/*
 * Reduces practices to totals per day and lays a month out as cells in whole weeks. `cells` walks
 * the result of `days` and looks each date up in the totals made by `practiceDayStats`. Both sides
 * derive their `QDate` from the shared calendar, which is what makes the lookup match. Blank cells
 * keep the list a multiple of seven long, so an index modulo seven is the column.
 */
#include "views/training/practice/practice_month_grid.h"

#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/saturating_arithmetic.h"

namespace qvl {

PracticeDayStats practiceDayStats(const QList<PracticeCalendarEntry>& entries)
{
    return practiceDayStats(entries, QDate(1, 1, 1), QDate(9999, 12, 31));
}

// Both bounds are inclusive; with `last` before `first` the result is empty. The range test stands
// before `displayYards` so that entries outside it cost no reading of their text.
PracticeDayStats practiceDayStats(const QList<PracticeCalendarEntry>& entries, const QDate& first, const QDate& last)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    PracticeDayStats stats;
    for (const PracticeCalendarEntry& entry : entries) {
        const QDate day = calendar.day(entry.date);
        if (!day.isValid() || day < first || day > last)
            continue;
        // The first entry of a day creates its total at zero. Both sums stop at the limit of their
        // type instead of overflowing.
        PracticeDayStat& stat = stats[day];
        stat.count = saturatingAdd(stat.count, 1);
        stat.yards = saturatingAdd(stat.yards, displayYards(entry));
    }
    return stats;
}

QString practiceYardsText(qint64 yards)
{
    // The text is looked up with its placeholder and the number put in afterwards, so one
    // translation serves every amount.
    return localized(QStringLiteral("%lld yd")).replace(QStringLiteral("%lld"), QString::number(yards));
}

QDateTime practiceMonthStart(const QDateTime& moment)
{
    const QDateTime start = sharedGregorianCalendar().startOfMonth(moment);
    return start.isValid() ? start : sharedGregorianCalendar().startOfDay(moment);
}

QStringList PracticeMonthGrid::weekdaySymbols(Qt::DayOfWeek firstDay)
{
    const QLocale locale;
    QStringList symbols;
    // Qt counts Monday 1 to Sunday 7. Beginning with Sunday, i = 0 gives (7 - 1 + 0) % 7 + 1 = 7
    // and i = 1 wraps round to 1, Monday.
    for (int i = 0; i < 7; ++i)
        symbols << locale.dayName((int(firstDay) - 1 + i) % 7 + 1, QLocale::ShortFormat);
    return symbols;
}

// Expects a moment on the first day of the month, as `practiceMonthStart` normally returns: the
// run of days begins at the given day, not at the 1st. An invalid day gives an empty list.
QList<std::optional<QDateTime>> PracticeMonthGrid::days(const QDateTime& month, Qt::DayOfWeek firstDay)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    QList<std::optional<QDateTime>> cells;
    const QDate first = calendar.day(month);
    if (!first.isValid())
        return cells;
    const int count = first.daysInMonth() > 0 ? first.daysInMonth() : 30;
    // A month beginning on Wednesday (3) in a week beginning on Sunday (7) gets (3 - 7 + 7) % 7 =
    // 3 blanks. Adding 7 keeps the remainder from going negative.
    const int lead = (first.dayOfWeek() - int(firstDay) + 7) % 7;
    for (int i = 0; i < lead; ++i)
        cells.append(std::nullopt);
    for (int i = 0; i < count; ++i) {
        // Noon of the day, then its start: a day whose midnight a clock
        // change skips still starts on itself.
        const std::optional<QDateTime> noon = calendar.date(first.year(), first.month(), qint64(first.day()) + i);
        // A day the calendar cannot build still takes up a blank cell, otherwise all later days
        // would slide one column to the left.
        if (noon)
            cells.append(calendar.startOfDay(*noon));
        else
            cells.append(std::nullopt);
    }
    // With 3 leading blanks and 31 days, one more blank fills the fifth row to 35 cells.
    while (cells.size() % 7 != 0)
        cells.append(std::nullopt);
    return cells;
}

QList<PracticeMonthCell> PracticeMonthGrid::cells(const QDateTime& month, const QDateTime& selectedDay,
                                                  const PracticeDayStats& stats, const QDateTime& now,
                                                  Qt::DayOfWeek firstDay)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDate selected = calendar.day(selectedDay);
    const QDate today = calendar.day(now);
    QList<PracticeMonthCell> out;
    for (const std::optional<QDateTime>& date : days(month, firstDay)) {
        PracticeMonthCell cell;
        cell.date = date;
        if (date) {
            const QDate day = calendar.day(*date);
            cell.dayNumber = day.day();
            cell.isToday = day == today;
            cell.isSelected = day == selected;
            if (const auto found = stats.find(day); found != stats.end()) {
                // Count and yards are judged separately, so a day whose practices have no yards
                // still shows its count.
                if (found->second.count >= 1)
                    cell.countText = QString::number(found->second.count);
                if (found->second.yards >= 1)
                    cell.yardsText = practiceYardsText(found->second.yards);
            }
        }
        out.append(cell);
    }
    return out;
}

} // namespace qvl
