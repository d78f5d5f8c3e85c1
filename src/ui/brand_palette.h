#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>

class QWidget;

namespace qvl {

// Whether a palette draws the dark appearance: its window colour is darker
// than its text. A widget's own palette counts, so a window forced dark
// inside a light application resolves dark.
bool isDarkAppearance(const QPalette& palette);

// A colour with one value for the light appearance and one for the dark.
struct BrandColor {
    QColor light;
    QColor dark;

    QColor resolved(const QPalette& palette) const;
    // The value for the palette the widget draws with (the application's
    // palette when there is no widget).
    QColor resolved(const QWidget* widget) const;
};

// The application's dynamic brand colours. Each is made once, on first use.
const BrandColor& brandTint();       // tint of the application's windows
const BrandColor& brandAccent();     // values that differ from their default, selected marks
const BrandColor& brandAccentMark(); // check marks of chosen values and the tint behind them
const BrandColor& brandSuccess();
const BrandColor& brandWarning();
const BrandColor& brandHighlight();  // lifetime bests, records
const BrandColor& brandCoral();      // the rule's dot, the unsaved-changes dot
const BrandColor& brandSky();
const BrandColor& brandMint();       // the rule's line
const BrandColor& brandTealMint();   // sidebar section headers
const BrandColor& brandGreen();
const BrandColor& brandInk();        // brand text, the wordmark
const BrandColor& brandBackground(); // page backgrounds
const BrandColor& brandSurface();    // card faces
const BrandColor& brandLine();       // card borders
const BrandColor& brandWashStrong(); // top of the sidebar background
const BrandColor& brandWashLight();  // bottom of the sidebar background

// Fixed colours, the same in both appearances (drawn on navy and coral).
const QColor& brandNavyDeep();
const QColor& brandNavy();
const QColor& brandTealDeep();
const QColor& brandAqua();
const QColor& brandMintBright();
const QColor& brandCoralBright();
const QColor& brandInkFixed();
const QColor& onNavyText();
const QColor& onNavySecondaryText();
// Accents of statistic tiles on navy; separate constants even where they
// share a value with the bright brand colours.
const QColor& onNavyMint();
const QColor& onNavyCoral();
const QColor& onNavyGreen();
const QColor& onNavyAmber();
const QColor& onNavyRed();

// Linear gradients over `rect`, from its top-left to its bottom-right corner.
QLinearGradient brandMarkGradient(const QRectF& rect);
QLinearGradient navyCardGradient(const QRectF& rect);

// The sidebar's background: `brandWashStrong` at the top edge to
// `brandWashLight` at the bottom, resolved for `palette`.
QLinearGradient sidebarWashGradient(const QRectF& rect, const QPalette& palette);

} // namespace qvl

namespace qvl {

// The colour of secondary text (captions, percentages at their default) in
// a palette: its window text, faded towards the window colour.
QColor secondaryTextColor(const QPalette& palette);

} // namespace qvl
