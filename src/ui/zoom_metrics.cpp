/*
 * Derives control sizes, extra padding and sheet sizes from a zoom factor, each as a pure function
 * of its arguments.
 */
#include "ui/zoom_metrics.h"

#include "ui/zoomed_font.h"

#include <algorithm>

namespace qvl {

ControlSize scaledControlSize(ControlSize base, double zoom)
{
    int step = 0;
    if (zoom < 0.8)
        step = -1;
    else if (zoom < 1.15)
        return base;
    else if (zoom < 1.4)
        step = 1;
    else
        step = 2;
    int position = 2; // regular, for a size outside the five
    switch (base) {
    case ControlSize::mini: position = 0; break;
    case ControlSize::small: position = 1; break;
    case ControlSize::regular: position = 2; break;
    case ControlSize::large: position = 3; break;
    case ControlSize::extraLarge: position = 4; break;
    }
    // Large at 1.4 gives 3 + 2 = 5, which is held at 4, extraLarge.
    return static_cast<ControlSize>(std::clamp(position + step, 0, 4));
}

double zoomedDefaultPaddingExtra(double zoom)
{
    return isZoomScaled(zoom) ? (zoom - 1.0) * 16.0 : 0.0;
}

QSizeF zoomedSheetSize(QSizeF design, double zoom, std::optional<QSizeF> screenVisibleSize)
{
    const double z = std::max(zoom, 1.0);
    const QSizeF available = screenVisibleSize
        ? QSizeF(screenVisibleSize->width() - 60, screenVisibleSize->height() - 80)
        : QSizeF(3940, 3920);
    // The inner max lets a design wider than the available space keep its own width. A design 600
    // wide at 1.5 wants 900; a screen 800 wide offers 740, so the result is 740.
    const double width = std::min(design.width() * z, std::max(design.width(), available.width()));
    const double height = std::min(design.height() * z, std::max(design.height(), available.height()));
    return {width, height};
}

} // namespace qvl
