#pragma once

// Sizes, fonts, colours and small glyphs of the shared view kit.
//
// Lengths are points at actual size (device-independent pixels) multiplied by
// the interface zoom, which every zoomed kit widget takes as a plain number
// (`setZoom`); the application passes its content zoom down. The colours are
// the brand's, each with a light and a dark value chosen by the palette the
// widget draws with.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QPainter;
class QPushButton;
class QWidget;

namespace qvl::kit {

// Text sizes at actual size.
inline constexpr double titleSize = 22;
inline constexpr double title2Size = 17;
inline constexpr double title3Size = 15;
inline constexpr double headlineSize = 13;
inline constexpr double bodySize = 13;
inline constexpr double calloutSize = 12;
inline constexpr double smallControlSize = 11;
inline constexpr double captionSize = 10;

// `points` × zoom, the zoom taken as at least 0.01.
double zoomed(double points, double zoom);
int zoomedPixels(double points, double zoom);

// The application's font at `size` × zoom (rounded to whole pixels).
QFont font(double size, double zoom, std::optional<QFont::Weight> weight = std::nullopt);

bool isDark(const QPalette& palette);

QColor accent(const QPalette& palette);         // 11,106,128 / 21,151,171
QColor cardBackground(const QPalette& palette); // 255,255,255 / 27,38,49
QColor cardBorder(const QPalette& palette);     // 207,227,232 / 44,65,82
QColor warning(const QPalette& palette);        // 138,81,0 / 242,181,68
QColor secondaryText(const QPalette& palette);
QColor tertiaryText(const QPalette& palette);
QColor separator(const QPalette& palette);

// From 12,45,87 at the top-left corner to 11,74,104 at the bottom-right, in
// both appearances.
QLinearGradient navyGradient(const QRectF& rect);

// Sets the text colour of a widget's palette.
void setTextColor(QWidget* widget, const QColor& color);

// A plain line in the separator colour, across (horizontal) or down.
QFrame* divider(Qt::Orientation orientation, QWidget* parent);

// `field` under its name in small secondary text, in a new widget of
// `parent`: for fields that a placeholder alone names, which says nothing
// once the field is filled. The name is also the field's tooltip.
QWidget* captionedField(const QString& name, QWidget* field, double zoom, QWidget* parent);

// A push button named "destructive" whose title is red while it can act;
// disabled, it keeps the style's look.
QPushButton* destructiveButton(const QString& title, QWidget* parent);

// The kit's glyphs by symbol name, drawn in `color`: "magnifyingglass",
// "xmark.circle.fill", "star", "star.fill", "checkmark", "trash", "pencil", "eraser",
// "lock.fill", "rectangle.split.3x1", "line.3.horizontal.decrease.circle",
// "line.3.horizontal.decrease.circle.fill", "tray". Any other name goes to
// the symbol painter the application installed; a name neither knows draws
// a small circle.
QIcon symbol(const QString& name, const QColor& color, int size = 16);

// Draws the symbol `name` in `color` into the square (0, 0, size, size) of
// the painter; false when it has no picture of that name. The kit owns no
// picture files, so the application hands in the painter of its own
// symbols (main thread, before the kit draws symbols).
using SymbolPainter = std::function<bool(QPainter& painter, const QString& name, const QColor& color, int size)>;
void setSymbolPainter(SymbolPainter painter);

} // namespace qvl::kit
