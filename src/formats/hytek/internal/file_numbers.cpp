/*
 * Turns field text into numbers in two ways: one refuses text holding anything beyond a plain
 * decimal, the other skips what is not a digit and joins the rest. Both answer nullopt rather than
 * 0, so a blank field stays distinct from a zero.
 */
#include "formats/hytek/internal/file_numbers.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace qvl::hytek {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<double> fileDecimal(QStringView text)
{
    qsizetype i = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        i = 1;
    int digits = 0;
    int dots = 0;
    for (qsizetype k = i; k < text.size(); ++k) {
        if (isDigit(text[k]))
            ++digits;
        else if (text[k] == u'.')
            ++dots;
        else
            return std::nullopt;
    }
    // Turns away "", "+" and "."; past this point text[0] exists.
    if (digits == 0 || dots > 1)
        return std::nullopt;
    // from_chars takes no "+"; the text is ASCII by now.
    const QByteArray ascii = text.mid(text[0] == u'+' ? 1 : 0).toLatin1();
    double value = 0;
    const auto result = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    // A long enough run of digits passes the checks above and still leaves the range of a double.
    if (result.ec != std::errc() || result.ptr != ascii.constData() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> digitsInteger(QStringView text)
{
    qint64 value = 0;
    bool any = false;
    // "1:02.5" runs through 1, 10, 102 and gives 1025.
    for (const QChar c : text) {
        if (!isDigit(c))
            continue;
        any = true;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c.unicode() - u'0', &value))
            return std::nullopt;
    }
    if (!any)
        return std::nullopt;
    return value;
}

} // namespace qvl::hytek
