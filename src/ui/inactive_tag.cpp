/*
 * Measures and draws the capsule through static functions that the widget itself also uses, so a
 * tag drawn by a list and a tag widget look alike. Measuring and drawing take font and text from
 * the same helpers, which keeps the capsule's width matched to its words.
 */
#include "ui/inactive_tag.h"

#include "model/localization.h"
#include "ui/kit_style.h"

#include <QFontMetrics>
#include <QPainter>

namespace qvl {

InactiveTag::InactiveTag(QWidget* parent) : QLabel(parent)
{
    setToolTip(localized(QStringLiteral("Inactive: kept with all history, left out of everyday pickers")));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setZoom(1.0);
}

QString InactiveTag::text()
{
    return localized(QStringLiteral("Inactive"));
}

QFont InactiveTag::font(double zoom)
{
    return kit::font(kit::captionSize, zoom, QFont::Medium);
}

QSize InactiveTag::size(double zoom)
{
    const QFontMetrics metrics(font(zoom));
    const int pad = kit::zoomedPixels(5, zoom);
    // The padding counts on both sides: with a pad of 5 and text 40 wide, the capsule is 50 wide.
    return {metrics.horizontalAdvance(text()) + 2 * pad, metrics.height() + 2};
}

void InactiveTag::paint(QPainter& painter, const QRectF& rect, const QPalette& palette, double zoom)
{
    // The painter may belong to a caller still drawing its row, so pen, brush, font and hints are
    // put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor amber = kit::warning(palette);
    QColor fill = amber;
    fill.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.setPen(amber);
    painter.setFont(font(zoom));
    painter.drawText(rect, Qt::AlignCenter, text());
    painter.restore();
}

void InactiveTag::setZoom(double zoom)
{
    m_zoom = zoom;
    setFixedSize(size(zoom));
    update();
}

void InactiveTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), palette(), m_zoom);
}

} // namespace qvl
