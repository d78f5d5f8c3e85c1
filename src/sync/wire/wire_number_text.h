#pragma once

// Number texts of payloads, read and written without the process locale (Qt
// sets it from the environment, so the C library would read and write "7,5"
// under a German locale).

#include <QByteArray>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

namespace qvl::wire_number {

// A decimal floating-point text: an optional "-", digits with an optional
// "." fraction and an optional exponent, nothing else. Rounded correctly;
// beyond the range of a double it gives an infinity, below the smallest
// denormal a signed zero. None when the text is not of that form.
std::optional<double> readDecimal(std::string_view text);

// What the C library's strtod accepts in the C locale, as a whole text: an
// optional sign, then a decimal number, a hexadecimal one ("0x1.8p3"), "inf",
// "infinity" or "nan" (with an optional parenthesised tag) in any letter
// case. No white space is skipped. None when anything is left over.
std::optional<double> readCDouble(QStringView text);

// Appends the payload form of a number: 0 when not finite; a whole number
// below 9e15 in magnitude as an integer; otherwise the shortest text that
// reads back as the same double.
void appendNumber(std::string& out, double value);

} // namespace qvl::wire_number
