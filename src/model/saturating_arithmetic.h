#pragma once

// Integer arithmetic for yardages, minutes and counts that come from stored
// documents. A document may hold absurd values; sums and products that would
// leave the 64-bit range stop at its ends instead of overflowing, and a
// floating-point result reaches an integer only through saturatingFromDouble,
// so a value that is not finite or does not fit is never converted directly.

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace qvl {

inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

inline qint64 saturatingSubtract(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

inline qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        return (a < 0) == (b < 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

// The integer part of `value` (toward zero); NaN gives 0, and values beyond
// the 64-bit range (infinities included) give the nearest end of the range.
inline qint64 saturatingFromDouble(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it fits.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

} // namespace qvl
