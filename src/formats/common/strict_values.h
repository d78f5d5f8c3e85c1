#pragma once

// Strict readings of the numbers and dates that other programs write into
// attribute values and fields. Each takes the whole text or nothing: no
// blanks around it, no trailing characters, nothing a C library conversion
// would also accept ("nan", "inf", hexadecimal, overflowing exponents). A
// value that does not read is none, and the caller applies its own fallback.

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace qvl {

// An optional "+" or "-" and one or more ASCII digits, the whole text, whose
// value fits an `int`.
std::optional<int> strictInt(QStringView text);

// A plain decimal: an optional sign, digits with at most one decimal point
// (at least one digit on either side of it), then an optional exponent ("e"
// or "E", an optional sign, digits); the value must be finite. Read without
// regard to the process locale.
std::optional<double> strictDecimal(QStringView text);

// An internet date-time: "YYYY-MM-DDThh:mm:ss", an optional fraction of a
// second (a point and one or more digits), then "Z" or an offset "+hh:mm" /
// "-hh:mm". Years 1 to 9999; a date alone, a missing zone or an impossible
// day or time is none. The result is in UTC; fractions below a millisecond
// are dropped.
std::optional<QDateTime> strictIsoDateTime(QStringView text);

} // namespace qvl
