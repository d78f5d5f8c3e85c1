#include "model/dates.h"

#include "model/text_fields.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTime>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string>

namespace qvl {

namespace {

// Bounds on date components before any arithmetic: far beyond every real
// date, yet small enough that nothing below can overflow.
constexpr qint64 kComponentLimit = 1'000'000'000;

constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    return (a >= 0) ? a / b : -((-a + b - 1) / b);
}

// Days from 1970-01-01 of a proleptic Gregorian date with astronomical years
// (year 0 exists); month 1 to 12, day 1 to 31.
constexpr qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct CivilDate {
    qint64 year;
    qint64 month;
    qint64 day;
};

constexpr CivilDate civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// The pieces of the text between `separator`s, empty ones left out, when
// there are exactly three; none otherwise.
std::optional<std::array<QStringView, 3>> threePieces(QStringView text, QChar separator)
{
    std::array<QStringView, 3> pieces;
    size_t count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != separator)
            continue;
        if (i > start) {
            if (count == 3)
                return std::nullopt;
            pieces[count++] = text.mid(start, i - start);
        }
        start = i + 1;
    }
    if (count != 3)
        return std::nullopt;
    return pieces;
}

// Three plain integers, or none.
std::optional<std::array<qint64, 3>> threeIntegers(const std::optional<std::array<QStringView, 3>>& pieces)
{
    if (!pieces)
        return std::nullopt;
    std::array<qint64, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const auto n = parsePlainInteger((*pieces)[size_t(i)]);
        if (!n)
            return std::nullopt;
        out[size_t(i)] = *n;
    }
    return out;
}

// Characters as a reader counts them (an accented letter written with a
// combining mark is one).
qsizetype characterCount(QStringView text)
{
    // Printable ASCII characters are one each; only other texts need the
    // boundary finder, which costs more than the rest of a date.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; }))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The numerals of the text, in order; every other character dropped.
QString numeralsOf(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (QChar::isNumber(cp))
            out += text.mid(i, width);
        i += width - 1;
    }
    return out;
}

// A digit group read as a plain integer; numerals other than ASCII digits make
// it no integer.
std::optional<qint64> digitGroup(const QString& digits, qsizetype from, qsizetype length)
{
    return parsePlainInteger(QStringView(digits).mid(from, length));
}

// Two-digit years: 00 to 29 are this century, 30 to 99 the last one.
qint64 yearFromShortNumber(qint64 number)
{
    if (number <= 29)
        return number + 2000;
    if (number <= 99)
        return number + 1900;
    return number;
}

} // namespace

namespace dates {
namespace {

// The caches of local-time work below hold at most this many entries per
// thread: well above the distinct days of a large roster, small in memory.
constexpr qsizetype kRememberedMoments = qsizetype(1) << 16;

// What a cache's zone holds before its first use: no TZ value looks so.
constexpr const char* kZoneNotSeen = "\x01unset";

// Whether TZ differs from `seen`, the value a cache was filled under; `seen`
// becomes the current value. An unset TZ counts as "".
bool zoneChanged(std::string& seen)
{
    const char* current = std::getenv("TZ");
    const char* key = current ? current : "";
    if (seen == key)
        return false;
    seen = key;
    return true;
}

// The locale's short date with every year written whole: a two-digit year
// reads as another century beside birth dates and old meets. Quoted text is
// left as the locale writes it.
QString wholeYearFormat(const QString& format)
{
    QString result;
    result.reserve(format.size() + 2);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        if (quoted || c != u'y') {
            result += c;
            ++i;
            continue;
        }
        while (i < format.size() && format.at(i) == u'y')
            ++i;
        result += QStringLiteral("yyyy");
    }
    return result;
}

// The screen style of the locale the thread last used, worked out again only
// when the default locale changes.
struct ScreenStyle {
    QLocale locale = QLocale::c();
    QString format;
    // "M/d/yyyy": written by hand, the common case and the fastest.
    bool monthDayYear = false;
};

const ScreenStyle& screenStyle()
{
    thread_local ScreenStyle style;
    const QLocale current;
    if (style.format.isEmpty() || current != style.locale) {
        style.locale = current;
        // The C locale's short form is "d MMM yyyy" with English month
        // names; such a system reads dates as English does elsewhere.
        style.format = current.language() == QLocale::C
            ? QStringLiteral("M/d/yyyy")
            : wholeYearFormat(current.dateFormat(QLocale::ShortFormat));
        style.monthDayYear = style.format == QLatin1String("M/d/yyyy")
            && current.zeroDigit() == QLatin1String("0");
    }
    return style;
}

} // namespace
} // namespace dates

// ---------------------------------------------------------------------------

QDate GregorianCalendar::day(const QDateTime& moment) const
{
    if (!moment.isValid())
        return {};
    if (moment.timeSpec() == Qt::LocalTime)
        return moment.date();
    // Converting to local time makes glibc look at the zone file again when
    // TZ is unset, which dominates reports that age every entry and the
    // Athletes page, which shows every athlete's birth and joined days. The
    // distinct moments are few next to the times they recur (a roster's
    // birth dates, meet days), so remember every day seen, per thread, up to
    // a bound well above a large roster's, and forget them whenever TZ
    // changes.
    thread_local QHash<qint64, QDate> days;
    thread_local std::string zone = dates::kZoneNotSeen;
    if (dates::zoneChanged(zone))
        days.clear();
    const qint64 msecs = moment.toMSecsSinceEpoch();
    const auto known = days.constFind(msecs);
    if (known != days.cend())
        return *known;
    if (days.size() >= dates::kRememberedMoments)
        days.clear();
    const QDate local = moment.toLocalTime().date();
    days.insert(msecs, local);
    return local;
}

std::optional<QDateTime> GregorianCalendar::date(qint64 year, qint64 month, qint64 day, int hour) const
{
    if (qAbs(year) > kComponentLimit || qAbs(month) > kComponentLimit || qAbs(day) > kComponentLimit)
        return std::nullopt;
    const qint64 m0 = month - 1;
    const qint64 y = year + floorDiv(m0, 12);
    const qint64 m = m0 - floorDiv(m0, 12) * 12 + 1;
    const CivilDate civil = civilFromDays(daysFromCivil(y, m, 1) + day - 1);
    if (civil.year < 1 || civil.year > 9999)
        return std::nullopt;
    const QDate d(int(civil.year), int(civil.month), int(civil.day));
    const int h = qBound(0, hour, 23);
    // Making a local moment asks the C library for the zone's offset, and
    // with TZ unset glibc looks at /etc/localtime again on every such call:
    // the birth dates of a roster then cost more than the rest of its rows.
    // The moments made are remembered per thread by their local day and
    // hour, which is all the constructor is given, so a day of a daylight
    // saving change (an hour that is skipped or comes twice) comes out as
    // the constructor makes it. They are forgotten whenever TZ changes.
    thread_local QHash<qint64, QDateTime> moments;
    thread_local std::string zone = dates::kZoneNotSeen;
    if (dates::zoneChanged(zone))
        moments.clear();
    const qint64 key = d.toJulianDay() * 24 + h;
    const auto known = moments.constFind(key);
    if (known != moments.cend())
        return *known;
    if (moments.size() >= dates::kRememberedMoments)
        moments.clear();
    return *moments.insert(key, QDateTime(d, QTime(h, 0), Qt::LocalTime));
}

QDateTime GregorianCalendar::startOfDay(const QDateTime& moment) const
{
    const QDate d = day(moment);
    if (!d.isValid())
        return {};
    return d.startOfDay(Qt::LocalTime);
}

bool GregorianCalendar::isDateInSameDay(const QDateTime& a, const QDateTime& b) const
{
    return day(a) == day(b);
}

QDateTime GregorianCalendar::startOfMonth(const QDateTime& moment) const
{
    const QDate d = day(moment);
    if (!d.isValid())
        return {};
    return QDate(d.year(), d.month(), 1).startOfDay(Qt::LocalTime);
}

QDateTime GregorianCalendar::startOfWeek(const QDateTime& moment, Qt::DayOfWeek firstWeekday) const
{
    const QDate d = day(moment);
    if (!d.isValid())
        return {};
    const int back = (d.dayOfWeek() - int(firstWeekday) + 7) % 7;
    return d.addDays(-back).startOfDay(Qt::LocalTime);
}

const GregorianCalendar& sharedGregorianCalendar()
{
    static const GregorianCalendar calendar;
    return calendar;
}

QString screenDateFormat()
{
    return dates::screenStyle().format;
}

QString screenDateText(const QDateTime& moment)
{
    const dates::ScreenStyle& style = dates::screenStyle();
    if (style.monthDayYear)
        return sharedSlashDateFormatter().string(moment);
    const QDate d = sharedGregorianCalendar().day(moment);
    if (!d.isValid())
        return {};
    return style.locale.toString(d, style.format);
}

QString screenDateRangeText(const QDateTime& from, const QDateTime& to)
{
    if (sharedGregorianCalendar().isDateInSameDay(from, to))
        return screenDateText(from);
    return screenDateText(from) + QStringLiteral(" \u2013 ") + screenDateText(to);
}

QString SlashDateFormatter::string(const QDateTime& moment) const
{
    const QDate d = sharedGregorianCalendar().day(moment);
    if (!d.isValid())
        return {};
    const int year = d.year();
    // A year before 1 keeps the printf form ("-044"); every stored year
    // is 1 to 9999.
    if (year < 0)
        return QString::asprintf("%d/%d/%04d", d.month(), d.day(), year);
    // Built by hand rather than through asprintf, which costs more than the
    // rest of an Athletes row together.
    char16_t text[16];
    qsizetype size = 0;
    const auto append = [&](int value, int width) {
        char16_t digits[10];
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (; count < width; ++count)
            digits[count] = u'0';
        while (count > 0)
            text[size++] = digits[--count];
    };
    append(d.month(), 1);
    text[size++] = u'/';
    append(d.day(), 1);
    text[size++] = u'/';
    append(year, 4);
    return QString(reinterpret_cast<const QChar*>(text), size);
}

const SlashDateFormatter& sharedSlashDateFormatter()
{
    static const SlashDateFormatter formatter;
    return formatter;
}

// ---------------------------------------------------------------------------

std::optional<QDateTime> parseLenientDate(const QString& text)
{
    return parseLenientDate(QStringView(text));
}

std::optional<QDateTime> parseLenientDate(QStringView text)
{
    // Read through views: a roster reads a date on every row, and the
    // strings a copy of each piece would make cost more than the reading.
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const bool hasSlash = trimmed.contains(u'/');

    // Year first with dashes. Month and day are not checked: they carry over.
    if (trimmed.contains(u'-') && !hasSlash && characterCount(trimmed) >= 8) {
        const auto parts = threeIntegers(threePieces(trimmed, u'-'));
        if (parts && (*parts)[0] > 1000)
            return calendar.date((*parts)[0], (*parts)[1], (*parts)[2]);
    }

    if (hasSlash) {
        const auto pieces = threePieces(trimmed, u'/');
        if (const auto parts = threeIntegers(pieces)) {
            const bool yearFirst = (*pieces)[0].size() == 4;
            const qint64 yearNumber = yearFirst ? (*parts)[0] : (*parts)[2];
            const qint64 x = yearFirst ? (*parts)[1] : (*parts)[0];
            const qint64 y = yearFirst ? (*parts)[2] : (*parts)[1];
            // The month comes first unless only the second number can be one.
            const bool monthFirst = x <= 12 || y > 12;
            const qint64 month = monthFirst ? x : y;
            const qint64 day = monthFirst ? y : x;
            if (month < 1 || month > 12 || day < 1 || day > 31)
                return std::nullopt;
            return calendar.date(yearFromShortNumber(yearNumber), month, day);
        }
    }

    const QString digits = numeralsOf(trimmed);
    if (digits.size() == 8) {
        const auto month = digitGroup(digits, 0, 2);
        const auto day = digitGroup(digits, 2, 2);
        const auto year = digitGroup(digits, 4, 4);
        if (month && day && year && *year > 1900)
            return calendar.date(*year, *month, *day);
        return std::nullopt;
    }

    if (digits.size() == 6) {
        const auto month = digitGroup(digits, 0, 2);
        const auto day = digitGroup(digits, 2, 2);
        const auto year = digitGroup(digits, 4, 2);
        if (month && day && year)
            return calendar.date(yearFromShortNumber(*year), *month, *day);
        return std::nullopt;
    }

    return std::nullopt;
}

int wholeYears(const QDateTime& from, const QDateTime& to)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDate a = calendar.day(from);
    const QDate b = calendar.day(to);
    if (!a.isValid() || !b.isValid() || b < a)
        return 0;
    int years = b.year() - a.year();
    if (b.month() < a.month() || (b.month() == a.month() && b.day() < a.day()))
        --years;
    return years > 0 ? years : 0;
}

QString isoDayString(const std::optional<QDateTime>& date)
{
    if (!date)
        return {};
    const QDate d = sharedGregorianCalendar().day(*date);
    if (!d.isValid())
        return {};
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

QString monthDayYearText(const std::optional<QDateTime>& date, const char* format)
{
    if (!date)
        return {};
    const QDate d = sharedGregorianCalendar().day(*date);
    if (!d.isValid())
        return {};
    return QString::asprintf(format, d.month(), d.day(), d.year());
}

QString dateSlashMMDDYYYY(const std::optional<QDateTime>& date)
{
    return monthDayYearText(date, "%02d/%02d/%04d");
}

QString dateMMDDYYYY(const std::optional<QDateTime>& date)
{
    return monthDayYearText(date, "%02d%02d%04d");
}

QString dateMMDDYY(const std::optional<QDateTime>& date)
{
    if (!date)
        return {};
    const QDate d = sharedGregorianCalendar().day(*date);
    if (!d.isValid())
        return {};
    return QString::asprintf("%02d%02d%02d", d.month(), d.day(), d.year() % 100);
}

QString dateRangeText(const QDateTime& from, const QDateTime& to)
{
    const SlashDateFormatter& formatter = sharedSlashDateFormatter();
    if (sharedGregorianCalendar().isDateInSameDay(from, to))
        return formatter.string(from);
    return formatter.string(from) + QStringLiteral(" \u2013 ") + formatter.string(to);
}

QString ageRangeLabel(qint64 low, qint64 high)
{
    if (low < 1)
        return high >= 99 ? QStringLiteral("Open") : QString::number(high) + QStringLiteral(" & Under");
    if (high >= 99)
        return QString::number(low) + QStringLiteral(" & Over");
    if (low == high)
        return QString::number(low);
    return QString::number(low) + u'-' + QString::number(high);
}

QString knownAgeText(qint64 age)
{
    return age >= 1 ? QString::number(age) : QString();
}

QString knownAgeSuffix(qint64 age)
{
    return age >= 1 ? QLatin1Char(' ') + QString::number(age) : QString();
}

QString mediumDateText(const QDateTime& moment)
{
    const QDate day = sharedGregorianCalendar().day(moment);
    if (!day.isValid())
        return {};
    const QLocale locale;
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("MMM d, yyyy"));
    // Qt has no medium style: the locale's long form without the weekday,
    // with abbreviated month names.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QStringLiteral("dddd, ")).remove(QStringLiteral("dddd "));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(day, format);
}

QString fullDateText(const QDateTime& moment)
{
    const QDate day = sharedGregorianCalendar().day(moment);
    if (!day.isValid())
        return {};
    const QLocale locale;
    // The C locale's long form is not a sentence anyone writes; English is
    // what such a system shows elsewhere too.
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("dddd, MMMM d, yyyy"));
    return locale.toString(day, QLocale::LongFormat);
}

QString monthTitleText(const QDateTime& moment)
{
    const QDate day = sharedGregorianCalendar().day(moment);
    if (!day.isValid())
        return {};
    const QLocale locale;
    // As for the full date: the C locale has no month names anyone reads.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("MMMM yyyy"));
    return locale.standaloneMonthName(day.month(), QLocale::LongFormat) + QLatin1Char(' ')
        + QString::number(day.year()).rightJustified(4, QLatin1Char('0'));
}

} // namespace qvl
