/*
 * Builds fonts for a given zoom. A ZFont keeps the ready font for zoom 1 along with the size,
 * weight and design to rebuild it from; resolved returns that font near zoom 1 and otherwise makes
 * a new one from the parts through systemFont. Pixel sizes are turned into points, and back in
 * fontPixelSize, with the same primary-screen resolution, so both directions agree.
 */
#include "ui/zoomed_font.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace qvl {

namespace {

double logicalDpi()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInchY();
        if (dpi > 0)
            return dpi;
    }
    // Used without a screen or when it reports no positive resolution, so the division in
    // systemFont never sees zero.
    return 96.0;
}

} // namespace

bool isZoomScaled(double zoom)
{
    return std::abs(zoom - 1.0) > 0.001;
}

double zoomedFontSize(double size, double zoom)
{
    // Doubling, rounding and halving lands on half pixels: 12 at 1.2 is 14.4, doubled 28.8,
    // rounded 29, giving 14.5.
    return std::round(2.0 * zoom * size) / 2.0;
}

QFont systemFont(double pixelSize, std::optional<QFont::Weight> weight,
                 std::optional<FontDesign> design)
{
    // Starts from the application font for its family; size, weight and italic are then
    // overwritten. At 96 dpi, 13 pixels become 9.75 points.
    QFont font = QGuiApplication::font();
    // QFont takes whole pixel sizes only; a point size carries the fraction.
    font.setPointSizeF(std::max(1.0, pixelSize) * 72.0 / logicalDpi());
    font.setWeight(weight.value_or(QFont::Normal));
    font.setItalic(false);
    if (design) {
        switch (*design) {
        case FontDesign::monospaced:
            font.setFamilies({QStringLiteral("monospace")});
            font.setStyleHint(QFont::Monospace);
            font.setFixedPitch(true);
            break;
        case FontDesign::serif:
            font.setFamilies({QStringLiteral("serif")});
            font.setStyleHint(QFont::Serif);
            break;
        case FontDesign::rounded:
        case FontDesign::standard:
            break;
        }
    }
    return font;
}

double fontPixelSize(const QFont& font)
{
    // pixelSize() is -1 for a font sized in points.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * logicalDpi() / 72.0;
}

ZFont::Metrics ZFont::textStyleMetrics(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return {26, std::nullopt};
    case TextStyle::title: return {22, std::nullopt};
    case TextStyle::title2: return {17, std::nullopt};
    case TextStyle::title3: return {15, std::nullopt};
    case TextStyle::headline: return {13, QFont::Bold};
    case TextStyle::subheadline: return {11, std::nullopt};
    case TextStyle::body: return {13, std::nullopt};
    case TextStyle::callout: return {12, std::nullopt};
    case TextStyle::footnote: return {10, std::nullopt};
    case TextStyle::caption: return {10, std::nullopt};
    case TextStyle::caption2: return {10, QFont::Medium};
    }
    return {13, std::nullopt};
}

ZFont ZFont::textStyle(TextStyle style, std::optional<FontDesign> design)
{
    const Metrics m = textStyleMetrics(style);
    ZFont z;
    // The platform's text-style font: this size, in the style's own weight.
    z.base = systemFont(m.size, m.weight, design);
    z.size = m.size;
    z.weight = m.weight;
    z.design = design;
    return z;
}

QFont ZFont::resolved(double zoom) const
{
    // The flags below are not applied on this path, so base must already be monospaced or italic
    // where that is wanted.
    if (!isZoomScaled(zoom))
        return base;
    QFont font = systemFont(zoomedFontSize(size, zoom), weight, design);
    if (isMonospaced) {
        // Comes after the design was applied, so it replaces a serif family.
        font.setFamilies({QStringLiteral("monospace")});
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    if (isItalic)
        font.setItalic(true);
    return font;
}

} // namespace qvl
