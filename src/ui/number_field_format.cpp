/*
 * Converts numbers to locale text and back without keeping any state; both parsers trim the text
 * first and turn a failed read into nullopt.
 */
#include "ui/number_field_format.h"

#include <cmath>

namespace qvl {

QString formatIntegerField(qint64 value, const QLocale& locale)
{
    return locale.toString(value);
}

std::optional<qint64> parseIntegerField(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const qint64 value = locale.toLongLong(text.trimmed(), &ok);
    if (ok)
        return value;
    return std::nullopt;
}

QString formatDecimalField(double value, std::optional<int> fractionDigits, const QLocale& locale)
{
    // A negative count is raised to 0, so -1 formats as 0 does.
    if (fractionDigits)
        return locale.toString(value, 'f', std::max(0, *fractionDigits));
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> parseDecimalField(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Infinity or NaN counts as no number, even when the conversion reports success.
    if (ok && std::isfinite(value))
        return value;
    return std::nullopt;
}

} // namespace qvl
