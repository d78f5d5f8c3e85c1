/*
 * Does the arithmetic for zoom factors: comparing, limiting, snapping to the step grid and
 * formatting as a percentage.
 */
#include "ui/zoom_factor.h"

#include <cmath>
#include <limits>

namespace qvl {

bool zoomFactorsEqual(double a, double b)
{
    return std::abs(a - b) <= kZoomFactorTolerance;
}

bool isAwayFromNeutral(double factor)
{
    return std::abs(factor - kNeutralZoomFactor) > kZoomFactorTolerance;
}

double clampZoomFactor(double value)
{
    if (value <= kMinZoomFactor)
        return kMinZoomFactor;
    if (value > kMaxZoomFactor)
        return kMaxZoomFactor;
    return value;
}

double roundToZoomStep(double value)
{
    // std::round rounds halves away from zero.
    return std::round(value / kZoomStep) * kZoomStep;
}

double steppedZoomFactor(double current, double step)
{
    // Snapping comes first and the limits last: 1.48 + 0.05 = 1.53 snaps to 1.55, then becomes
    // 1.5.
    return clampZoomFactor(roundToZoomStep(current + step));
}

QString zoomPercentText(double factor)
{
    double percent = std::round(factor * 100.0);
    if (std::isnan(percent))
        percent = 0;
    // Casting a double outside the int range is undefined, so the limits apply before the cast.
    constexpr double lo = double(std::numeric_limits<int>::min());
    constexpr double hi = double(std::numeric_limits<int>::max());
    if (percent < lo)
        percent = lo;
    if (percent > hi)
        percent = hi;
    return QString::number(static_cast<int>(percent)) + QLatin1Char('%');
}

} // namespace qvl
