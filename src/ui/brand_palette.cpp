/*
 * Supplies the application's colours and the gradients made from them. Two macros write out one
 * accessor for each named colour, and each accessor builds its value in a function-local static on
 * the first call and returns a reference to it. Colours with two values are resolved against a
 * palette, by comparing its window and text lightness. A resolved colour or gradient is a plain
 * value, so it has to be fetched again when the palette changes.
 */
#include "ui/brand_palette.h"

#include <QGuiApplication>
#include <QWidget>

namespace qvl {

namespace {

// The channels run from 0 to 255 but alpha from 0 to 1, so an alpha of 0.62 is 62 percent opaque.
QColor rgb(int r, int g, int b, double alpha = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

// The comparison is strict: a palette whose window and text are equally light counts as light. A
// window at 0.15 under text at 0.95 is dark.
bool isDarkAppearance(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF()
        < palette.color(QPalette::WindowText).lightnessF();
}

QColor BrandColor::resolved(const QPalette& palette) const
{
    return isDarkAppearance(palette) ? dark : light;
}

QColor BrandColor::resolved(const QWidget* widget) const
{
    return resolved(widget ? widget->palette() : QGuiApplication::palette());
}

// Arguments after the name: red, green, blue and alpha for the light appearance, then the same
// four for the dark. A static inside the function, unlike a global, is ready even when another
// file's initializer asks for the colour.
#define QVL_BRAND_COLOR(name, lr, lg, lb, la, dr, dg, db, da)                     \
    const BrandColor& name()                                                      \
    {                                                                             \
        static const BrandColor color{rgb(lr, lg, lb, la), rgb(dr, dg, db, da)};  \
        return color;                                                             \
    }

QVL_BRAND_COLOR(brandTint, 11, 106, 128, 1, 21, 151, 171, 1)
QVL_BRAND_COLOR(brandAccent, 11, 106, 128, 1, 60, 198, 212, 1)
QVL_BRAND_COLOR(brandAccentMark, 11, 106, 128, 1, 21, 151, 171, 1)
QVL_BRAND_COLOR(brandSuccess, 19, 116, 63, 1, 78, 211, 154, 1)
QVL_BRAND_COLOR(brandWarning, 138, 81, 0, 1, 242, 181, 68, 1)
QVL_BRAND_COLOR(brandHighlight, 184, 63, 28, 1, 255, 122, 77, 1)
QVL_BRAND_COLOR(brandCoral, 226, 85, 42, 1, 255, 122, 77, 1)
QVL_BRAND_COLOR(brandSky, 15, 127, 168, 1, 25, 194, 207, 1)
QVL_BRAND_COLOR(brandMint, 10, 138, 150, 1, 92, 242, 227, 1)
QVL_BRAND_COLOR(brandTealMint, 11, 106, 128, 1, 92, 242, 227, 1)
QVL_BRAND_COLOR(brandGreen, 23, 128, 75, 1, 27, 127, 78, 1)
QVL_BRAND_COLOR(brandInk, 10, 31, 68, 1, 232, 243, 248, 1)
QVL_BRAND_COLOR(brandBackground, 244, 250, 251, 1, 20, 29, 37, 1)
QVL_BRAND_COLOR(brandSurface, 255, 255, 255, 1, 27, 38, 49, 1)
QVL_BRAND_COLOR(brandLine, 207, 227, 232, 1, 44, 65, 82, 1)
QVL_BRAND_COLOR(brandWashStrong, 214, 240, 244, 0.62, 12, 45, 87, 0.58)
QVL_BRAND_COLOR(brandWashLight, 236, 248, 250, 0.38, 11, 106, 128, 0.26)

#undef QVL_BRAND_COLOR

#define QVL_FIXED_COLOR(name, r, g, b, a)              \
    const QColor& name()                               \
    {                                                  \
        static const QColor color = rgb(r, g, b, a);   \
        return color;                                  \
    }

QVL_FIXED_COLOR(brandNavyDeep, 10, 22, 49, 1)
QVL_FIXED_COLOR(brandNavy, 12, 45, 87, 1)
QVL_FIXED_COLOR(brandTealDeep, 11, 106, 128, 1)
QVL_FIXED_COLOR(brandAqua, 25, 194, 207, 1)
QVL_FIXED_COLOR(brandMintBright, 92, 242, 227, 1)
QVL_FIXED_COLOR(brandCoralBright, 255, 122, 77, 1)
QVL_FIXED_COLOR(brandInkFixed, 10, 31, 68, 1)
QVL_FIXED_COLOR(onNavyText, 255, 255, 255, 1)
QVL_FIXED_COLOR(onNavySecondaryText, 255, 255, 255, 0.78)
QVL_FIXED_COLOR(onNavyMint, 92, 242, 227, 1)
QVL_FIXED_COLOR(onNavyCoral, 255, 122, 77, 1)
QVL_FIXED_COLOR(onNavyGreen, 78, 211, 154, 1)
QVL_FIXED_COLOR(onNavyAmber, 242, 181, 68, 1)
QVL_FIXED_COLOR(onNavyRed, 255, 107, 94, 1)

#undef QVL_FIXED_COLOR

QLinearGradient brandMarkGradient(const QRectF& rect)
{
    // The axis runs from corner to corner, so the stop at 0.5 passes through the centre of the
    // rectangle.
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0.0, brandNavyDeep());
    g.setColorAt(0.5, brandNavy());
    g.setColorAt(1.0, brandTealDeep());
    return g;
}

QLinearGradient navyCardGradient(const QRectF& rect)
{
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0.0, brandNavy());
    g.setColorAt(1.0, rgb(11, 74, 104));
    return g;
}

QLinearGradient sidebarWashGradient(const QRectF& rect, const QPalette& palette)
{
    // Both ends lie on the left edge, which makes the axis vertical: the colour changes downwards
    // and stays the same across the width. Both washes are translucent, so whatever is painted
    // beneath shows through.
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0.0, brandWashStrong().resolved(palette));
    g.setColorAt(1.0, brandWashLight().resolved(palette));
    return g;
}

} // namespace qvl

namespace qvl {

QColor secondaryTextColor(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    const double t = 0.42; // share of the window colour
    // Mixes each channel separately. Black text on a white window gives 0 * 0.58 + 1 * 0.42 = 0.42
    // in all three channels, a mid grey. No alpha is passed, so the result is opaque even when a
    // palette colour is not.
    return QColor::fromRgbF(float(text.redF() * (1 - t) + window.redF() * t),
                            float(text.greenF() * (1 - t) + window.greenF() * t),
                            float(text.blueF() * (1 - t) + window.blueF() * t));
}

} // namespace qvl
