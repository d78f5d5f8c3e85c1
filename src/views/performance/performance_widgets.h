#pragma once

// Small pieces the performance pages' widgets share: symbol buttons (with a
// drawn stand-in for symbols the icon set lacks), caption labels, the divider
// under a page's controls and the scrolling column of result cards.

#include <QString>

class QIcon;
class QLabel;
class QLayout;
class QPalette;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qvl {

// The symbol's icon, or its stand-in glyph drawn in the palette's text
// colour.
QIcon performanceIcon(const QString& symbol, const QPalette& palette);
// A flat button showing the symbol, with its help text.
QToolButton* symbolButton(const QString& symbol, const QString& help, QWidget* parent);
// A label in the caption style at `size` points, secondary colour.
QLabel* captionLabel(const QString& text, double size, QWidget* parent);
// Removes and deletes every item and widget of the layout.
void clearLayout(QLayout* layout);
// Adds to `into` a vertical scroll area holding a column (items 10 points
// apart, a margin all round); cards go into the returned layout, which the
// caller ends with a stretch.
QVBoxLayout* addCardColumn(QVBoxLayout* into, QWidget* parent, double zoom, bool alwaysShowScrollBar);

} // namespace qvl
