#pragma once

#include <QFont>

#include <optional>

namespace qvl {

// Text styles with their sizes at 100 % (device-independent pixels).
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2,
};

enum class FontDesign {
    standard,
    monospaced,
    rounded,
    serif,
};

// A zoom counts as scaled when it differs from 1 by more than 0.001.
bool isZoomScaled(double zoom);

// zoom × size rounded to the nearest half (halves away from zero):
// 13 at 1.25 gives 16.5, at 1.1 gives 14.5, at 0.85 gives 11.
double zoomedFontSize(double size, double zoom);

// The application's font family at `pixelSize` device-independent pixels
// (fractions allowed), with the weight and design when given.
QFont systemFont(double pixelSize, std::optional<QFont::Weight> weight = std::nullopt,
                 std::optional<FontDesign> design = std::nullopt);

// The size in device-independent pixels a font was made with (its pixel
// size, or its point size converted at the screen's logical resolution).
double fontPixelSize(const QFont& font);

// A font described by what it is at zoom 1, so that it can be rebuilt at any
// zoom.
struct ZFont {
    struct Metrics {
        double size = 13;
        std::optional<QFont::Weight> weight;
    };

    QFont base;      // the font used at zoom 1
    double size = 13; // the size `base` has at zoom 1
    std::optional<QFont::Weight> weight;
    std::optional<FontDesign> design;
    bool isMonospaced = false;
    // Qt 6.4 has no switch for tabular figures; the flag is kept for the
    // callers' intent and the application's fonts already draw digits of
    // one width.
    bool hasMonospacedDigits = false;
    bool isItalic = false;

    // Size and weight of each text style at zoom 1.
    static Metrics textStyleMetrics(TextStyle style);

    // The font of a text style (and design) at zoom 1, with its metrics.
    static ZFont textStyle(TextStyle style, std::optional<FontDesign> design = std::nullopt);

    // `base` when the zoom is not scaled; otherwise the system font of the
    // zoomed size with the weight and design, then made monospaced, and
    // italic, as asked.
    QFont resolved(double zoom) const;
};

} // namespace qvl
