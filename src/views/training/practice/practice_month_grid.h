#pragma once

// The month calendar of the practice manager apart from its painting: the
// weekday header, the cells of a month (blanks before the first day and
// after the last, never days of the neighbouring months), the day totals
// and which card is today and which is selected.
//
// Days are local calendar days of the shared calendar; a cell's date is the
// start of its day, so days whose midnight a clock change skips still key
// the right day.

#include "model/practice_calendar_entry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <map>
#include <optional>

namespace qvl {

struct PracticeDayStat {
    qint64 count = 0;
    qint64 yards = 0; // saturates
    bool operator==(const PracticeDayStat&) const = default;
};

// The totals of the given entries by local day; days without entries have
// no key.
using PracticeDayStats = std::map<QDate, PracticeDayStat>;
PracticeDayStats practiceDayStats(const QList<PracticeCalendarEntry>& entries);
// The same for the days from `first` through `last` only: what a month's
// cards look up. Reading each practice's text for its yards is the costly
// part of a redraw, so the calendar reads only those it shows.
PracticeDayStats practiceDayStats(const QList<PracticeCalendarEntry>& entries, const QDate& first, const QDate& last);

// "7500 yd".
QString practiceYardsText(qint64 yards);

// The first day of the moment's month at its start; the start of the
// moment's day when there is no such date.
QDateTime practiceMonthStart(const QDateTime& moment);

struct PracticeMonthCell {
    std::optional<QDateTime> date; // none: a blank cell
    int dayNumber = 0;
    bool isToday = false;
    bool isSelected = false;
    QString countText; // "" when the day has no practices
    QString yardsText; // "" when they have no yards
};

class PracticeMonthGrid {
public:
    // The locale's short weekday names, beginning with `firstDay`.
    static QStringList weekdaySymbols(Qt::DayOfWeek firstDay = QLocale().firstDayOfWeek());

    // The month's days row after row, seven to a row, with blank cells (none)
    // before the first day and up to the end of the last row.
    static QList<std::optional<QDateTime>> days(const QDateTime& month,
                                                Qt::DayOfWeek firstDay = QLocale().firstDayOfWeek());

    static QList<PracticeMonthCell> cells(const QDateTime& month, const QDateTime& selectedDay,
                                          const PracticeDayStats& stats, const QDateTime& now,
                                          Qt::DayOfWeek firstDay = QLocale().firstDayOfWeek());
};

} // namespace qvl
