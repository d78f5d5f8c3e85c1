/*
 * Each reader walks the text by position and returns none at the first thing that does not fit,
 * then checks that the position reached the end, which is what rejects trailing characters. The
 * two digit helpers are shared: one measures a run of any length, the other reads a field of fixed
 * width. Syntax is settled here before a value goes to from_chars or to Qt's date classes, so
 * those only decide range and calendar questions.
 */
#include "formats/common/strict_values.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <charconv>
#include <climits>
#include <cmath>

namespace qvl {

namespace {

// ASCII digits only, unlike QChar::isDigit, which also accepts digits of other scripts. The
// subtractions of u'0' and the Latin-1 conversion below rely on this.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits from `at` on; returns the position after the last one.
qsizetype skipDigits(QStringView text, qsizetype at)
{
    // With no digit at `at` the position comes back unchanged, which is how callers notice an
    // empty run.
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

// Exactly `count` digits at `at` as a number; -1 when they are not there.
int fixedDigits(QStringView text, qsizetype at, int count)
{
    // Callers may pass a position near or past the end; it yields -1, which no run of digits can
    // produce.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[at + i];
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<int> strictInt(QStringView text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    // Stops both an empty text and a lone sign.
    if (at == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that INT_MIN itself fits.
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (!isDigit(text[at]))
            return std::nullopt;
        value = value * 10 - (text[at].unicode() - u'0');
        // Checked after every digit, so the long long cannot overflow however long the text is.
        if (value < INT_MIN)
            return std::nullopt;
    }
    if (!negative) {
        value = -value;
        // "2147483648" passes the loop as -2147483648 and is refused only here, while
        // "-2147483648" is kept.
        if (value > INT_MAX)
            return std::nullopt;
    }
    return int(value);
}

std::optional<double> strictDecimal(QStringView text)
{
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    const qsizetype intEnd = skipDigits(text, at);
    // Counts digits on both sides of the point together, so "5." and ".5" pass and "." fails.
    qsizetype digits = intEnd - at;
    at = intEnd;
    if (at < text.size() && text[at] == u'.') {
        const qsizetype fracEnd = skipDigits(text, at + 1);
        digits += fracEnd - (at + 1);
        at = fracEnd;
    }
    if (digits == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exp = at + 1;
        if (exp < text.size() && (text[exp] == u'+' || text[exp] == u'-'))
            ++exp;
        const qsizetype expEnd = skipDigits(text, exp);
        if (expEnd == exp)
            return std::nullopt;
        at = expEnd;
    }
    if (at != text.size())
        return std::nullopt;
    // Only ASCII remains, so the Latin-1 form is the text itself;
    // from_chars takes no leading "+".
    const QByteArray ascii = text.toLatin1();
    // Reading text[0] is in bounds because at least one digit was counted above.
    const char* first = ascii.constData() + (text[0] == u'+' ? 1 : 0);
    const char* last = ascii.constData() + ascii.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // An exponent too large for a double, as in "1e999", is refused here.
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> strictIsoDateTime(QStringView text)
{
    // YYYY-MM-DDThh:mm:ss is 19 characters; the zone needs at least one more.
    if (text.size() < 20)
        return std::nullopt;
    const int year = fixedDigits(text, 0, 4);
    const int month = fixedDigits(text, 5, 2);
    const int day = fixedDigits(text, 8, 2);
    const int hour = fixedDigits(text, 11, 2);
    const int minute = fixedDigits(text, 14, 2);
    const int second = fixedDigits(text, 17, 2);
    // Year 0000 is refused along with unreadable fields; a zero month or day is left to QDate.
    if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    qsizetype at = 19;
    int millis = 0;
    if (text[at] == u'.') {
        const qsizetype end = skipDigits(text, at + 1);
        if (end == at + 1)
            return std::nullopt;
        // The first three digits are the milliseconds; later ones are dropped.
        for (int i = 0; i < 3; ++i) {
            // Scaling happens even when a digit is missing: ".5" goes 5, 50, 500, and ".1239"
            // stops at 123.
            millis *= 10;
            if (at + 1 + i < end)
                millis += text[at + 1 + i].unicode() - u'0';
        }
        at = end;
    }
    int offsetSeconds = 0;
    if (at < text.size() && text[at] == u'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        const int offsetHours = fixedDigits(text, at + 1, 2);
        const int offsetMinutes = fixedDigits(text, at + 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59
            || at + 3 >= text.size() || text[at + 3] != u':')
            return std::nullopt;
        // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800 seconds.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (text[at] == u'-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    // Refuses February 30, hour 24 and second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime moment(date, time, QTimeZone(offsetSeconds));
    // An offset within 23:59 can still lie outside the range QTimeZone supports, which makes the
    // moment invalid.
    if (!moment.isValid())
        return std::nullopt;
    return moment.toUTC();
}

} // namespace qvl
