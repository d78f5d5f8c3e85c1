/*
 * Makes the icons, buttons, captions and scrolling card columns that the performance pages build
 * on. An icon comes from the shipped set when it has one; otherwise a line drawing is painted with
 * the palette's text colours, and a name without a drawing gets a small dot, so a button is not
 * left blank. The layout helpers work as a pair over a page's life: one empties the result area,
 * the other puts a fresh column into it.
 */
#include "views/performance/performance_widgets.h"

#include "model/localization.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPolygonF>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace {

// Simple line drawings for the symbols the shipped icon set has no picture
// of, on a 32-pixel square.
bool drawStandIn(QPainter& p, const QString& symbol)
{
    // Coordinates are on the 32-unit square. The circle spans 4 to 28, which leaves room at the
    // edges for the 2.4-unit pen.
    const QRectF circle(4, 4, 24, 24);
    // `half` is the length of one arm: plus(16, 16, 10) draws from 6 to 26 both ways.
    const auto plus = [&](double cx, double cy, double half) {
        p.drawLine(QPointF(cx - half, cy), QPointF(cx + half, cy));
        p.drawLine(QPointF(cx, cy - half), QPointF(cx, cy + half));
    };
    if (symbol == QLatin1String("plus")) {
        plus(16, 16, 10);
    } else if (symbol == QLatin1String("minus")) {
        p.drawLine(QPointF(6, 16), QPointF(26, 16));
    } else if (symbol == QLatin1String("plus.circle")) {
        p.drawEllipse(circle);
        plus(16, 16, 6);
    } else if (symbol == QLatin1String("minus.circle")) {
        p.drawEllipse(circle);
        p.drawLine(QPointF(10, 16), QPointF(22, 16));
    } else if (symbol == QLatin1String("plus.square.on.square")) {
        p.drawRoundedRect(QRectF(10, 4, 18, 18), 3, 3);
        // The rear square is an open line that shows just the parts sticking out to the left of
        // and below the front one, so no strokes cross inside it.
        p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(4, 10), QPointF(4, 28), QPointF(22, 28), QPointF(22, 26)}));
        plus(19, 13, 5);
    } else if (symbol == QLatin1String("rectangle.on.rectangle.slash")) {
        p.drawRoundedRect(QRectF(10, 6, 18, 14), 3, 3);
        p.drawRoundedRect(QRectF(4, 12, 18, 14), 3, 3);
        p.drawLine(QPointF(4, 4), QPointF(28, 28));
    } else if (symbol == QLatin1String("sparkle.magnifyingglass")) {
        p.drawEllipse(QRectF(4, 4, 18, 18));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        plus(13, 13, 4);
    } else if (symbol == QLatin1String("checkmark.seal")) {
        p.drawEllipse(circle);
        p.drawPolyline(QPolygonF({QPointF(10, 16), QPointF(14, 21), QPointF(22, 11)}));
    } else {
        // Nothing has been painted at this point, so the caller can draw its fallback on a clear
        // pixmap.
        return false;
    }
    return true;
}

QPixmap standInPixmap(const QString& symbol, const QColor& color)
{
    const int edge = 32;
    QPixmap pixmap(edge * 2, edge * 2);
    // The pixmap has 64 device pixels a side; with a ratio of 2 the painter sees 32 units, which
    // the drawings assume. The ratio must be set before the painter is opened.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    if (!drawStandIn(painter, symbol))
        painter.drawEllipse(QRectF(12, 12, 8, 8));
    return pixmap;
}

} // namespace

QIcon performanceIcon(const QString& symbol, const QPalette& palette)
{
    QIcon icon = symbolIcon(symbol, palette);
    if (!icon.isNull())
        return icon;
    icon.addPixmap(standInPixmap(symbol, palette.color(QPalette::Active, QPalette::WindowText)), QIcon::Normal);
    icon.addPixmap(standInPixmap(symbol, palette.color(QPalette::Disabled, QPalette::WindowText)), QIcon::Disabled);
    return icon;
}

QToolButton* symbolButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(performanceIcon(symbol, parent ? parent->palette() : QPalette()));
    // The symbol doubles as the object name, so two buttons with the same symbol share a name and
    // a lookup must start from the right parent.
    button->setObjectName(symbol);
    if (!help.isEmpty()) {
        button->setToolTip(localized(help));
        button->setAccessibleName(localized(help));
    } else {
        button->setAccessibleName(symbol);
    }
    return button;
}

QLabel* captionLabel(const QString& text, double size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    ZFont font = ZFont::textStyle(TextStyle::caption);
    font.size = size;
    font.base.setPointSizeF(size);
    ZoomedFont::apply(label, font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kit::secondaryText(pal));
    label->setPalette(pal);
    return label;
}

// takeAt() hands over ownership and returns null once the layout is empty, which ends the loop. A
// stretch or spacer has no widget, and deleting null does nothing. Widgets are destroyed at once,
// not later, so this must not run from a signal of a widget inside the layout.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The returned layout belongs to the inner column widget, not to `into`; callers get that widget
// through parentWidget() to use as the parent of their cards.
QVBoxLayout* addCardColumn(QVBoxLayout* into, QWidget* parent, double zoom, bool alwaysShowScrollBar)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    if (alwaysShowScrollBar)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* column = new QWidget(scroll);
    auto* layout = new QVBoxLayout(column);
    const int margin = kit::zoomedPixels(12, zoom);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(kit::zoomedPixels(10, zoom));
    // The column gets its layout before it is handed to the scroll area, which sizes it from that
    // layout.
    scroll->setWidget(column);
    into->addWidget(scroll);
    return layout;
}

} // namespace qvl
