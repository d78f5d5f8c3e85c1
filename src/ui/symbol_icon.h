#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qvl {

// Icons for SF-Symbol-style names (see platform/symbol_icons.h), drawn from
// the shipped monochrome SVGs in one colour. A name the table does not know
// gives a null icon.

// The symbol in `color` (and, for the disabled mode, in `disabledColor`, or
// `color` at 40 % when that is invalid).
QIcon symbolIcon(const QString& name, const QColor& color, const QColor& disabledColor = QColor());

// The symbol in a role of the palette (its disabled group for the disabled
// mode).
QIcon symbolIcon(const QString& name, const QPalette& palette,
                 QPalette::ColorRole role = QPalette::WindowText);

// The symbol drawn into a pixmap of `size` device-independent pixels.
QPixmap symbolPixmap(const QString& name, QSize size, const QColor& color,
                     qreal devicePixelRatio = 1.0);

// Lets the shared view kit draw these symbols for the names it has no glyph
// of (kit::setSymbolPainter). Installing again changes nothing. Main thread.
void installKitSymbols();

} // namespace qvl
