#include "ui/inactive_tag.h"

#include "model/localization.h"
#include "ui/kit_style.h"

#include <QPainter>

namespace qvl {

InactiveTag::InactiveTag(QWidget* parent) : QLabel(parent)
{
    setText(localized(QStringLiteral("Inactive")));
    setToolTip(localized(QStringLiteral("Inactive: kept with all history, left out of everyday pickers")));
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::setTextColor(this, kit::warning(palette()));
    setZoom(1.0);
}

void InactiveTag::setZoom(double zoom)
{
    setFont(kit::font(kit::captionSize, zoom, QFont::Medium));
    const int pad = kit::zoomedPixels(5, zoom);
    setContentsMargins(pad, 1, pad, 1);
    setFixedSize(sizeHint());
}

void InactiveTag::paintEvent(QPaintEvent* event)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = kit::warning(palette());
        fill.setAlphaF(0.14f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const QRectF r = rect();
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    QLabel::paintEvent(event);
}

} // namespace qvl
