#pragma once

#include <QString>

namespace qvl {

// Which of the two size factors an operation acts on: the page area or the
// sidebar. Also keys the zoom indicator's texts and hide countdowns.
enum class ZoomTarget {
    content,
    sidebar,
};

// The zoom a page subtree must apply; `factor` is the interface scale's
// content factor.
struct PageZoomContext {
    double factor = 1.0;
    bool operator==(const PageZoomContext&) const = default;
};

// Limits and step shared by every zoom operation.
inline constexpr double kMinZoomFactor = 0.5;
inline constexpr double kMaxZoomFactor = 1.5;
inline constexpr double kZoomStep = 0.05;
inline constexpr double kNeutralZoomFactor = 1.0;
inline constexpr double kZoomFactorTolerance = 0.0001;

// Two factors count as equal when they differ by no more than 0.0001.
bool zoomFactorsEqual(double a, double b);

// A factor is away from 1.0 when it differs from it by more than 0.0001.
bool isAwayFromNeutral(double factor);

// A value at or below 0.5 becomes 0.5, one above 1.5 becomes 1.5, any other
// value stays as it is (no snapping).
double clampZoomFactor(double value);

// round(value / 0.05) × 0.05, halves away from zero; no clamping.
double roundToZoomStep(double value);

// One step of Zoom In (+0.05) or Zoom Out (−0.05) from `current`: snapped to
// the 0.05 grid, then clamped to 0.5…1.5. From 1.03, +0.05 gives 1.1.
double steppedZoomFactor(double current, double step);

// The factor as a whole percentage followed by "%" ("100%", "105%"), the
// factor × 100 rounded halves away from zero. A value that is not finite
// counts as 0; one beyond the integer range is held at its end.
QString zoomPercentText(double factor);

} // namespace qvl
