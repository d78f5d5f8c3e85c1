#pragma once

#include <QSizeF>

#include <optional>

namespace qvl {

// Control sizes, smallest first.
enum class ControlSize {
    mini,
    small,
    regular,
    large,
    extraLarge,
};

// The control size for a zoom: one size smaller below 0.8, unchanged from
// 0.8 up to (not including) 1.15, one larger up to 1.4, two larger from 1.4;
// held at the first and last size.
ControlSize scaledControlSize(ControlSize base, double zoom);

// The padding a container gets when nothing else is asked, at 100 %.
inline constexpr double kDefaultPadding = 16.0;

// The extra padding the zoomed default padding adds to the default one:
// (zoom − 1) × 16 when the zoom is scaled, else 0 (negative below 100 %).
double zoomedDefaultPaddingExtra(double zoom);

// The size of a sheet designed at `design`: it grows with the zoom (never
// shrinks below the design size) but not beyond the screen's visible size
// less 60 × 80, unless the design size itself is larger. Without a screen the
// available size is 3940 × 3920.
QSizeF zoomedSheetSize(QSizeF design, double zoom, std::optional<QSizeF> screenVisibleSize);

} // namespace qvl
