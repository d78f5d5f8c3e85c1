/*
 * Checks the coach-factor time converter, the NCAA long course to yards factors, the altitude
 * adjustments and the list of converter methods. The functions under test are called directly with
 * literal inputs, and no state passes from one test to the next. Events that convert must agree
 * with the distance lists, and freestyle distances that pair a metre event with a yard event must
 * give the same factor from either side. An input without an answer is expected to give an empty
 * optional or an empty list, not zero.
 */
#include "analysis/tools/coach_factor_conversion.h"

#include "common/qstring_printer.h"
#include "model/course_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace coach_factor_conversion_test {

using Opt = std::optional<double>;

// Yards to short course metres multiplies by 1.11, or by the distance's own factor for paired
// freestyle events, and short to long course metres multiplies by 1.02. The opposite directions
// divide. Results are rounded to hundredths: 120 × 1.11 × 1.02 = 135.864 is expected as 135.86.
TEST(CoachFactors, Conversions)
{
    const struct {
        Stroke stroke;
        qint64 distance;
        Course from;
        Course to;
        double time;
        // Empty when nothing can be converted: the time is zero, negative, NaN or infinite, or the
        // courses differ and the stroke has no such distance. The time is judged even when both
        // courses match, so -3 from yards to yards gives nothing, while a diving score with equal
        // courses comes back as it is.
        Opt expected;
    } cases[] = {
        {Stroke::back, 100, Course::scy, Course::lcm, 55, 62.27},   // 55 × 1.11 × 1.02 = 62.271
        {Stroke::free, 100, Course::lcm, Course::scy, 60, 52.99},   // 60 ÷ 1.02 ÷ 1.11
        {Stroke::free, 500, Course::scy, Course::scm, 300, 262.5},  // × 0.875
        // The six directions of one event (f = 1.11).
        {Stroke::fly, 200, Course::scy, Course::scm, 120, 133.2},
        {Stroke::fly, 200, Course::scy, Course::lcm, 120, 135.86},  // 135.864
        {Stroke::fly, 200, Course::scm, Course::scy, 120, 108.11},  // 108.108
        {Stroke::fly, 200, Course::lcm, Course::scy, 120, 105.99},  // 105.988
        {Stroke::fly, 200, Course::scm, Course::lcm, 120, 122.4},
        {Stroke::fly, 200, Course::lcm, Course::scm, 120, 117.65},  // 117.647
        // Distance-bound freestyle under both of its distances.
        {Stroke::free, 400, Course::scm, Course::scy, 262.5, 300},
        {Stroke::free, 1000, Course::scy, Course::lcm, 600, 535.5},
        {Stroke::free, 800, Course::lcm, Course::scy, 535.5, 600},
        {Stroke::free, 1650, Course::scy, Course::scm, 1000, 997},
        {Stroke::free, 1500, Course::scm, Course::scy, 997, 1000},
        {Stroke::free, 200, Course::scy, Course::scm, 100, 111},
        {Stroke::im, 100, Course::scy, Course::scm, 60, 66.6},
        {Stroke::im, 400, Course::scy, Course::scm, 300, 333},
        {Stroke::back, 50, Course::lcm, Course::scm, 30.6, 30},
        // Same course: the time itself, unrounded, for any event.
        {Stroke::free, 100, Course::scy, Course::scy, 52.3456, 52.3456},
        {Stroke::diving, 1, Course::scm, Course::scm, 301.25, 301.25},
        {Stroke::free, 25, Course::lcm, Course::lcm, 12.345, 12.345},
        // Nothing to convert.
        {Stroke::free, 100, Course::scy, Course::scm, 0, std::nullopt},
        {Stroke::free, 100, Course::scy, Course::scy, -3, std::nullopt},
        {Stroke::free, 100, Course::scy, Course::scm, std::nan(""), std::nullopt},
        {Stroke::free, 100, Course::scy, Course::scm, std::numeric_limits<double>::infinity(), std::nullopt},
        {Stroke::diving, 1, Course::scy, Course::scm, 300, std::nullopt},
        {Stroke::free, 25, Course::scy, Course::scm, 12, std::nullopt},
        {Stroke::im, 50, Course::scy, Course::scm, 30, std::nullopt},
        {Stroke::back, 1500, Course::scy, Course::scm, 1000, std::nullopt},
        {Stroke::breast, 400, Course::scm, Course::lcm, 300, std::nullopt},
    };
    for (const auto& c : cases) {
        // All rows share the assertions below, so without this trace a failure would not say which
        // row it came from.
        SCOPED_TRACE(testing::Message() << rawValue(c.stroke).toStdString() << c.distance << " "
                                        << rawValue(c.from).toStdString() << "->" << rawValue(c.to).toStdString()
                                        << " " << c.time);
        const Opt got = convertTimeWithCoachFactors(c.stroke, c.distance, c.from, c.to, c.time);
        // Must be fatal: if only one side held a value, the dereferences below could read an empty
        // optional. A mismatch here ends the test, so later rows are not run.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            // Allows only a few units in the last place, so an unrounded 62.271 would fail against
            // 62.27.
            EXPECT_DOUBLE_EQ(*got, *c.expected);
        }
    }
}

TEST(CoachFactors, EventDistances)
{
    // The lists are compared in order, ascending. The extra parentheses keep the preprocessor from
    // splitting the braced list at its commas.
    EXPECT_EQ(coachFactorEventDistances(Stroke::free), (std::vector<qint64>{50, 100, 200, 400, 500, 800, 1000, 1500, 1650}));
    EXPECT_EQ(coachFactorEventDistances(Stroke::breast), (std::vector<qint64>{50, 100, 200}));
    EXPECT_EQ(coachFactorEventDistances(Stroke::im), (std::vector<qint64>{100, 200, 400}));
    EXPECT_TRUE(coachFactorEventDistances(Stroke::diving).empty());
    // Both distances of a pair hold the same factor, so a lookup works from either side: 500 yards
    // in 300 s gives 300 × 0.875 = 262.5 s for 400 metres, and 262.5 ÷ 0.875 gives 300 again.
    EXPECT_EQ(freeDistanceFactors(),
              (std::map<qint64, double>{{400, 0.875}, {500, 0.875}, {800, 0.875}, {1000, 0.875}, {1500, 0.997},
                                        {1650, 0.997}}));
}

// The coach tools and the database's NCAA set share one table; these are the
// factors the converter page shows.
TEST(CoachFactors, NCAALongCourseToYardsRows)
{
    // The 400 and 800 freestyle factors exceed 1 because those events are set against the longer
    // 500 and 1000 yards, as the pairs further down show.
    const struct {
        Stroke stroke;
        qint64 distance;
        double men;
        double women;
    } rows[] = {
        {Stroke::free, 50, 0.870, 0.881},    {Stroke::free, 100, 0.873, 0.884},  {Stroke::free, 200, 0.875, 0.884},
        {Stroke::free, 400, 1.115, 1.122},   {Stroke::free, 800, 1.115, 1.130},  {Stroke::free, 1500, 0.975, 0.985},
        {Stroke::back, 100, 0.845, 0.863},   {Stroke::back, 200, 0.859, 0.867},  {Stroke::breast, 100, 0.866, 0.880},
        {Stroke::breast, 200, 0.868, 0.888}, {Stroke::fly, 100, 0.878, 0.887},   {Stroke::fly, 200, 0.876, 0.891},
        {Stroke::im, 200, 0.867, 0.877},     {Stroke::im, 400, 0.875, 0.886},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << rawValue(r.stroke).toStdString() << r.distance);
        // Exact comparison, with no tolerance: the function has to return the tabled value itself.
        EXPECT_EQ(ncaaMenLCMToSCYFactor(r.stroke, r.distance), r.men);
        EXPECT_EQ(ncaaWomenLCMToSCYFactor(r.stroke, r.distance), r.women);
    }
    // Asking by the yard distance must find the same factor as asking by its metre partner. The
    // first element fixes the pair type for the bare braces after it.
    for (const auto& [metres, yards] : {std::pair{400, 500}, {800, 1000}, {1500, 1650}}) {
        EXPECT_EQ(ncaaMenLCMToSCYFactor(Stroke::free, yards), ncaaMenLCMToSCYFactor(Stroke::free, metres));
        EXPECT_EQ(ncaaWomenLCMToSCYFactor(Stroke::free, yards), ncaaWomenLCMToSCYFactor(Stroke::free, metres));
    }
    // Events without an NCAA factor give an empty result for men and women alike, so a caller has
    // to test it before multiplying.
    for (const auto& [stroke, distance] : {std::pair{Stroke::back, 50}, {Stroke::breast, 50}, {Stroke::fly, 50},
                                           {Stroke::im, 100}, {Stroke::diving, 1}, {Stroke::free, 25},
                                           {Stroke::back, 500}}) {
        EXPECT_FALSE(ncaaMenLCMToSCYFactor(stroke, distance));
        EXPECT_FALSE(ncaaWomenLCMToSCYFactor(stroke, distance));
    }
    // The coach-factor time of a 50 back is available where the NCAA one is not.
    EXPECT_TRUE(convertTimeWithCoachFactors(Stroke::back, 50, Course::lcm, Course::scy, 28));
}

TEST(CoachFactors, AltitudeAdjustments)
{
    using Rows = std::vector<AltitudeAdjustedTime>;
    // The labels are compared as text, so the en dash and the spaces around it count.
    const QString low = QStringLiteral("3,000 \u2013 4,250 ft");
    const QString mid = QStringLiteral("4,251 \u2013 6,500 ft");
    const QString high = QStringLiteral("Above 6,500 ft");
    // Each band takes a fixed number of seconds off, more with height: for the 400 it is 2.5, 5
    // and 7, so 240 becomes 237.5, 235 and 233.
    EXPECT_EQ(altitudeAdjustedTimes(400, 240), (Rows{{low, 237.5}, {mid, 235}, {high, 233}}));
    EXPECT_EQ(altitudeAdjustedTimes(1650, 1000), (Rows{{low, 989}, {mid, 977}, {high, 967.5}}));
    // 600.004 − 5 = 595.004 is expected as 595, so adjusted times are rounded too.
    EXPECT_EQ(altitudeAdjustedTimes(1000, 600.004), (Rows{{low, 595}, {mid, 590}, {high, 585}}));
    // The deduction is larger than the time here, and the result stops at zero instead of going
    // negative.
    EXPECT_EQ(altitudeAdjustedTimes(200, 0.4), (Rows{{low, 0}, {mid, 0}, {high, 0}}));
    EXPECT_TRUE(altitudeAdjustedTimes(100, 60).empty());
    EXPECT_TRUE(altitudeAdjustedTimes(50, 30).empty());
    EXPECT_TRUE(altitudeAdjustedTimes(400, 0).empty());
    EXPECT_TRUE(altitudeAdjustedTimes(400, std::nan("")).empty());
    // Fatal, because the next check indexes the second band.
    ASSERT_EQ(altitudeBands().size(), 3u);
    EXPECT_EQ(altitudeBands()[1].key, 4251);
    // A band is looked up by its exact key, its lowest altitude, not by range: 5000 lies between
    // 4,251 and 6,500 ft but is no key, so it finds nothing.
    EXPECT_EQ(altitudeAdjustmentSeconds(6501, 800), 15);
    EXPECT_FALSE(altitudeAdjustmentSeconds(5000, 800));
}

TEST(CoachFactors, Methods)
{
    // The order of the cases is checked as well as their presence.
    EXPECT_EQ(allCases<ConverterMethod>(), (std::vector<ConverterMethod>{ConverterMethod::database, ConverterMethod::coachFactors}));
    EXPECT_EQ(enumFromRaw<ConverterMethod>(u"coachFactors"), ConverterMethod::coachFactors);
    // Text that matches no raw value gives an empty optional, with no fallback to a default
    // method.
    EXPECT_FALSE(enumFromRaw<ConverterMethod>(u"Database").has_value());
}

} // namespace coach_factor_conversion_test
} // namespace qvl
