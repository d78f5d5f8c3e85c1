/*
 * Turns split times and stroke rates into editable text and back, in dot or comma decimal style.
 * Typed splits are first cut into tokens and then read one by one, with a dash holding the place
 * of an unknown split as 0. The writer uses the same dash and leading colon that the reader
 * accepts, so its text can be typed over and read again. The remaining functions sum laps into
 * cumulative splits and produce the hint, the comma check and the mismatch notice for an entry.
 */
#include "views/results/splits_text.h"

#include "model/localization.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace qvl {

namespace {

// Unlike QChar::isDigit, this refuses digits of other scripts. Empty text passes, so the caller
// checks the length itself.
bool isAsciiDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isDash(const QString& text)
{
    return text == QStringLiteral("-") || text == QStringLiteral("\u2014");
}

QString commaTime(QString text, bool comma)
{
    if (comma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace

QString splitsEntryText(const std::vector<double>& splits, bool comma)
{
    QStringList items;
    for (double v : splits) {
        // An invalid split still takes a place, so those after it keep their positions.
        if (!isValidSwimTime(v)) {
            items.append(QStringLiteral("-"));
            continue;
        }
        // Decided on the written hundredths, so 59.996 reads "1:00.00" and
        // never ":1:00.00".
        const QString time = formatSwimTime(v, false);
        // Times under a minute get a leading colon, such as ":28.41", or ":28,41" with comma
        // decimals.
        items.append(commaTime(roundedToHundredths(v) < 60 ? QLatin1Char(':') + time : time, comma));
    }
    // With comma decimals the comma can't also part the items, hence the semicolon.
    return items.join(comma ? QStringLiteral("; ") : QStringLiteral(", "));
}

QString splitsPlaceholder(qint64 distance, bool cumulative, bool comma)
{
    const bool isShort = distance < 51;
    const qint64 interval = isShort ? 25 : 50;
    // Between one and eight samples: 100 gives 2, 1650 would give 33 and is cut to 8, and 0 still
    // gives 1.
    const qint64 count = std::clamp<qint64>(distance / interval, 1, 8);
    std::vector<double> values;
    double sum = 0;
    for (qint64 i = 0; i < count; ++i) {
        double lap = 0;
        if (i == 0)
            lap = isShort ? 12.5 : 30.0;
        else if (isShort)
            lap = 14.0;
        else
            lap = (i % 2 == 1) ? 34.1 : 32.3;
        // A distance of 200 gives laps of 30.0, 34.1, 32.3 and 34.1, or 30.0, 64.1, 96.4 and 130.5
        // when cumulative. Rounding each sum keeps binary fractions from building up.
        if (cumulative) {
            sum = roundedToHundredths(sum + lap);
            values.push_back(sum);
        } else {
            values.push_back(lap);
        }
    }
    return splitsEntryText(values, comma);
}

QStringList splitsEntryTokens(const QString& text, bool comma)
{
    if (!comma) {
        static const QRegularExpression separators(QStringLiteral("[ ,]"));
        return text.split(separators, Qt::SkipEmptyParts);
    }
    static const QRegularExpression separators(QStringLiteral("[ ;\t\n]"));
    QStringList tokens;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        QString accumulator;
        // A comma may be a decimal sign or a separator. One or two digits after a number without
        // decimals are joined to it as its fraction; anything else starts a new token. So
        // "28,41,58,90" becomes "28,41" and "58,90", while "28.41,58.90" is parted at the comma.
        for (const QString& part : piece.split(QLatin1Char(','))) {
            if (accumulator.isEmpty()) {
                accumulator = part;
            } else if (!accumulator.contains(QLatin1Char(',')) && !accumulator.contains(QLatin1Char('.'))
                       && !isDash(accumulator) && (part.size() == 1 || part.size() == 2) && isAsciiDigits(part)) {
                accumulator += QLatin1Char(',') + part;
            } else {
                tokens.append(accumulator);
                accumulator = part;
            }
        }
        // The last part is still held here; it is empty after a trailing comma and then adds no
        // token.
        if (!accumulator.isEmpty())
            tokens.append(accumulator);
    }
    return tokens;
}

std::vector<double> parseSplitsEntry(const QString& text, bool comma, QStringList* unreadable)
{
    std::vector<double> values;
    for (QString token : splitsEntryTokens(text, comma)) {
        // Colons at either end are dropped before reading, so ":28.41" is read as "28.41".
        while (token.startsWith(QLatin1Char(':')))
            token.remove(0, 1);
        while (token.endsWith(QLatin1Char(':')))
            token.chop(1);
        if (isDash(token)) {
            values.push_back(0);
            continue;
        }
        const std::optional<double> seconds = parseTypedSwimTime(token);
        // The caller's list is optional and receives the token without its outer colons.
        if (!seconds && unreadable)
            unreadable->append(token);
        // A time that reads as zero is skipped without being listed as unreadable; only a dash
        // stores a 0.
        if (!seconds || !(*seconds > 0))
            continue;
        values.push_back(*seconds);
    }
    return trimmedSplits(values);
}

std::vector<double> cumulativeFromLaps(const std::vector<double>& laps)
{
    std::vector<double> splits;
    splits.reserve(laps.size());
    double sum = 0;
    bool known = true;
    for (double lap : laps) {
        // One invalid lap makes every later sum unknown: 30.0, invalid, 34.1 gives 30.0, 0, 0
        // before trimming.
        known = known && isValidSwimTime(lap);
        if (known) {
            sum = roundedToHundredths(sum + lap);
            splits.push_back(sum);
        } else {
            splits.push_back(0);
        }
    }
    return trimmedSplits(splits);
}

QString strokeRatesText(const std::vector<double>& rates)
{
    QStringList items;
    for (double rate : rates)
        items.append(generalNumberText(rate, 6));
    return items.join(QLatin1Char(' '));
}

std::vector<double> parseStrokeRates(const QString& text)
{
    std::vector<double> rates;
    for (const QString& piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QByteArray bytes = piece.toUtf8();
        // std::from_chars doesn't accept a leading plus, so it is removed first.
        if (bytes.startsWith('+'))
            bytes.remove(0, 1);
        double value = 0;
        const char* end = bytes.constData() + bytes.size();
        // Reads with a dot whatever the locale. The end pointer must reach the end of the piece,
        // so "42x" is skipped rather than read as 42.
        const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value, std::chars_format::general);
        // Only finite decimals: a rate must be storable in the document.
        if (bytes.isEmpty() || ec != std::errc() || ptr != end || !std::isfinite(value))
            continue;
        rates.push_back(value);
    }
    return rates;
}

bool hasCommaSeparatorSuspect(const QString& text)
{
    // Looks for three short numbers joined by bare commas, such as "28,41,58". The lookbehind
    // stops a match from starting inside a longer number or after a colon, dot or comma, so
    // "28.41,58.90" and "1:28,41,58" don't match.
    static const QRegularExpression suspect(QStringLiteral("(?<![\\d:.,])\\d{1,2},\\d{1,2},\\d"));
    return suspect.match(text).hasMatch();
}

std::optional<QString> splitsMismatchNotice(const std::vector<double>& splits, double time, bool comma)
{
    // Half a hundredth of tolerance absorbs floating-point noise, while 58.90 against 58.91 is
    // reported. The negated comparisons also make a NaN give no notice.
    if (splits.empty() || !(time > 0) || !(std::abs(splits.back() - time) > 0.005))
        return std::nullopt;
    return localized(QStringLiteral("Last cumulative split ")) + commaTime(formatSwimTime(splits.back(), false), comma)
        + localized(QStringLiteral(" \u2260 final time ")) + commaTime(formatSwimTime(time, false), comma);
}

} // namespace qvl
