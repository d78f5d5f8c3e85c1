/*
 * Turns the texts of database fields into numbers, dates, events, age ranges and states.
 * Everything here is static and keeps no state between calls. The numeric readers all go through
 * readNumber, and most fall back to 0 for text it rejects, so their callers can't tell an
 * unreadable field from a real zero. The readers that take a row fetch their fields with value and
 * interpret them with the single-text readers or a plain comparison with "0".
 */
#include "formats/teammanager/tm_database_importer.h"

#include "model/dates.h"
#include "model/text_fields.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace qvl {

namespace {

// Rounds half away from zero.
double roundHalfAway(double x) { return std::round(x); }

// Qt reads "yy" as 1900-1999; a TEAM MANAGER date means the century that puts
// the year within the hundred years ending twenty years from now.
QDateTime withWindowedYear(const QDateTime& parsed)
{
    // Only the last two digits of the parsed year are kept; windowedYear picks the century. With
    // 2024 as the current year, a parsed 1925 becomes 2025.
    const int year = TMDatabaseImporter::windowedYear(parsed.date().year() % 100, QDate::currentDate().year());
    const QDate day(year, parsed.date().month(), parsed.date().day());
    if (!day.isValid())
        return {};
    return QDateTime(day, parsed.time(), Qt::LocalTime);
}

} // namespace

std::optional<double> TMDatabaseImporter::readNumber(const QString& text)
{
    const QString trimmed = trimmedSpacesAndTabs(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(trimmed.size());
    bool digit = false;
    for (QChar c : trimmed) {
        const char16_t u = c.unicode();
        // This check keeps out what from_chars would accept, such as "inf" and "nan", and also a
        // decimal comma: "1,5" gives none. At least one digit is required, so "-" or "." alone
        // fails.
        if (u >= '0' && u <= '9')
            digit = true;
        else if (u != '.' && u != '+' && u != '-' && u != 'e' && u != 'E')
            return std::nullopt;
        bytes.append(char(u));
    }
    if (!digit)
        return std::nullopt;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars accepts no leading plus, so it is skipped here. A second sign is refused,
    // otherwise "+-5" would read as -5.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+')
            return std::nullopt;
    }
    double value = 0;
    const auto r = std::from_chars(begin, end, value, std::chars_format::general);
    // The whole text must be used up: "12e" and "1.5.2" parse only in part and give none, as does
    // a number too large for a double.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool TMDatabaseImporter::flagValue(const QString& text)
{
    const QString t = trimmedSpacesAndTabs(text).toLower();
    // Access stores a true Yes/No field as -1, hence that spelling beside the usual ones.
    return t == u"1" || t == u"true" || t == u"yes" || t == u"y" || t == u"-1";
}

qint64 TMDatabaseImporter::intValue(const QString& text)
{
    const auto x = readNumber(text);
    // 2^63 itself is out of range; every double below it converts.
    if (!x || *x >= 9223372036854775808.0 || *x < -9223372036854775808.0)
        return 0;
    // Cuts toward zero: "12.9" gives 12 and "-12.9" gives -12.
    return qint64(std::trunc(*x));
}

double TMDatabaseImporter::hundredthsValue(const QString& text)
{
    const auto x = readNumber(text);
    // A time of a million seconds or more is no swim; splits stop below it.
    if (!x || *x <= 0 || *x >= 1e8)
        return 0;
    // "5234" gives 52.34; a fraction of a hundredth is rounded, so "5234.6" gives 52.35.
    return roundHalfAway(*x / 100 * 100) / 100;
}

double TMDatabaseImporter::tenthsValue(const QString& text)
{
    const auto x = readNumber(text);
    if (!x)
        return 0;
    // "523" gives 52.3. Unlike hundredthsValue, this sets no limits, so negative numbers come
    // through as negative seconds.
    return roundHalfAway(*x / 10 * 100) / 100;
}

std::optional<QDateTime> TMDatabaseImporter::dateValue(const QString& text)
{
    const QString trimmed = trimmedSpacesAndTabs(text);
    if (trimmed.isEmpty() || trimmed == u"<null>")
        return std::nullopt;
    const QStringList pieces = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!pieces.isEmpty()) {
        // The part before the first space is tried alone, so a time of day behind a date that
        // reads this way is ignored. The formats below see the whole text and serve only when this
        // fails.
        if (auto date = parseLenientDate(pieces.first()))
            return date;
    }
    struct Format {
        QString pattern;
        bool twoDigitYear;
    };
    static const Format formats[] = {
        {QStringLiteral("MM/dd/yy HH:mm:ss"), true},  {QStringLiteral("MM/dd/yyyy HH:mm:ss"), false},
        {QStringLiteral("yyyy-MM-dd HH:mm:ss"), false}, {QStringLiteral("M/d/yy"), true},
        {QStringLiteral("M/d/yyyy"), false},
    };
    const QLocale c = QLocale::c();
    // The first pattern that gives a valid date wins; one that turns invalid after its century is
    // changed falls through to the next.
    for (const Format& f : formats) {
        QDateTime parsed = c.toDateTime(trimmed, f.pattern);
        if (!parsed.isValid())
            continue;
        if (f.twoDigitYear)
            parsed = withWindowedYear(parsed);
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

int TMDatabaseImporter::windowedYear(int twoDigits, int currentYear)
{
    const int last = currentYear + 20;
    // The doubled modulo keeps the distance from the last year within 0 to 99, even for a negative
    // difference. For 2024 the last year is 2044: 44 gives 2044, while 45 is 99 years back and
    // gives 1945.
    return last - ((last - twoDigits) % 100 + 100) % 100;
}

double TMDatabaseImporter::dayStamp(const QDateTime& date)
{
    const QDate day = sharedGregorianCalendar().day(date);
    if (!day.isValid())
        return 0;
    // startOfDay finds the day's first moment also where midnight is skipped.
    constexpr qint64 referenceMSecs = 978307200000LL; // 2001-01-01T00:00:00Z
    return double(day.startOfDay(Qt::LocalTime).toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

QString TMDatabaseImporter::meetKey(const QString& name, const QDateTime& date)
{
    const double stamp = dayStamp(date);
    char buf[64];
    std::to_chars_result r;
    // Whole stamps are written as an integer plus ".0", never with an exponent, so the same day
    // always yields the same key text. In a UTC zone, "Spring Open" on 2 January 2001 gives
    // "spring open|86400.0". The limit keeps the conversion to qint64 in range, and the buffer end
    // leaves two bytes for the suffix.
    if (stamp == std::trunc(stamp) && std::fabs(stamp) < 1e16) {
        r = std::to_chars(buf, buf + sizeof buf - 2, qint64(stamp));
        *r.ptr++ = '.';
        *r.ptr++ = '0';
    } else {
        r = std::to_chars(buf, buf + sizeof buf, stamp);
    }
    return name.toLower() + QLatin1Char('|') + QString::fromLatin1(buf, r.ptr - buf);
}

TMDatabaseImporter::DecodedEvent TMDatabaseImporter::decodeEvent(const QString& distanceText,
                                                                 const QString& strokeCode)
{
    const qint64 distance = intValue(distanceText);
    const qint64 code = intValue(strokeCode);
    const Stroke stroke = strokeFromNumber(code);
    // A distance from 9900 to 9999 makes the event diving whatever its stroke code says; a diving
    // stroke code does so at any distance.
    if ((distance < 9900 || distance > 9999) && stroke != Stroke::diving)
        return DecodedEvent{stroke, distance, std::nullopt, 0};
    // Here the distance only serves to find the board and is returned as 0. Distance "9901" with
    // code "7" gives diving with 11 dives.
    const int dives = (code == 6 || code == 8) ? 6 : (code == 7 ? 11 : 0);
    return DecodedEvent{Stroke::diving, 0, divingBoardFromEventDistance(distance), dives};
}

std::pair<qint64, qint64> TMDatabaseImporter::decodeLoHi(const QString& text)
{
    const QString t = trimmedSpacesAndTabs(text);
    if (t.isEmpty())
        return {0, 109};
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return {0, 109};
    }
    // Only the first two and last two digits matter; no number is formed
    // from more digits than that.
    auto number = [&](qsizetype from, qsizetype count) {
        qint64 n = 0;
        for (qsizetype i = from; i < from + count; ++i)
            n = n * 10 + (t[i].unicode() - '0');
        return n;
    };
    // One or two digits are an upper age alone: "8" gives 0 to 8, and "99" means no upper limit,
    // which is 109.
    if (t.size() <= 2) {
        const qint64 n = number(0, t.size());
        return {0, n < 99 ? n : 109};
    }
    // With three digits the low age has just one: "910" gives 9 to 10, "1112" gives 11 to 12, and
    // "1899" gives 18 to 109.
    const qint64 low = number(0, t.size() == 3 ? 1 : 2);
    const qint64 high = number(t.size() - 2, 2);
    return {low, high >= 99 ? 109 : high};
}

std::optional<CodeType> TMDatabaseImporter::codeTypeFromNumber(qint64 number)
{
    switch (number) {
    case 0: return CodeType::group;
    case 1: return CodeType::subgroup;
    case 2: return CodeType::schoolYear;
    case 3: return CodeType::meetType;
    case 4: return CodeType::teamDivision;
    case 5: return CodeType::wmGroup;
    case 6: return CodeType::wmSubgroup;
    default: return std::nullopt;
    }
}

ResultStatus TMDatabaseImporter::statusFromNT(const QString& text, double time)
{
    switch (intValue(text)) {
    case 1: return ResultStatus::scratch;
    case 2: return ResultStatus::ns;
    case 3: return ResultStatus::dnf;
    case 4: return ResultStatus::scratch;
    case 5: return ResultStatus::dq;
    // Reached for any code outside 1 to 5, including empty or unreadable text, which intValue
    // makes 0; only then does the time decide.
    default: return time > 0 ? ResultStatus::ok : ResultStatus::ns;
    }
}

Round TMDatabaseImporter::roundFromText(const QString& text)
{
    const QString t = trimmedSpacesAndTabs(text).toUpper();
    if (t == u"P")
        return Round::prelim;
    if (t == u"S")
        return Round::semi;
    return Round::final;
}

QList<double> TMDatabaseImporter::reactionTimes(const QStringList& row, const QHash<QString, qsizetype>& index,
                                                int first, int last)
{
    QList<double> times;
    // Each column adds an entry, 0 when missing or unreadable, so the position stays tied to the
    // column number. The 64-bit counter can't overflow when last is the largest int.
    for (qint64 i = first; i <= last; ++i)
        times.append(readNumber(value(row, {QStringLiteral("REACTION%1").arg(i)}, index)).value_or(0));
    return times;
}

QStringList TMDatabaseImporter::trueColumns(const QStringList& row, const QHash<QString, qsizetype>& index,
                                            const QStringList& names)
{
    QStringList out;
    for (const QString& name : names) {
        if (flagValue(value(row, {name}, index)))
            out.append(name);
    }
    return out;
}

QStringList TMDatabaseImporter::meaningfulIDs(const QStringList& ids)
{
    QStringList out;
    for (const QString& id : ids) {
        if (!id.isEmpty() && id != u"0")
            out.append(id);
    }
    return out;
}

QList<qint64> TMDatabaseImporter::sessionNumbers(const QStringList& row, const QHash<QString, qsizetype>& index,
                                                 int first, int last)
{
    QList<qint64> out;
    for (qint64 n = first; n <= last; ++n) {
        const QString t = trimmedSpacesAndTabs(value(row, {QStringLiteral("SESSION%1").arg(n)}, index));
        // The column's number is collected, not its content: SESSION1 "5", SESSION2 "0" and
        // SESSION3 "7" give 1 and 3.
        if (!t.isEmpty() && t != u"0")
            out.append(n);
    }
    return out;
}

} // namespace qvl
