/*
 * Checks how a goal time is split into a race plan, and how the plan reads as text. The split
 * times come from weights for the strategy, with 2.5 seconds taken off the first split when there
 * is more than one; the plan rounds them and adds running times and averages. The reverse
 * calculation, from a repeated split to a final time, uses the same allowance. Input that cannot
 * be split gives an empty list or 0. The text depends on a stored setting, so the tests that print
 * plans share a fixture that sets it first.
 */
#include "analysis/tools/race_pace.h"

#include "common/qstring_printer.h"
#include "platform/user_defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace race_pace_test {

// The plan text follows the decimal-mark setting, so each test fixes it.
class RacePace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings go to a file in the temporary folder, so the tests neither read nor change
        // the user's own. This must come before the value is set, or the value would land
        // elsewhere.
        UserDefaults::useFile(s_dir.filePath(QStringLiteral("pace.ini")));
        // Set again before each test, because the file is shared and one test switches it to a
        // comma.
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    }
    // One folder serves all tests of the fixture and is removed when the program ends.
    static inline QTemporaryDir s_dir;
};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST_F(RacePace, WorkedPlans)
{
    // In the first plan 60 + 2.5 = 62.5 seconds is shared by weights 1 and 0.98: 62.5 / 1.98 =
    // 31.57, less 2.5 is 29.07, and the second split is 30.93. Times round halves away from zero,
    // but the head line's percent does not: -3.25 prints as -3.2.
    const struct {
        const char* name;
        double goal;
        qint64 distance;
        qint64 splitLength;
        Course course;
        RacePaceStrategy strategy;
        double percent;
        const char* text;
    } cases[] = {
        {"negative 2 %", 60, 100, 50, Course::scy, RacePaceStrategy::negative, 2,
         "100 SCY \u2014 goal 1:00.00 (Negative split 2.0%)\n"
         "Split 1 (50): 29.07   29.07\n"
         "Split 2 (100): 30.93   1:00.00\n"
         "Per length: 15.00  Per 50: 30.00  Per 100: 1:00.00\n"},
        // Unrounded 28.125 and 30.625: halves away from zero.
        {"even", 120, 200, 50, Course::scy, RacePaceStrategy::even, 3,
         "200 SCY \u2014 goal 2:00.00 (Even)\n"
         "Split 1 (50): 28.13   28.13\n"
         "Split 2 (100): 30.63   58.75\n"
         "Split 3 (150): 30.63   1:29.38\n"
         "Split 4 (200): 30.63   2:00.00\n"
         "Per length: 15.00  Per 50: 30.00  Per 100: 1:00.00\n"},
        // Weights 1, 1, 1.02, 1.04, 1.04.
        {"positive 4 % by 100", 300, 500, 100, Course::scy, RacePaceStrategy::positive, 4,
         "500 SCY \u2014 goal 5:00.00 (Positive split 4.0%)\n"
         "Split 1 (100): 56.81   56.81\n"
         "Split 2 (200): 59.31   1:56.13\n"
         "Split 3 (300): 1:00.50   2:56.63\n"
         "Split 4 (400): 1:01.69   3:58.31\n"
         "Split 5 (500): 1:01.69   5:00.00\n"
         "Per length: 15.00  Per 50: 30.00  Per 100: 1:00.00\n"},
        {"one segment, no dive allowance", 59, 100, 100, Course::lcm, RacePaceStrategy::negative, 10,
         "100 LCM \u2014 goal 59.00 (Negative split 10.0%)\n"
         "Split 1 (100): 59.00   59.00\n"
         "Per length: 29.50  Per 50: 29.50  Per 100: 59.00\n"},
        {"shorter than a segment", 25, 50, 100, Course::scm, RacePaceStrategy::even, 0,
         "50 SCM \u2014 goal 25.00 (Even)\n"
         "Per length: 12.50  Per 50: 25.00  Per 100: 50.00\n"},
        // Weighs like 0 (even), but the head line keeps the percent.
        {"negative percent", 60, 100, 50, Course::scy, RacePaceStrategy::positive, -3.25,
         "100 SCY \u2014 goal 1:00.00 (Positive split -3.2%)\n"
         "Split 1 (50): 28.75   28.75\n"
         "Split 2 (100): 31.25   1:00.00\n"
         "Per length: 15.00  Per 50: 30.00  Per 100: 1:00.00\n"},
        {"no goal", 0, 100, 50, Course::scy, RacePaceStrategy::even, 0,
         "100 SCY \u2014 goal NT (Even)\n"
         "Per length: NT  Per 50: NT  Per 100: NT\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RacePacePlan plan = makeRacePacePlan(c.goal, c.distance, c.splitLength, c.course, c.strategy, c.percent);
        EXPECT_EQ(plan.text(), text(c.text));
        EXPECT_EQ(plan.percent, c.percent);
        // Split numbers start at 1 and distances are measured from the start of the race. Plans
        // without splits skip this loop and are checked by their text alone.
        for (size_t i = 0; i < plan.splits.size(); ++i) {
            EXPECT_EQ(plan.splits[i].number, qint64(i) + 1);
            EXPECT_EQ(plan.splits[i].distanceAt, qint64(i + 1) * c.splitLength);
        }
    }
}

TEST_F(RacePace, SixteenHundredFiftyInHundreds)
{
    const RacePacePlan plan = makeRacePacePlan(900, 1650, 100, Course::scy, RacePaceStrategy::negative, 1.5);
    // Only whole segments become splits, so the last 50 yards have none. The goal is still spread
    // over the 16 splits, and the last one reaches 900 at 1600 yards.
    ASSERT_EQ(plan.splits.size(), 16u);
    EXPECT_EQ(plan.splits.back().distanceAt, 1600);
    EXPECT_DOUBLE_EQ(plan.splits.back().cumulative, 900);
    // The cumulative is the rounded running sum, not a sum of rounded splits.
    const std::vector<double> times = racePaceSplitTimes(1650, 100, RacePaceStrategy::negative, 900, 1.5);
    double sum = 0;
    for (const double t : times)
        sum += t;
    EXPECT_NEAR(sum, 900, 1e-9);
    // The first two splits have the same weight, so they differ by the 2.5 seconds alone. The last
    // split is compared with the second, which has no allowance in it, and gives 1 - 0.015 =
    // 0.985.
    EXPECT_NEAR(times[1] - times[0], 2.5, 1e-9);
    EXPECT_NEAR(times[15] / times[1], 0.985, 1e-12);
}

TEST_F(RacePace, DecimalComma)
{
    // Only the times take the comma; the percent in the head line keeps its point.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    const RacePacePlan plan = makeRacePacePlan(60, 100, 50, Course::scy, RacePaceStrategy::negative, 2);
    EXPECT_EQ(plan.text(), text("100 SCY \u2014 goal 1:00,00 (Negative split 2.0%)\n"
                                "Split 1 (50): 29,07   29,07\n"
                                "Split 2 (100): 30,93   1:00,00\n"
                                "Per length: 15,00  Per 50: 30,00  Per 100: 1:00,00\n"));
}

TEST_F(RacePace, FinalTimesAndAverages)
{
    const struct {
        qint64 distance;
        qint64 splitLength;
        double split;
        double final;
    } finals[] = {{100, 50, 30, 57.5}, {200, 50, 30, 117.5}, {100, 100, 59, 59}, {50, 100, 30, 0},
                  {100, 50, 0, 0},     {100, 0, 30, 0},      {100, 50, -1, 0},   {100, 50, std::nan(""), 0}};
    for (const auto& f : finals)
        EXPECT_DOUBLE_EQ(racePaceFinalTime(f.distance, f.splitLength, f.split), f.final)
            << f.distance << " by " << f.splitLength << " at " << f.split;

    // The last value is the split of each 50 after the first in an even swim: (117 + 2.5) / 4 =
    // 29.875, rounded to 29.88. A race of one 50 has no allowance, so there it equals the plain
    // average.
    EXPECT_EQ(racePaceAverages(200, Course::lcm, 117), (RacePaceAverages{29.25, 29.25, 58.5, 29.88}));
    EXPECT_EQ(racePaceAverages(50, Course::scy, 25.5), (RacePaceAverages{12.75, 25.5, 51, 25.5}));
    EXPECT_EQ(racePaceAverages(150, Course::scm, 90), (RacePaceAverages{15, 30, 60, 30.83}));
    EXPECT_EQ(racePaceAverages(100, Course::scy, 0), RacePaceAverages{});
    EXPECT_EQ(racePaceAverages(0, Course::scy, 60), RacePaceAverages{});
    EXPECT_TRUE(racePaceSplitTimes(100, 50, RacePaceStrategy::even, 0, 0).empty());
    EXPECT_TRUE(racePaceSplitTimes(100, 0, RacePaceStrategy::even, 60, 0).empty());
    // A strategy slower than twice the first half leaves no weight.
    EXPECT_TRUE(racePaceSplitTimes(100, 50, RacePaceStrategy::negative, 60, 200).empty());
}

TEST(RacePaceStrategies, RawValuesAndTitles)
{
    EXPECT_EQ(allCases<RacePaceStrategy>(),
              (std::vector<RacePaceStrategy>{RacePaceStrategy::even, RacePaceStrategy::negative,
                                             RacePaceStrategy::positive}));
    // Raw values are matched with their exact case, so the title "Even" is not accepted for the
    // strategy.
    EXPECT_EQ(enumFromRaw<RacePaceStrategy>(u"negative"), RacePaceStrategy::negative);
    EXPECT_FALSE(enumFromRaw<RacePaceStrategy>(u"Even").has_value());
    EXPECT_EQ(racePaceStrategyTitle(RacePaceStrategy::positive), QStringLiteral("Positive split"));
}

} // namespace race_pace_test
} // namespace qvl
