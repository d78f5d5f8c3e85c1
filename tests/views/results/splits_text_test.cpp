/*
 * Checks the text rules for splits with tables of cases, in both directions. Stored running sums
 * in seconds are written as a cumulative row and a lap row, with a decimal point or a comma; typed
 * rows are cut into tokens, read as numbers and, if they are laps, summed up again. An unknown
 * split is 0 as a number and a hyphen as text. The last tests cover stroke rates and the notices
 * shown for doubtful input.
 */
#include "model/swim_time.h"
#include "views/results/splits_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvl {
namespace {

// Compares with a small tolerance because sums of doubles are rarely exact. The size is asserted
// first, so the loop cannot read past a shorter result; a failure leaves this helper only, and the
// caller's remaining cases still run.
void expectSplits(const std::vector<double>& actual, const std::vector<double>& expected, const QString& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what.toStdString();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << what.toStdString() << " at " << i;
}

// Stored splits to both rows, in both decimal modes, and each row read back.
TEST(SplitsText, StoredSplitsWriteBothRowsInBothModes)
{
    // One stored list and its four texts. In comma mode a semicolon separates the entries, since
    // the comma is taken by the decimals.
    struct Case {
        std::vector<double> stored;
        const char* cumulative;
        const char* laps;
        const char* cumulativeComma;
        const char* lapsComma;
    };
    // Laps come from the unrounded sums: 61.204 - 29.456 = 31.748 gives :31.75, where the rounded
    // 61.20 - 29.46 would give :31.74. A lap next to an unknown split is unknown, and so is one
    // where the sums fall, as from 64.1 to 30.0. Rounding may carry into the minutes: 59.996
    // becomes 1:00.00.
    const std::vector<Case> cases{
        {{30.0, 64.1}, ":30.00, 1:04.10", ":30.00, :34.10", ":30,00; 1:04,10", ":30,00; :34,10"},
        {{29.456, 61.204, 93.5}, ":29.46, 1:01.20, 1:33.50", ":29.46, :31.75, :32.30", ":29,46; 1:01,20; 1:33,50",
         ":29,46; :31,75; :32,30"},
        {{30.0, 0, 95.2}, ":30.00, -, 1:35.20", ":30.00, -, -", ":30,00; -; 1:35,20", ":30,00; -; -"},
        {{64.1, 30.0}, "1:04.10, :30.00", "1:04.10, -", "1:04,10; :30,00", "1:04,10; -"},
        {{3725.5}, "1:02:05.50", "1:02:05.50", "1:02:05,50", "1:02:05,50"},
        {{60.0, 119.99}, "1:00.00, 1:59.99", "1:00.00, :59.99", "1:00,00; 1:59,99", "1:00,00; :59,99"},
        {{59.996}, "1:00.00", "1:00.00", "1:00,00", "1:00,00"},
        {{}, "", "", "", ""},
    };
    for (const Case& c : cases) {
        // Turns running sums into laps, {30.0, 64.1} into 30.0 and 34.1; the same writer then
        // serves both rows.
        const std::vector<double> laps = roundedSplits(c.stored);
        EXPECT_EQ(splitsEntryText(c.stored, false), QString::fromUtf8(c.cumulative));
        EXPECT_EQ(splitsEntryText(laps, false), QString::fromUtf8(c.laps));
        EXPECT_EQ(splitsEntryText(c.stored, true), QString::fromUtf8(c.cumulativeComma));
        EXPECT_EQ(splitsEntryText(laps, true), QString::fromUtf8(c.lapsComma));
    }
}

TEST(SplitsText, PlaceholdersFollowTheDistance)
{
    struct Case {
        qint64 distance;
        const char* laps;
        const char* cumulative;
    };
    // From 75 up there is one lap for each full 50, so 75 has one and 200 has four, and 1650 stops
    // at eight. A distance of 50 shows two shorter laps, and 0 still shows one. The cumulative
    // texts are the running sums: 30.00 + 34.10 + 32.30 = 1:36.40.
    const std::vector<Case> cases{
        {0, ":12.50", ":12.50"},
        {25, ":12.50", ":12.50"},
        {50, ":12.50, :14.00", ":12.50, :26.50"},
        {75, ":30.00", ":30.00"},
        {100, ":30.00, :34.10", ":30.00, 1:04.10"},
        {200, ":30.00, :34.10, :32.30, :34.10", ":30.00, 1:04.10, 1:36.40, 2:10.50"},
        {1650, ":30.00, :34.10, :32.30, :34.10, :32.30, :34.10, :32.30, :34.10",
         ":30.00, 1:04.10, 1:36.40, 2:10.50, 2:42.80, 3:16.90, 3:49.20, 4:23.30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitsPlaceholder(c.distance, false, false), QString::fromUtf8(c.laps)) << c.distance;
        EXPECT_EQ(splitsPlaceholder(c.distance, true, false), QString::fromUtf8(c.cumulative)) << c.distance;
    }
    EXPECT_EQ(splitsPlaceholder(100, true, true), QStringLiteral(":30,00; 1:04,10"));
}

TEST(SplitsText, CommaModeKeepsDecimalCommasInsideTokens)
{
    struct Case {
        const char* text;
        QStringList tokens;
    };
    // A comma between digits is taken as a decimal mark once per token, from the left: "29,31,30"
    // gives 29,31 and then 30. A doubled comma, or one after a hyphen, separates. A point is still
    // accepted as decimal mark.
    const std::vector<Case> cases{
        {"29,45 31,02", {"29,45", "31,02"}},
        {"29,45;1:02,30", {"29,45", "1:02,30"}},
        {"29,45,31,02", {"29,45", "31,02"}},
        {"29,31,30", {"29,31", "30"}},
        {"29,,45", {"29", "45"}},
        {"-,45", {"-", "45"}},
        {"30.00\t1:04,10\n", {"30.00", "1:04,10"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitsEntryTokens(QString::fromUtf8(c.text), true), c.tokens) << c.text;
    // With a decimal point only spaces and commas separate.
    EXPECT_EQ(splitsEntryTokens(QStringLiteral("29,45 30.00;1:04.10"), false),
              (QStringList{"29", "45", "30.00;1:04.10"}));
}

TEST(SplitsText, TypedRowsReadAsSplits)
{
    struct Case {
        const char* text;
        bool comma;
        std::vector<double> splits;
    };
    // Digits without a mark count as hundredths: 3000 is 30.00, but 30 is 0.3. A hyphen or long
    // dash holds its place as 0 unless it comes last, whereas NT and plain words vanish without a
    // place. With a point as decimal mark "29,45" is two entries, 0.29 and 0.45. Hours work too:
    // 1:02:05.5 is 3600 + 120 + 5.5 = 3725.5.
    const std::vector<Case> cases{
        {"30.00, 1:04.10", false, {30.0, 64.1}},
        {":30.00, 1:04.10", false, {30.0, 64.1}},
        {"3000 6410", false, {30.0, 64.1}},
        {"30 34.1", false, {0.3, 34.1}},
        {"29,45", false, {0.29, 0.45}},
        {"30.00 - 1:36.40", false, {30.0, 0, 96.4}},
        {"30.00 \u2014 1:36.40", false, {30.0, 0, 96.4}},
        {"30.00 NT 1:04.10", false, {30.0, 64.1}},
        {"30.00 abc 1:04.10", false, {30.0, 64.1}},
        {"30.00 -", false, {30.0}},
        {"30.00;1:04.10", false, {}},
        // Typed, a letter or mark beside a time is a typo, not a file's flag.
        {"28.5Q 1:01.02* X1:30.12", false, {}},
        {"1:02:05.5", false, {3725.5}},
        {"29,45 31,02", true, {29.45, 31.02}},
        {"29,45;31,02", true, {29.45, 31.02}},
        {"29,45,31,02", true, {29.45, 31.02}},
        {"29,31,30", true, {29.31, 0.3}},
        {"30.00 1:04.10", true, {30.0, 64.1}},
    };
    for (const Case& c : cases)
        expectSplits(parseSplitsEntry(QString::fromUtf8(c.text), c.comma), c.splits, QString::fromUtf8(c.text));
}

// The tokens not read are named, so that the row can be refused rather
// than its later splits moved up a distance.
TEST(SplitsText, TyposInARowAreNamed)
{
    // NT and a hyphen are proper entries and are not reported, although NT yields no split.
    const struct {
        const char* text;
        QStringList unreadable;
    } cases[] = {
        {"30.1 1:02.4x 1:35.20", {"1:02.4x"}},
        {"29.9q, 1:01.1x", {"29.9q", "1:01.1x"}},
        {"30.00 abc", {"abc"}},
        {"30.00 NT - 1:04.10", {}},
        {"30.00 1:04.10", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new list for each case, so that no token from an earlier row can show up here.
        QStringList unreadable;
        (void)parseSplitsEntry(QString::fromUtf8(c.text), false, &unreadable);
        EXPECT_EQ(unreadable, c.unreadable);
    }
}

TEST(SplitsText, LapsBecomeRoundedRunningSumsUpToTheFirstUnknown)
{
    expectSplits(cumulativeFromLaps(parseSplitsEntry(QStringLiteral(":30.00, :34.10"), false)), {30.0, 64.1}, "laps");
    // The rounding has to come before the last sum: 30.004 + 34.104 = 64.108 would end as 64.11,
    // while 30.00 + 34.104 ends as 64.10.
    expectSplits(cumulativeFromLaps(parseSplitsEntry(QStringLiteral("30.004, 34.104"), false)), {30.0, 64.1},
                 "rounded at each step");
    // After an unknown lap no later sum can be known, so the result stops at 30.0 and the 32.30 is
    // left out.
    expectSplits(cumulativeFromLaps(parseSplitsEntry(QStringLiteral("30.00 - 32.30"), false)), {30.0},
                 "nothing after an unknown lap");
}

TEST(SplitsText, StrokeRatesKeepOnlyFiniteDecimalsWithAPoint)
{
    EXPECT_EQ(strokeRatesText({42.5, 40, 38.25}), QStringLiteral("42.5 40 38.25"));
    // Two spaces in a row make no empty entry.
    EXPECT_EQ(parseStrokeRates(QStringLiteral("42.5 40  38.25")), (std::vector<double>{42.5, 40, 38.25}));
    // A decimal comma, words for non-finite values and a number too large for a double are skipped
    // one by one; the rest of the row is still read.
    EXPECT_EQ(parseStrokeRates(QStringLiteral("42,5 nan inf -inf 1e400 abc 41")), (std::vector<double>{41}));
    // The tab does not separate, so this is a single token that cannot be read as a number.
    EXPECT_EQ(parseStrokeRates(QStringLiteral("4e1\t5")), std::vector<double>{}) << "only spaces separate";
}

TEST(SplitsText, NoticesWarnAboutSeparatorsAndAMismatchedFinish)
{
    EXPECT_TRUE(hasCommaSeparatorSuspect(QStringLiteral("29,31,30")));
    EXPECT_TRUE(hasCommaSeparatorSuspect(QStringLiteral("29,45,31,02")));
    EXPECT_FALSE(hasCommaSeparatorSuspect(QStringLiteral("29,45; 31,02")));
    // This text has two commas as well and is not suspected, so the number of commas alone does
    // not decide.
    EXPECT_FALSE(hasCommaSeparatorSuspect(QStringLiteral("1:02,30,5")));

    // Both sides are compared as shown, in hundredths: 64.106 reads 1:04.11 and differs from
    // 1:04.10, while 64.104 reads the same and gives no notice.
    EXPECT_EQ(splitsMismatchNotice({30.0, 64.106}, 64.10, false),
              QStringLiteral("Last cumulative split 1:04.11 \u2260 final time 1:04.10"));
    EXPECT_EQ(splitsMismatchNotice({30.0, 64.106}, 64.10, true),
              QStringLiteral("Last cumulative split 1:04,11 \u2260 final time 1:04,10"));
    EXPECT_EQ(splitsMismatchNotice({30.0, 64.104}, 64.10, false), std::nullopt);
    // Without a final time, or without splits as in the next check, there is nothing to compare.
    EXPECT_EQ(splitsMismatchNotice({30.0, 64.5}, 0, false), std::nullopt);
    EXPECT_EQ(splitsMismatchNotice({}, 64.1, false), std::nullopt);
}

} // namespace
} // namespace qvl
