/*
 * Turns loosely typed JSON values into optional integers, doubles, bools and dates, giving none
 * for a value that does not fit. The three field readers look a key up in an object and branch on
 * the JSON type found there, while dates are decoded from the value itself. Whole documents go
 * through a size check before they are parsed; too many values raises an error, whereas malformed
 * JSON only gives none.
 */
#include "formats/sibling/hrn_store_file.h"

#include "formats/common/strict_values.h"
#include "model/dates.h"
#include "model/json_budget.h"
#include "model/text_fields.h"
#include "platform/error.h"

#include <QCborValue>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace qvl {

namespace hrn_store_file {
namespace {

constexpr qint64 referenceMSecs = 978307200000LL; // 2001-01-01T00:00:00Z

std::optional<qint64> integerText(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Refuses empty text and a lone sign, which would otherwise read as 0.
    if (i == text.size())
        return std::nullopt;
    // Accumulated negatively so that the smallest 64-bit value reads too.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = int(c - u'0');
        // Tests before multiplying, so the accumulation cannot overflow: at -922337203685477580 a
        // further digit 8 lands exactly on the smallest value, and a 9 is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The smallest value has no positive counterpart in 64 bits, so negating it would
        // overflow; "9223372036854775808" is none, but with a minus sign it reads.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        return -value;
    }
    return value;
}

std::optional<QDateTime> fromMSecs(double msecs)
{
    // Bounds the number first, because rounding an infinite or huge double to 64 bits is not
    // defined; the exact year limits are tested on the finished date.
    if (!std::isfinite(msecs) || std::fabs(msecs) > 4e14)
        return std::nullopt;
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(msecs)), QTimeZone::utc());
    if (!moment.isValid() || moment.date().year() < 1 || moment.date().year() > 9999)
        return std::nullopt;
    return moment;
}

} // namespace
} // namespace hrn_store_file

std::optional<qint64> lenientInt(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isDouble()) {
        const QCborValue c = QCborValue::fromJsonValue(v);
        if (c.isInteger())
            return c.toInteger();
        const double d = v.toDouble();
        // Truncates toward zero, so 25.9 gives 25 and -25.9 gives -25; a whole number too big for
        // 64 bits, such as 1e20, also arrives here and is refused.
        if (std::isfinite(d) && std::fabs(d) < 1e9)
            return qint64(std::trunc(d));
        return std::nullopt;
    }
    if (v.isString()) {
        const QString text = trimmedSpacesAndTabs(v.toString());
        if (text.isEmpty())
            return std::nullopt;
        return hrn_store_file::integerText(text);
    }
    return std::nullopt;
}

std::optional<double> lenientDouble(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isDouble())
        return v.toDouble();
    if (v.isString())
        return strictDecimal(trimmedSpacesAndTabs(v.toString()));
    return std::nullopt;
}

std::optional<bool> lenientBool(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isBool())
        return v.toBool();
    if (v.isDouble()) {
        const QCborValue c = QCborValue::fromJsonValue(v);
        if (c.isInteger())
            return c.toInteger() != 0;
        return std::nullopt;
    }
    if (v.isString()) {
        // Not trimmed, unlike the number readers: " yes" is none.
        const QString text = v.toString().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

std::optional<QDateTime> HRNStoreFile::decodeDate(const QJsonValue& value)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (std::optional<QDateTime> iso = strictIsoDateTime(text))
            return iso;
        return parseLenientDate(text);
    }
    if (value.isDouble()) {
        const double n = value.toDouble();
        if (!std::isfinite(n))
            return std::nullopt;
        // Read as seconds, the threshold falls in 2317; read as milliseconds, in April 1970.
        // Smaller and negative numbers count from 2001: 700000000 becomes 1678307200000 ms, which
        // is 2023-03-08T20:26:40Z.
        if (n > 10000000000.0)
            return hrn_store_file::fromMSecs(n);
        return hrn_store_file::fromMSecs(n * 1000.0 + double(hrn_store_file::referenceMSecs));
    }
    return std::nullopt;
}

void HRNStoreFile::throwTooLarge()
{
    throw Error(QStringLiteral("The backup is too large to read."),
                QStringLiteral("One of its files holds more than any team's data needs; nothing was read from it."));
}

std::optional<QJsonDocument> HRNStoreFile::parse(const QByteArray& bytes)
{
    // Must come before fromJson, which is what spends the memory.
    if (!jsonFitsBudget(bytes, maxValues))
        throwTooLarge();
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

QString hrnDateText(const QDateTime& date)
{
    // Converting to UTC first makes the text end in "Z", which keeps the moment unambiguous; an
    // invalid date gives an empty text.
    return date.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace qvl
