/*
 * Scores a swim by comparing its time with a base time for the event, stretched by an age factor.
 * ambrelPoints first brings the swim to a metre table: long course stays there when it has a base,
 * while yards and the remaining long-course events are converted to short course. ambrelBaseTime
 * then finds the base and ambrelAgeFactor the factor, and the cubed ratio gives the points. The
 * tables are built on first use and never change afterwards.
 */
#include "analysis/power_points.h"

#include "model/event_key.h"
#include "model/swim_time.h"

#include <QHash>

#include <array>
#include <cmath>
#include <utility>

namespace qvl {

namespace {

// Seconds. The tables fill this by position, men first, so swapping the fields would silently swap
// the genders.
struct BaseTimes {
    double men;
    double women;
};

using BaseTable = QHash<EventKey, BaseTimes>;

// World Aquatics points base times: short course metres 2025.
const BaseTable& shortCourseBases()
{
    // Keys are stroke, distance and relay flag. A relay stands under its total distance, so 200
    // with true is the whole relay and not one leg.
    static const BaseTable table{
        {{Stroke::free, 50, false}, {19.90, 22.83}},    {{Stroke::free, 100, false}, {44.84, 50.25}},
        {{Stroke::free, 200, false}, {98.61, 110.31}},  {{Stroke::free, 400, false}, {212.25, 230.25}},
        {{Stroke::free, 800, false}, {440.46, 477.42}}, {{Stroke::free, 1500, false}, {846.88, 908.24}},
        {{Stroke::back, 50, false}, {22.11, 25.23}},    {{Stroke::back, 100, false}, {48.33, 54.02}},
        {{Stroke::back, 200, false}, {105.63, 118.04}}, {{Stroke::breast, 50, false}, {24.95, 28.37}},
        {{Stroke::breast, 100, false}, {55.28, 62.36}}, {{Stroke::breast, 200, false}, {120.16, 132.50}},
        {{Stroke::fly, 50, false}, {21.32, 23.94}},     {{Stroke::fly, 100, false}, {47.71, 52.71}},
        {{Stroke::fly, 200, false}, {106.85, 119.32}},  {{Stroke::im, 100, false}, {49.28, 55.11}},
        {{Stroke::im, 200, false}, {108.88, 121.63}},   {{Stroke::im, 400, false}, {234.81, 255.48}},
        {{Stroke::free, 200, true}, {81.80, 92.50}},    {{Stroke::free, 400, true}, {181.66, 205.01}},
        {{Stroke::free, 800, true}, {400.51, 450.13}},  {{Stroke::im, 200, true}, {89.72, 102.35}},
        {{Stroke::im, 400, true}, {198.68, 220.41}},
    };
    return table;
}

// Long course metres 2026.
const BaseTable& longCourseBases()
{
    // The 100 medley and the 200 relays have no entry here, and ambrelPoints relies on that
    // absence to send them to the short-course table.
    static const BaseTable table{
        {{Stroke::free, 50, false}, {20.91, 23.61}},    {{Stroke::free, 100, false}, {46.40, 51.71}},
        {{Stroke::free, 200, false}, {102.00, 112.23}}, {{Stroke::free, 400, false}, {219.96, 234.18}},
        {{Stroke::free, 800, false}, {452.12, 484.12}}, {{Stroke::free, 1500, false}, {870.67, 920.48}},
        {{Stroke::back, 50, false}, {23.55, 26.86}},    {{Stroke::back, 100, false}, {51.60, 57.13}},
        {{Stroke::back, 200, false}, {111.92, 123.14}}, {{Stroke::breast, 50, false}, {25.95, 29.16}},
        {{Stroke::breast, 100, false}, {56.88, 64.13}}, {{Stroke::breast, 200, false}, {125.48, 137.55}},
        {{Stroke::fly, 50, false}, {22.27, 24.43}},     {{Stroke::fly, 100, false}, {49.45, 54.60}},
        {{Stroke::fly, 200, false}, {110.34, 121.81}},  {{Stroke::im, 200, false}, {112.69, 125.70}},
        {{Stroke::im, 400, false}, {242.50, 263.65}},   {{Stroke::free, 400, true}, {188.24, 207.96}},
        {{Stroke::free, 800, true}, {418.55, 457.50}},  {{Stroke::im, 400, true}, {206.78, 229.34}},
    };
    return table;
}

// Mixed relays have single times of their own.
std::optional<double> mixedRelayBase(Stroke stroke, qint64 distance, bool isRelay, Course course)
{
    if (!isRelay)
        return std::nullopt;
    if (course == Course::lcm) {
        if (distance == 400 && stroke == Stroke::free)
            return 198.48;
        if (distance == 400 && stroke == Stroke::im)
            return 217.43;
        // Leaving here keeps a long-course 200 relay from reaching the short-course times below.
        return std::nullopt;
    }
    if (distance == 200 && stroke == Stroke::free)
        return 87.33;
    if (distance == 200 && stroke == Stroke::im)
        return 95.15;
    return std::nullopt;
}

const BaseTable& tableFor(Course course)
{
    return course == Course::lcm ? longCourseBases() : shortCourseBases();
}

double pick(const BaseTimes& times, Gender gender)
{
    // Mixed leaves the switch for the mean: the short-course 50 free gives (19.90 + 22.83) / 2 =
    // 21.365.
    switch (gender) {
    case Gender::male: return times.men;
    case Gender::female: return times.women;
    case Gender::mixed: break;
    }
    return (times.men + times.women) / 2;
}

// Upper age of the band, then the male and female factors.
struct AgeFactor {
    qint64 upperAge;
    double male;
    double female;
};

// Must stay in ascending order of upper age, because the lookup takes the first band that reaches
// the age: a boy of 9 passes the band of 8 and gets 1.532.
constexpr std::array<AgeFactor, 5> ageFactors{{
    {8, 1.746, 1.569},
    {10, 1.532, 1.406},
    {12, 1.343, 1.261},
    {14, 1.216, 1.182},
    {16, 1.162, 1.143},
}};
// Applies from age 17 up, the same for each gender.
constexpr double openAgeFactor = 1.133;

// The standard yards-to-metres factor of a long individual free event; other
// yards swims use 1.11.
double yardsToMetresFactor(Stroke stroke, qint64 distance, bool isRelay)
{
    if (stroke == Stroke::free && !isRelay) {
        // These factors lie below 1 because the metre race is the shorter one: a 500 in 300.00
        // becomes 262.50, to be compared with the 400 metre base.
        if (distance == 400 || distance == 500 || distance == 800 || distance == 1000)
            return 0.875;
        if (distance == 1500 || distance == 1650)
            return 0.997;
    }
    return 1.11;
}

// Partner of yardsToMetresFactor: an event mapped to another distance here needs a factor there
// that covers the change of distance too.
qint64 metreDistance(qint64 yards)
{
    switch (yards) {
    case 500: return 400;
    case 1000: return 800;
    case 1650: return 1500;
    default: return yards;
    }
}

} // namespace

std::optional<double> worldAquaticsBaseTime(Stroke stroke, qint64 distance, bool isRelay, Course course,
                                            Gender gender)
{
    // Mixed never reaches the tables, so a mixed individual event has no base time.
    if (gender == Gender::mixed)
        return mixedRelayBase(stroke, distance, isRelay, course);
    const BaseTable& table = tableFor(course);
    const auto it = table.constFind(EventKey{stroke, distance, isRelay});
    if (it == table.constEnd())
        return std::nullopt;
    return gender == Gender::male ? it->men : it->women;
}

std::optional<double> ambrelBaseTime(Stroke stroke, qint64 distance, bool isRelay, Course course, Gender gender)
{
    const BaseTable& table = tableFor(course);
    // Mixed relays get the mean of the men's and women's times here, not the single times of
    // mixedRelayBase.
    if (const auto it = table.constFind(EventKey{stroke, distance, isRelay}); it != table.constEnd())
        return pick(*it, gender);
    if (distance == 25 && !isRelay) {
        // A men's short-course 25 free becomes 19.90 / 2 = 9.95.
        if (const auto it = table.constFind(EventKey{stroke, 50, false}); it != table.constEnd())
            return pick(BaseTimes{it->men / 2, it->women / 2}, gender);
    }
    return std::nullopt;
}

double ambrelAgeFactor(qint64 age, Gender gender)
{
    // Without this test an age of 0 would fall into the band up to 8.
    if (age < 1)
        return openAgeFactor;
    for (const AgeFactor& band : ageFactors) {
        if (age <= band.upperAge) {
            switch (gender) {
            case Gender::male: return band.male;
            case Gender::female: return band.female;
            case Gender::mixed: return (band.male + band.female) / 2;
            }
        }
    }
    return openAgeFactor;
}

double ambrelPoints(double time, Course course, Gender gender, Stroke stroke, qint64 distance, bool isRelay,
                    qint64 age)
{
    // NaN fails the first comparison and infinity the second, so neither reaches the power below.
    if (!(time > 0) || !std::isfinite(time) || stroke == Stroke::diving)
        return 0;
    double t = time;
    // Short course is the default, kept by yards swims and by long-course swims without a base of
    // their own.
    Course table = Course::scm;
    qint64 lookupDistance = distance;
    switch (course) {
    case Course::lcm:
        // Uses the same lookup as the scoring below, so a long-course 25 counts as having a base
        // through its 50. A 100 medley in 60.00 does not, and is scored as 58.82.
        if (ambrelBaseTime(stroke, distance, isRelay, Course::lcm, gender)) {
            table = Course::lcm;
        } else {
            // No long-course base (the 100 medley, the 200 relays): score the
            // swim as its short-course equivalent.
            t = roundedToHundredths(time / 1.02);
        }
        break;
    case Course::scm:
        break;
    case Course::scy:
        t = roundedToHundredths(time * yardsToMetresFactor(stroke, distance, isRelay));
        // Other yards swims keep their distance, since the factor 1.11 converts between equal
        // distances.
        if (stroke == Stroke::free && !isRelay)
            lookupDistance = metreDistance(distance);
        break;
    }
    const std::optional<double> base = ambrelBaseTime(stroke, lookupDistance, isRelay, table, gender);
    if (!base)
        return 0;
    const double b = *base * ambrelAgeFactor(age, gender);
    // Tested again after the conversion, because a tiny time can round to 0.00 and would then be
    // divided by.
    if (!(b > 0) || !(t > 0))
        return 0;
    // A boy of 12 with 30.00 in the short-course 50 free: the base is 19.90 × 1.343 = 26.73, the
    // ratio 0.891, its cube 0.707, so 707 points. A time equal to the stretched base gives 1000.
    return std::round(1000.0 * std::pow(b / t, 3));
}

} // namespace qvl
