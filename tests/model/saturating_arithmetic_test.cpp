/*
 * Pins down 64-bit sums, products and conversions from double that stop at the nearest end of the
 * qint64 range instead of wrapping.
 */
#include "model/saturating_arithmetic.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace saturating_arithmetic_test {
namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

TEST(SaturatingArithmetic, StopsAtTheEndsOfTheRange)
{
    EXPECT_EQ(saturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(saturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(saturatingAdd(kMax, -1), kMax - 1);
    EXPECT_EQ(saturatingMultiply(kMax / 2, 3), kMax);
    EXPECT_EQ(saturatingMultiply(kMax / 2, -3), kMin);
    // Negating kMin gives 2^63, one more than kMax, so the product of two negative numbers stops
    // at the top end.
    EXPECT_EQ(saturatingMultiply(kMin, -1), kMax);
    EXPECT_EQ(saturatingMultiply(-4, 25), -100);

    struct Case {
        double value;
        qint64 expected;
    };
    // NaN becomes 0, and fractions are cut toward zero, so -66.9 gives -66, not -67.
    // 9223372036854774784 is 2^63 - 1024, the largest double below 2^63.
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {9223372036854775808.0, kMax},  // 2^63 does not fit
        {-9223372036854775808.0, kMin}, // -2^63 does
        {9223372036854774784.0, 9223372036854774784},
        {66.9, 66},
        {-66.9, -66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(saturatingFromDouble(c.value), c.expected);
    }
}

} // namespace
} // namespace saturating_arithmetic_test
} // namespace qvl
