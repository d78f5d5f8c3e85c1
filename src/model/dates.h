#pragma once

// Dates and ages: the one lenient reader of date texts, the calendar and the
// short-date formatter that every date text shares, whole-year ages, the date
// texts of pages, reports and fixed-width files, and age-range labels.
//
// Dates are moments (QDateTime). A date read from text is noon of its day in
// the shared calendar, so that small time-zone differences never move it to a
// neighbouring day.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace qvl {

// The Gregorian calendar in the process's local time zone (the zone the C
// library currently uses). Stateless; safe to use from any thread.
class GregorianCalendar {
public:
    // The calendar day on which the moment falls; a null QDate for an invalid
    // moment.
    QDate day(const QDateTime& moment) const;

    // The moment `hour`:00:00 of the given day. A month or day outside its
    // range carries over into the neighbouring months and years, as date
    // components do (month 13 is January of the next year, day 32 of January
    // is 1 February, day 0 the last day of the month before). None when the
    // resulting day lies outside the years 1 to 9999, which the stored date
    // form cannot hold.
    std::optional<QDateTime> date(qint64 year, qint64 month, qint64 day, int hour = 12) const;

    // Midnight at the start of the moment's day; invalid for an invalid moment.
    QDateTime startOfDay(const QDateTime& moment) const;

    // Both moments fall on the same calendar day.
    bool isDateInSameDay(const QDateTime& a, const QDateTime& b) const;

    // Midnight at the start of the first day of the moment's month; invalid
    // for an invalid moment.
    QDateTime startOfMonth(const QDateTime& moment) const;
    // Midnight at the start of the first day of the moment's week. Weeks
    // begin on Sunday, the calendar's own first weekday, unless another is
    // asked for (the practice manager follows the locale's). Invalid for an
    // invalid moment.
    QDateTime startOfWeek(const QDateTime& moment, Qt::DayOfWeek firstWeekday = Qt::Sunday) const;
};

// Made once, on first use (thread-safe), and only read afterwards.
const GregorianCalendar& sharedGregorianCalendar();

// The one date style of the screens: the current locale's short date with
// the year written whole ("M/d/yyyy" in US English and under the C locale,
// "dd.MM.yyyy" in German). The lists, the date lines and the display format
// of every date field use it, so a screen never shows a date two ways.
QString screenDateFormat();
// A moment's day in the screen style ("6/1/2025"); "" for an invalid moment.
QString screenDateText(const QDateTime& moment);
// Two moments' days in the screen style, as dateRangeText writes them.
QString screenDateRangeText(const QDateTime& from, const QDateTime& to);

// The short-date form of reports and files: "M/d/yyyy" (month and day
// without leading zeros, at least four year digits), independent of the
// user's locale, so that what is printed or written reads the same on every
// computer. Screens use screenDateText.
class SlashDateFormatter {
public:
    // "" for an invalid moment.
    QString string(const QDateTime& moment) const;
};

const SlashDateFormatter& sharedSlashDateFormatter();

// Reads the date forms that imported files and users write: year-first with
// dashes ("2024-01-15", "2024-1-5"), slashes in either month/day order with
// two- or four-digit years ("1/15/24", "15/1/2024", "2024/1/15"), eight digits
// month-day-year ("01152024", "01.15.2024") and six digits month-day-two-digit
// year ("011524"). Two-digit years 00 to 29 are 2000 to 2029, 30 to 99 are
// 1930 to 1999. Month and day carry over in the dash and digit layouts
// ("2024-13-40" is 9 February 2025). The result is noon of the day in the
// shared calendar; none when the text fits no layout.
std::optional<QDateTime> parseLenientDate(const QString& text);
// The same, on a view (a cell of a file), without a copy of its text.
std::optional<QDateTime> parseLenientDate(QStringView text);

// Whole years from the day of `from` to the day of `to` (a birthday counts
// from its day on); 0 when `to` is earlier or either date is invalid.
int wholeYears(const QDateTime& from, const QDateTime& to);

// "2024-02-05"; "" for an absent or invalid date.
QString isoDayString(const std::optional<QDateTime>& date);
// "02/05/2024"; "" for an absent or invalid date.
QString dateSlashMMDDYYYY(const std::optional<QDateTime>& date);
// "02052024" (the date fields of fixed-width files); "" for an absent date.
QString dateMMDDYYYY(const std::optional<QDateTime>& date);
// "020524"; "" for an absent date.
QString dateMMDDYY(const std::optional<QDateTime>& date);
// Month, day and year written with a printf format of exactly three integer
// conversions ("%02d/%02d/%04d"); the format must be a literal of the caller,
// never text from outside. "" for an absent or invalid date.
QString monthDayYearText(const std::optional<QDateTime>& date, const char* format);

// "6/1/2025" when both dates fall on the same day, else
// "6/1/2025 – 6/3/2025" (an en dash between spaces).
QString dateRangeText(const QDateTime& from, const QDateTime& to);

// "Open", "8 & Under", "15 & Over", "10" or "9-10": a low age below 1 means
// no lower bound, a high age of 99 or more no upper bound.
QString ageRangeLabel(qint64 low, qint64 high);

// An age as lists show it: blank when it is not known (below 1), never "0".
QString knownAgeText(qint64 age);
// " " and the age after a word ("F 12"), nothing when it is not known.
QString knownAgeSuffix(qint64 age);

// Date style medium, no time, in the current locale ("Mar 1, 2024" in
// English); for printed reports only. Screens use screenDateText so that a
// page never shows one date two ways.
QString mediumDateText(const QDateTime& moment);

// Date style full, no time, in the current locale ("Tuesday, March 4, 2025"
// in English); "" for an invalid moment.
QString fullDateText(const QDateTime& moment);

// The stand-alone month name and the year in the current locale ("March
// 2026" in English, "März 2026" in German); "" for an invalid moment.
QString monthTitleText(const QDateTime& moment);

} // namespace qvl
