/*
 * Converts swim times between courses with fixed factors and lists times adjusted for altitude. A
 * conversion checks the time, then the event, and passes through short course metres when long
 * course is on one side. The altitude functions share a table addressed by band key and distance
 * column, so the band list and the table must carry the same keys.
 */
#include "analysis/tools/coach_factor_conversion.h"

#include "model/course_conversion.h"
#include "model/swim_time.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

struct AltitudeRow {
    int key;
    // Seconds for 200, 400/500, 800/1000, 1500/1650.
    std::array<double, 4> seconds;
};

// The keys repeat those in altitudeBands(). Key 4251 with 1500 metres, column 3, gives 23 seconds.
constexpr std::array<AltitudeRow, 3> kAltitudeRows{{
    {3000, {0.5, 2.5, 5, 11}},
    {4251, {1.2, 5, 10, 23}},
    {6501, {1.6, 7, 15, 32.5}},
}};

// Gives the index into AltitudeRow::seconds. Paired yard and metre distances share a column; other
// distances, such as 100, have none.
std::optional<size_t> altitudeColumn(qint64 distance)
{
    switch (distance) {
    case 200: return 0;
    case 400:
    case 500: return 1;
    case 800:
    case 1000: return 2;
    case 1500:
    case 1650: return 3;
    default: return std::nullopt;
    }
}

} // namespace

const std::vector<qint64>& coachFactorEventDistances(Stroke stroke)
{
    static const std::vector<qint64> free{50, 100, 200, 400, 500, 800, 1000, 1500, 1650};
    static const std::vector<qint64> stroke200{50, 100, 200};
    static const std::vector<qint64> medley{100, 200, 400};
    static const std::vector<qint64> none;
    switch (stroke) {
    case Stroke::free: return free;
    case Stroke::back:
    case Stroke::breast:
    case Stroke::fly: return stroke200;
    case Stroke::im: return medley;
    case Stroke::diving: return none;
    }
    // Reached only for a value outside the enumeration, since the switch has a case for each
    // stroke it knows and no default.
    return none;
}

// Example: 60.00 in 100 back from LCM to SCY is 60 / 1.02 = 58.8235, then / 1.11 = 52.994, which
// rounds to 52.99. Rounding the middle value as well could shift the last digit.
std::optional<double> convertTimeWithCoachFactors(Stroke stroke, qint64 distance, Course from, Course to,
                                                  double time)
{
    // Infinity is no time either: it would print as one.
    if (!(time > 0) || !std::isfinite(time))
        return std::nullopt;
    if (from == to)
        return time;
    const std::vector<qint64>& distances = coachFactorEventDistances(stroke);
    if (std::find(distances.begin(), distances.end(), distance) == distances.end())
        return std::nullopt;

    // The short course metre equivalent of a metre time.
    const double s = from == Course::lcm ? time / coachMetreFactor : time;
    if (from != Course::scy && to != Course::scy)
        return roundedToHundredths(to == Course::lcm ? s * coachMetreFactor : s);

    double f = coachYardFactor;
    // Freestyle distances listed in freeDistanceFactors() replace the general yard factor; the
    // other freestyle distances keep it.
    if (stroke == Stroke::free) {
        const auto& factors = freeDistanceFactors();
        if (const auto it = factors.find(distance); it != factors.end())
            f = it->second;
    }
    if (to == Course::scy)
        return roundedToHundredths(s / f);
    // Only a yard time gets here, as the metre sources have returned above. 50.00 in 100 back to
    // LCM is 50 * 1.11 * 1.02 = 56.61.
    const double r = time * f;
    return roundedToHundredths(to == Course::lcm ? r * coachMetreFactor : r);
}

std::optional<double> ncaaMenLCMToSCYFactor(Stroke stroke, qint64 distance)
{
    return ncaaLongCourseToYardsFactor(stroke, distance, false, Gender::male);
}

std::optional<double> ncaaWomenLCMToSCYFactor(Stroke stroke, qint64 distance)
{
    return ncaaLongCourseToYardsFactor(stroke, distance, false, Gender::female);
}

const std::vector<AltitudeBand>& altitudeBands()
{
    // A key without a row in kAltitudeRows would get no adjustment, and its band would drop out of
    // altitudeAdjustedTimes().
    static const std::vector<AltitudeBand> bands{
        {3000, QStringLiteral("3,000 \u2013 4,250 ft")},
        {4251, QStringLiteral("4,251 \u2013 6,500 ft")},
        {6501, QStringLiteral("Above 6,500 ft")},
    };
    return bands;
}

std::optional<double> altitudeAdjustmentSeconds(int bandKey, qint64 distance)
{
    const auto column = altitudeColumn(distance);
    if (!column)
        return std::nullopt;
    for (const AltitudeRow& row : kAltitudeRows) {
        if (row.key == bandKey)
            return row.seconds[*column];
    }
    return std::nullopt;
}

std::vector<AltitudeAdjustedTime> altitudeAdjustedTimes(qint64 distance, double time)
{
    std::vector<AltitudeAdjustedTime> out;
    if (!(time > 0) || !std::isfinite(time))
        return out;
    for (const AltitudeBand& band : altitudeBands()) {
        // For 200 and a time of 120.00 the bands give 119.50, 118.80 and 118.40. The clamp keeps a
        // time shorter than the adjustment from turning negative.
        if (const auto seconds = altitudeAdjustmentSeconds(band.key, distance))
            out.push_back({band.label, roundedToHundredths(std::max(time - *seconds, 0.0))});
    }
    return out;
}

} // namespace qvl
