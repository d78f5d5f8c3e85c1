/*
 * Checks that point values print without decimals when whole and with one decimal otherwise.
 */
#include "reports/output/format_points_value.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(FormatPointsValue, WholeNumbersWithoutDecimalsOthersWithOne)
{
    struct Case {
        double value;
        const char* text;
    };
    // 12.25 lies exactly halfway and goes to the even digit, 12.2. 0.04 is not whole, so it keeps
    // its decimal as 0.0.
    const Case cases[] = {
        {0, "0"},         {8, "8"},        {7.5, "7.5"},    {21.5, "21.5"}, {12.25, "12.2"},
        {0.04, "0.0"},    {-3, "-3"},      {-1.5, "-1.5"},  {1e15, "1000000000000000"},
        {33.333333, "33.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatPointsValue(c.value), QString::fromLatin1(c.text));
    }
}

} // namespace
} // namespace qvl
