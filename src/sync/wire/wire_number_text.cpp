#include "sync/wire/wire_number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace qvl::wire_number {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != word[i])
            return false;
    }
    return true;
}

// An exponent's digits, saturated far beyond any double's range so that a
// thousand-digit exponent cannot overflow.
std::int64_t saturatedExponent(std::string_view digits, bool negative)
{
    std::int64_t value = 0;
    for (char c : digits) {
        if (value < 1'000'000'000)
            value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// The mantissa and exponent of a scanned number, to tell overflow from
// underflow when the conversion reports the value out of range.
struct Scanned {
    std::string_view integerDigits;
    std::string_view fractionDigits;
    std::int64_t exponent = 0;
};

// The position of the leading significant digit, in digits (decimal) or
// hexadecimal digits counted from the units place; none for a zero mantissa.
std::optional<std::int64_t> leadingDigitPlace(const Scanned& s)
{
    for (size_t i = 0; i < s.integerDigits.size(); ++i) {
        if (s.integerDigits[i] != '0')
            return std::int64_t(s.integerDigits.size() - 1 - i);
    }
    for (size_t i = 0; i < s.fractionDigits.size(); ++i) {
        if (s.fractionDigits[i] != '0')
            return -std::int64_t(i + 1);
    }
    return std::nullopt;
}

double outOfRangeValue(bool overflow, bool negative)
{
    const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// Converts an unsigned body already checked by the scanners below.
std::optional<double> convert(std::string_view body, std::chars_format format, const Scanned& scanned,
                              int bitsPerDigit, bool negative)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, format);
    if (end != body.data() + body.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        const auto place = leadingDigitPlace(scanned);
        if (!place)
            return negative ? -0.0 : 0.0;
        // Beyond the range on the large side only when the leading digit sits
        // above the units place once the exponent is applied.
        const std::int64_t scale = bitsPerDigit == 1 ? *place + scanned.exponent : *place * bitsPerDigit + scanned.exponent;
        return outOfRangeValue(scale > 0, negative);
    }
    if (ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

// digits [ "." digits ] with at least one digit; then [ marker [sign] digits ].
// Returns the length scanned, 0 when there is no number.
size_t scanMantissaAndExponent(std::string_view text, bool hex, char exponentMarker, bool exponentRequiresDigits,
                               Scanned& out)
{
    auto digit = hex ? isHexDigit : isDigit;
    size_t i = 0;
    const size_t intStart = i;
    while (i < text.size() && digit(text[i]))
        ++i;
    out.integerDigits = text.substr(intStart, i - intStart);
    if (i < text.size() && text[i] == '.') {
        const size_t fracStart = ++i;
        while (i < text.size() && digit(text[i]))
            ++i;
        out.fractionDigits = text.substr(fracStart, i - fracStart);
    }
    if (out.integerDigits.empty() && out.fractionDigits.empty())
        return 0;
    if (i < text.size() && lower(text[i]) == exponentMarker) {
        size_t j = i + 1;
        bool negative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negative = text[j] == '-';
            ++j;
        }
        const size_t expStart = j;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        if (j > expStart) {
            out.exponent = saturatedExponent(text.substr(expStart, j - expStart), negative);
            i = j;
        } else if (exponentRequiresDigits) {
            return 0;
        }
    }
    return i;
}

} // namespace

std::optional<double> readDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    Scanned scanned;
    const size_t length = scanMantissaAndExponent(text, false, 'e', true, scanned);
    if (length == 0 || length != text.size())
        return std::nullopt;
    return convert(text, std::chars_format::general, scanned, 1, negative);
}

std::optional<double> readCDouble(QStringView text)
{
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    for (QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7F)
            return std::nullopt;
        ascii.push_back(char(c.unicode()));
    }
    std::string_view body(ascii);
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity"))
        return outOfRangeValue(true, negative);
    if (body.size() >= 3 && equalsIgnoringCase(body.substr(0, 3), "nan")) {
        std::string_view tag = body.substr(3);
        bool valid = tag.empty();
        if (!valid && tag.front() == '(' && tag.back() == ')' && tag.size() >= 2) {
            valid = true;
            for (char c : tag.substr(1, tag.size() - 2)) {
                if (!(isDigit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_'))
                    valid = false;
            }
        }
        if (!valid)
            return std::nullopt;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return negative ? -nan : nan;
    }
    if (body.size() > 2 && body[0] == '0' && lower(body[1]) == 'x') {
        const std::string_view hex = body.substr(2);
        Scanned scanned;
        // strtod takes the binary exponent as optional, and stops before a
        // "p" without digits (which then is text left over).
        const size_t length = scanMantissaAndExponent(hex, true, 'p', false, scanned);
        if (length == 0 || length != hex.size())
            return std::nullopt;
        return convert(hex, std::chars_format::hex, scanned, 4, negative);
    }
    Scanned scanned;
    const size_t length = scanMantissaAndExponent(body, false, 'e', false, scanned);
    if (length == 0 || length != body.size())
        return std::nullopt;
    return convert(body, std::chars_format::general, scanned, 1, negative);
}

void appendNumber(std::string& out, double value)
{
    char buffer[32];
    if (!std::isfinite(value)) {
        out.push_back('0');
        return;
    }
    if (std::round(value) == value && std::fabs(value) < 9e15) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
        out.append(buffer, result.ptr - buffer);
        return;
    }
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

} // namespace qvl::wire_number
