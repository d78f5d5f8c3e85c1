#pragma once

// Small pieces the performance pages' widgets share: symbol buttons (with a
// drawn stand-in for symbols the icon set lacks) and caption labels.

#include <QString>

class QIcon;
class QLabel;
class QPalette;
class QToolButton;
class QWidget;

namespace qvl {

// The symbol's icon, or its stand-in glyph drawn in the palette's text
// colour.
QIcon performanceIcon(const QString& symbol, const QPalette& palette);
// A flat button showing the symbol, with its help text.
QToolButton* symbolButton(const QString& symbol, const QString& help, QWidget* parent);
// A label in the caption style at `size` points, secondary colour.
QLabel* captionLabel(const QString& text, double size, QWidget* parent);

} // namespace qvl
