/*
 * Lays out a header and a content column inside one outer layout and paints the card's face behind
 * them. The constructor builds the fixed structure, while the sizes and fonts that depend on the
 * zoom are applied by setZoom(), which can be called again later.
 */
#include "ui/form_card.h"

#include "model/localization.h"
#include "ui/kit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qvl {

namespace {

// The bar beside the title; its corner radius is half its width, so a bar 3 wide gets round ends
// of radius 1.5.
class AccentBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kit::accent(palette()));
        const QRectF r = rect();
        p.drawRoundedRect(r, r.width() / 2, r.width() / 2);
    }
};

} // namespace

FormCard::FormCard(const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent), m_bar(new AccentBar(this)), m_title(new QLabel(localized(title), this))
{
    m_outer = new QVBoxLayout(this);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(7);
    titleRow->addWidget(m_bar, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    header->addLayout(titleRow);
    if (!subtitle.isEmpty()) {
        m_subtitle = new QLabel(localized(subtitle), this);
        m_subtitle->setWordWrap(true);
        kit::setTextColor(m_subtitle, kit::secondaryText(palette()));
        header->addWidget(m_subtitle);
    }
    m_outer->addLayout(header);
    m_content = new QVBoxLayout;
    m_outer->addLayout(m_content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Comes last because it uses the outer layout, the bar and the labels made above.
    setZoom(1.0);
}

void FormCard::setZoom(double zoom)
{
    const int pad = kit::zoomedPixels(12, zoom);
    m_outer->setContentsMargins(pad, pad, pad, pad);
    m_outer->setSpacing(8);
    m_bar->setFixedSize(kit::zoomedPixels(3, zoom), kit::zoomedPixels(13, zoom));
    m_title->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    if (m_subtitle)
        m_subtitle->setFont(kit::font(kit::captionSize, zoom));
}

void FormCard::setRecordTitle(const QString& title)
{
    // A label guesses the format by default; a record name that looks like markup must appear as
    // typed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
}

void FormCard::setRecordSubtitle(const QString& subtitle)
{
    // A card created without a subtitle has no label to fill, so the text is dropped.
    if (!m_subtitle)
        return;
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setText(subtitle);
}

void FormCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 0.5 line width, so the border's outer edge falls on the widget's edge
    // instead of being clipped.
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(kit::cardBorder(palette()), 0.5));
    p.setBrush(kit::cardBackground(palette()));
    p.drawRoundedRect(r, 10, 10);
}

} // namespace qvl
