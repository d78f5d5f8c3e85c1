#pragma once

// Course conversion by the standard coach factors: 1.11 between yards and
// metres (0.875 and 0.997 for the distance-bound freestyle events) and 2 %
// between short and long course metres, with one rounding at the end. Also
// the NCAA long-course-to-yards factors and the altitude adjustments the
// course converter shows beside a conversion. The tables are constants.

#include "model/enums.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

// How the course converter converts.
enum class ConverterMethod { database, coachFactors };

template <>
struct EnumTraits<ConverterMethod> {
    static constexpr const char* typeName = "ConverterMethod";
    static constexpr std::array<EnumCase<ConverterMethod>, 2> cases{{
        {ConverterMethod::database, "database"},
        {ConverterMethod::coachFactors, "coachFactors"},
    }};
};

inline constexpr double coachYardFactor = 1.11;
inline constexpr double coachMetreFactor = 1.02;

// The distances the coach factors convert for a stroke (yard and metre
// distances alike); empty for diving.
const std::vector<qint64>& coachFactorEventDistances(Stroke stroke);

// The time in the target course, rounded to hundredths; the time itself,
// unrounded, when the courses are the same (for any event). None when the
// time is not above 0 or the event has no coach factor. A distance-bound
// freestyle time becomes the paired event's time (500 yards to 400 metres);
// the caller pairs the distances.
std::optional<double> convertTimeWithCoachFactors(Stroke stroke, qint64 distance, Course from, Course to,
                                                  double time);

// The NCAA factors from a long course metre time to a short course yard time,
// by stroke and the long course distance (a distance-bound freestyle event
// under either of its distances). None where the table has no entry.
std::optional<double> ncaaMenLCMToSCYFactor(Stroke stroke, qint64 distance);
std::optional<double> ncaaWomenLCMToSCYFactor(Stroke stroke, qint64 distance);

struct AltitudeBand {
    // The lowest altitude of the band, in feet.
    int key = 0;
    QString label;
};

// "3,000 – 4,250 ft", "4,251 – 6,500 ft", "Above 6,500 ft", in that order.
const std::vector<AltitudeBand>& altitudeBands();

// The seconds taken off a time swum in the band over the distance; none for
// distances under 200 and for a band key not in the list.
std::optional<double> altitudeAdjustmentSeconds(int bandKey, qint64 distance);

struct AltitudeAdjustedTime {
    QString label;
    double time = 0;

    bool operator==(const AltitudeAdjustedTime&) const = default;
};

// One time per band that adjusts the distance, in band order, never below 0
// and rounded to hundredths; empty when the time is not above 0 or no band
// adjusts the distance.
std::vector<AltitudeAdjustedTime> altitudeAdjustedTimes(qint64 distance, double time);

} // namespace qvl
