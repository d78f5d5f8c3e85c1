// The strict readings take the whole text or nothing.

#include "formats/common/strict_values.h"

#include <QString>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace qvl {
namespace {

// The limits of int are tried from both sides: 2147483647 is taken and 2147483648 is not.
// 99999999999 would still fit 64 bits, so a reading that parsed wide and then narrowed without a
// check would show here, while the longest number overflows 64 bits as well. Leading zeros are
// accepted, surrounding spaces are not.
TEST(StrictInt, TakesASignAndDigitsWithinIntOnly)
{
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"-15", -15},
        {"0007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
        {"\u0661", std::nullopt}, // an Arabic-Indic digit is no ASCII digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(strictInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(StrictDecimal, TakesPlainFiniteDecimalsOnly)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"0", 0.0},
        {"181.20", 181.2},
        {"-3.5", -3.5},
        {"+2", 2.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"2.5E-1", 0.25},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1e999", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = strictDecimal(QString::fromUtf8(c.text));
        // Ends the test when only one side holds a value, so both can be dereferenced below.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
        }
    }
}

// Rows with an offset must land on the same instant: 14:00 at +02:00 and 07:30 at -04:30 are both
// 12:00 UTC. Digits past the millisecond are dropped, so .1234567 gives 123 ms. Years run from 1
// to 9999, and hour 24, second 60 and 30 February are refused rather than rolled over.
TEST(StrictIsoDateTime, NeedsATimeToTheSecondAndAZone)
{
    const QDateTime noonUtc(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    const struct {
        const char* text;
        std::optional<QDateTime> value;
    } cases[] = {
        {"2024-03-01T12:00:00Z", noonUtc},
        {"2024-03-01T14:00:00+02:00", noonUtc},
        {"2024-03-01T07:30:00-04:30", noonUtc},
        {"2024-03-01T12:00:00.250Z", noonUtc.addMSecs(250)},
        {"2024-03-01T12:00:00.1234567Z", noonUtc.addMSecs(123)},
        {"0001-01-01T00:00:00Z", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)},
        {"9999-12-31T23:59:59Z", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC)},
        {"0000-01-01T00:00:00Z", std::nullopt},
        {"2024-03-01", std::nullopt},
        {"2024-03-01T12:00:00", std::nullopt},
        {"2024-03-01T12:00Z", std::nullopt},
        {"2024-03-01 12:00:00Z", std::nullopt},
        {"2024-02-30T12:00:00Z", std::nullopt},
        {"2024-03-01T24:00:00Z", std::nullopt},
        {"2024-03-01T12:00:60Z", std::nullopt},
        {"2024-03-01T12:00:00.Z", std::nullopt},
        {"2024-03-01T12:00:00+2:00", std::nullopt},
        {"2024-03-01T12:00:00+24:00", std::nullopt},
        {"2024-03-01T12:00:00+0200", std::nullopt},
        {"2024-03-01T12:00:00Zjunk", std::nullopt},
        {"+2024-03-01T12:00:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> got = strictIsoDateTime(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(*got, *c.value) << c.text;
            // QDateTime equality compares instants, so a result still carrying +02:00 would pass
            // the line above; this one requires the conversion to UTC.
            EXPECT_EQ(got->timeSpec(), Qt::UTC) << c.text;
        }
    }
}

} // namespace
} // namespace qvl
