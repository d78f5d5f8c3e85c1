/*
 * Draws a dashboard tile: a tinted icon box beside a value and its title, on a gradient card.
 * tileColor chooses the icon colour from tone and standout, and setZoom derives margins, box size,
 * icon and fonts from fixed base sizes, so repeated calls do not accumulate. The constructor ends
 * with setZoom(1.0) because the icon image and fonts are set there and nowhere else.
 */
#include "ui/stat_tile.h"

#include "model/localization.h"
#include "ui/kit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace qvl {

namespace stat_tile {
namespace {

const QColor aqua(92, 242, 227);
const QColor coral(255, 122, 77);
const QColor green(78, 211, 154);
const QColor amber(242, 181, 68);
const QColor red(255, 107, 94);

class IconBox : public QLabel {
public:
    IconBox(QColor color, QWidget* parent) : QLabel(parent), m_color(color) { setAlignment(Qt::AlignCenter); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(0.16f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // The painter has to end before QLabel opens its own on the same widget. The label paints
        // second, so the icon lies on top of the tinted square.
        p.end();
        QLabel::paintEvent(event);
    }

private:
    QColor m_color;
};

} // namespace
} // namespace stat_tile

QColor StatTile::tileColor(StatTone tone, bool standout)
{
    // Standout overrides the tone: success with standout gives coral, not green.
    if (standout)
        return stat_tile::coral;
    switch (tone) {
    case StatTone::brand:
        return stat_tile::aqua;
    case StatTone::highlight:
        return stat_tile::coral;
    case StatTone::success:
        return stat_tile::green;
    case StatTone::warning:
        return stat_tile::amber;
    case StatTone::danger:
        return stat_tile::red;
    }
    // Reached for a value outside the listed tones, which gets the brand colour.
    return stat_tile::aqua;
}

StatTile::StatTile(const QString& title, const QString& value, const QString& icon, StatTone tone, bool standout,
                   QWidget* parent)
    : QWidget(parent),
      m_iconName(icon),
      m_tone(tone),
      m_standout(standout),
      m_icon(new stat_tile::IconBox(tileColor(tone, standout), this)),
      m_value(new QLabel(value, this)),
      m_title(new QLabel(localized(title), this))
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_value);
    texts->addWidget(m_title);
    row->addLayout(texts, 1);
    // A tile in a tight row wraps its title rather than overflow it.
    m_title->setWordWrap(true);
    // Text colours are fixed rather than taken from the palette, because the tile also paints its
    // own background.
    kit::setTextColor(m_value, standout ? stat_tile::coral : QColor(Qt::white));
    QColor faded(Qt::white);
    faded.setAlphaF(0.78f);
    kit::setTextColor(m_title, faded);
    setZoom(1.0);
}

void StatTile::setTitle(const QString& title)
{
    // The title is looked up for translation, while setValue shows its text as given.
    m_title->setText(localized(title));
}

void StatTile::setValue(const QString& value)
{
    m_value->setText(value);
}

void StatTile::setZoom(double zoom)
{
    m_zoom = zoom;
    const int pad = kit::zoomedPixels(12, zoom);
    layout()->setContentsMargins(pad, pad, pad, pad);
    const int box = kit::zoomedPixels(34, zoom);
    const int glyph = kit::zoomedPixels(kit::title3Size, zoom);
    m_icon->setFixedSize(box, box);
    // The symbol is drawn again at the new size, not scaled from the old pixmap, so it stays
    // sharp.
    m_icon->setPixmap(kit::symbol(m_iconName, tileColor(m_tone, m_standout), glyph).pixmap(glyph, glyph));
    m_value->setFont(kit::font(kit::title2Size, zoom, QFont::DemiBold));
    m_title->setFont(kit::font(kit::captionSize, zoom));
}

void StatTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insets the card by half the 0.5 stroke so that its outline is not clipped at the widget's
    // edge.
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QColor stroke = stat_tile::aqua;
    stroke.setAlphaF(0.22f);
    p.setPen(QPen(stroke, 0.5));
    p.setBrush(kit::navyGradient(r));
    p.drawRoundedRect(r, 10, 10);
}

} // namespace qvl
