/*
 * Checks two lookups of base times and the points computed from one of them. The first test pins
 * the World Aquatics base time by event, course and gender, with no value where the table has
 * none. The others pin the Ambrel age factor, base time and score. A score joins these as 1000 ×
 * (factor × base ÷ time)³, rounded, after the time is converted to metres where needed. The
 * expected numbers are fixed, so a change to a table entry or conversion used here fails its row.
 */
#include "analysis/power_points.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvl {
namespace {

TEST(WorldAquaticsBaseTime, TablesByCourseAndGender)
{
    struct Case {
        const char* name;
        Stroke stroke;
        qint64 distance;
        bool relay;
        Course course;
        Gender gender;
        std::optional<double> expected;
    };
    // Yards share the short-course metre times without conversion. The courses do not list the
    // same events: the mixed 200 free relay has a time in yards but none in long course.
    const std::vector<Case> cases{
        {"LCM men 50 free", Stroke::free, 50, false, Course::lcm, Gender::male, 20.91},
        {"LCM women 100 free", Stroke::free, 100, false, Course::lcm, Gender::female, 51.71},
        {"SCM men 1500 free", Stroke::free, 1500, false, Course::scm, Gender::male, 846.88},
        {"yards use the short-course table", Stroke::fly, 200, false, Course::scy, Gender::female, 119.32},
        {"SCM women 400 medley relay", Stroke::im, 400, true, Course::scm, Gender::female, 220.41},
        {"SCM mixed 200 medley relay", Stroke::im, 200, true, Course::scm, Gender::mixed, 95.15},
        {"SCY mixed 200 free relay", Stroke::free, 200, true, Course::scy, Gender::mixed, 87.33},
        {"LCM mixed 400 free relay", Stroke::free, 400, true, Course::lcm, Gender::mixed, 198.48},
        {"LCM mixed 400 medley relay", Stroke::im, 400, true, Course::lcm, Gender::mixed, 217.43},
        {"LCM mixed 200 free relay", Stroke::free, 200, true, Course::lcm, Gender::mixed, std::nullopt},
        {"mixed individual", Stroke::free, 100, false, Course::scm, Gender::mixed, std::nullopt},
        {"LCM 100 IM", Stroke::im, 100, false, Course::lcm, Gender::male, std::nullopt},
        {"LCM 200 free relay", Stroke::free, 200, true, Course::lcm, Gender::female, std::nullopt},
        {"no 25s", Stroke::back, 25, false, Course::scm, Gender::female, std::nullopt},
        {"diving", Stroke::diving, 1, false, Course::scm, Gender::female, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(worldAquaticsBaseTime(c.stroke, c.distance, c.relay, c.course, c.gender), c.expected);
    }
}

TEST(AmbrelPoints, AgeFactors)
{
    // Age 0 stands for an unknown age and gets the same 1.133 as a 17-year-old. Mixed takes the
    // mean of the two genders' factors, 1.302 at age 12, compared with a tiny tolerance for
    // rounding in the division.
    EXPECT_EQ(ambrelAgeFactor(0, Gender::female), 1.133);
    EXPECT_EQ(ambrelAgeFactor(8, Gender::male), 1.746);
    EXPECT_EQ(ambrelAgeFactor(9, Gender::female), 1.406);
    EXPECT_EQ(ambrelAgeFactor(14, Gender::male), 1.216);
    EXPECT_EQ(ambrelAgeFactor(16, Gender::female), 1.143);
    EXPECT_EQ(ambrelAgeFactor(17, Gender::male), 1.133);
    EXPECT_DOUBLE_EQ(ambrelAgeFactor(12, Gender::mixed), (1.343 + 1.261) / 2);
}

TEST(AmbrelPoints, ScoresAgainstTheMetreBases)
{
    struct Case {
        const char* name;
        double time;
        Course course;
        Gender gender;
        Stroke stroke;
        qint64 distance;
        bool relay;
        qint64 age;
        double expected;
    };
    const double malePlain = 1.746 * 22.11; // an 8-year-old boy on his factor × the SCM 50 back base
    // On the base time with factor 1.133 the score is 1000 × 1.133³ = 1454; a time of factor ×
    // base scores 1000. The 500 yd free shows the rounding: 1.133 × 230.25 ÷ 262.50 = 0.9938,
    // cubed 0.98152, so 982. A zero time or an event without a base scores 0.
    const std::vector<Case> cases{
        {"17+ on the base", 19.90, Course::scm, Gender::male, Stroke::free, 50, false, 17, 1454},
        {"unknown age on the base", 51.71, Course::lcm, Gender::female, Stroke::free, 100, false, 0, 1454},
        {"male 8 on 1.746 x base", malePlain, Course::scm, Gender::male, Stroke::back, 50, false, 8, 1000},
        // 300 × 0.875 = 262.50 against the 400 m base 230.25.
        {"500 yd free", 300.00, Course::scy, Gender::female, Stroke::free, 500, false, 17, 982},
        // 55 × 1.11 = 61.05 against 48.33.
        {"100 yd back", 55.00, Course::scy, Gender::male, Stroke::back, 100, false, 14, 892},
        // 105 ÷ 1.02 = 102.94 against the short-course 89.72.
        {"LCM 200 medley relay", 105.00, Course::lcm, Gender::male, Stroke::im, 200, true, 17, 963},
        // Half of the 25.23 50 back.
        {"SCM 25 back", 15.00, Course::scm, Gender::female, Stroke::back, 25, false, 10, 1653},
        // Mean of 188.24 and 207.96 = 198.10.
        {"mixed LCM 400 free relay", 210.00, Course::lcm, Gender::mixed, Stroke::free, 400, true, 17, 1221},
        {"25 relay", 12.00, Course::scm, Gender::female, Stroke::free, 25, true, 17, 0},
        {"diving", 300.00, Course::scm, Gender::female, Stroke::diving, 1, false, 17, 0},
        {"no time", 0, Course::scm, Gender::female, Stroke::free, 50, false, 17, 0},
        {"no event", 40.0, Course::scm, Gender::female, Stroke::free, 75, false, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ambrelPoints(c.time, c.course, c.gender, c.stroke, c.distance, c.relay, c.age), c.expected);
    }
    // The mixed base is the mean of two relay times, 198.10, and not the 198.48 that the World
    // Aquatics lookup returns for the same event.
    EXPECT_EQ(ambrelBaseTime(Stroke::free, 400, true, Course::lcm, Gender::mixed), (188.24 + 207.96) / 2);
    EXPECT_EQ(ambrelBaseTime(Stroke::back, 25, false, Course::scm, Gender::female), 25.23 / 2);
}

} // namespace
} // namespace qvl
