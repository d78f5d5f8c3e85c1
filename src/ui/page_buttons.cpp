/*
 * Draws clickable rows whose label is made of child widgets, and builds link-style buttons on top
 * of them. The row button handles hits, press tint and focus ring for its whole rectangle, while
 * the link button fills the row with an optional symbol and a text. A font, palette or enabled
 * change leads to one function that recolours the text and renders the symbol again, so the two
 * stay matched.
 */
#include "ui/page_buttons.h"

#include "ui/brand_palette.h"
#include "ui/symbol_icon.h"
#include "ui/zoomed_modifiers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

namespace qvl {

RowButton::RowButton(QWidget* parent, Qt::Orientation orientation) : QAbstractButton(parent)
{
    m_layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                             : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(6);
    // Focus comes by Tab and not by a click, so clicking a row does not bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The label's texts draw in the page's text colours, not a button's.
    setBackgroundRole(QPalette::Window);
}

void RowButton::addContent(QWidget* widget, int stretch, Qt::Alignment alignment)
{
    // The attribute is set here, not by the layout: a widget put straight into contentLayout()
    // would keep its mouse events.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout->addWidget(widget, stretch, alignment);
}

bool RowButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void RowButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The button paints before its children, so the tint lies behind the texts.
    if (isDown()) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = brandTint().resolved(this);
        tint.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

// ---------------------------------------------------------------------------

LinkButton::LinkButton(const QString& text, const QString& symbol, QWidget* parent)
    : LinkButton(text, symbol, ZFont::textStyle(TextStyle::body), parent)
{
}

LinkButton::LinkButton(const QString& text, const QString& symbol, const ZFont& font, QWidget* parent)
    : RowButton(parent), m_symbol(symbol)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    if (!symbol.isEmpty()) {
        m_icon = new QLabel(this);
        addContent(m_icon, 0, Qt::AlignTop);
    }
    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    ZoomedFont::apply(m_text, font);
    // The button sees its child's FontChange only through this filter; the font applied just above
    // is covered by the updateLook() call below.
    m_text->installEventFilter(this);
    addContent(m_text, 1);
    // Needs m_text to exist, and m_icon too if there is a symbol, so it comes last.
    updateLook();
}

QString LinkButton::linkText() const
{
    return m_text->text();
}

bool LinkButton::eventFilter(QObject* watched, QEvent* event)
{
    // The zoomed font reaches the text after this button: size the symbol
    // once the text has it.
    if (watched == m_text && event->type() == QEvent::FontChange)
        updateLook();
    return RowButton::eventFilter(watched, event);
}

void LinkButton::changeEvent(QEvent* event)
{
    RowButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        updateLook();
}

void LinkButton::updateLook()
{
    QColor color = brandTint().resolved(this);
    if (!isEnabled())
        color = secondaryTextColor(palette());
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, color);
    // The palette is set on the label and not on the button, so this does not come back through
    // changeEvent().
    m_text->setPalette(pal);
    if (m_icon) {
        // The symbol a little taller than the text's capitals, level with
        // its first line.
        const QFontMetrics metrics(m_text->font());
        const int lineHeight = metrics.height();
        // A line height of 20 gives a symbol of 16 by 16, centred in a box 16 wide and 20 high.
        const int edge = int(std::lround(lineHeight * 0.8));
        m_icon->setFixedSize(edge, lineHeight);
        m_icon->setAlignment(Qt::AlignCenter);
        // The colour is part of the pixmap, so a new colour needs a new pixmap.
        m_icon->setPixmap(symbolPixmap(m_symbol, QSize(edge, edge), color, devicePixelRatioF()));
    }
}

// ---------------------------------------------------------------------------

QLabel* pageLabel(const QString& text, const ZFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    ZoomedFont::apply(label, font);
    return label;
}

ZFont pageFont(TextStyle style, double size, std::optional<QFont::Weight> weight)
{
    ZFont font = ZFont::textStyle(style);
    font.size = size;
    if (weight)
        font.weight = weight;
    // Built after the weight is settled, because it uses it; with no weight given, the text
    // style's own applies.
    font.base = systemFont(size, font.weight);
    return font;
}

} // namespace qvl
