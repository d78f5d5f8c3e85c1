/*
 * Builds a search box from a label, a line edit and a clear button, and paints one rounded frame
 * behind them. The line edit holds the text: typing, setText and the clear button all change it,
 * and its textChanged signal updates the button and is passed on.
 */
#include "ui/search_field.h"

#include "model/localization.h"
#include "ui/kit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace qvl {

const char* SearchField::markerProperty()
{
    return "qvlSearchField";
}

SearchField::SearchField(const QString& placeholder, QWidget* parent)
    : QWidget(parent), m_glass(new QLabel(this)), m_edit(new QLineEdit(this)), m_clear(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(m_glass);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_clear);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(localized(placeholder));
    m_edit->setProperty(markerProperty(), true);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette editPalette = m_edit->palette();
    // Lets the rounded background drawn by paintEvent show through the line edit.
    editPalette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(editPalette);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    // Clicking the button leaves the keyboard focus in the text field.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setToolTip(localized(QStringLiteral("Clear")));
    m_clear->setVisible(false);
    connect(m_clear, &QToolButton::clicked, this, [this] { setText(QString()); });
    // QLineEdit emits this for changes made by code too, so setText also reaches listeners, unless
    // the text is the same as before.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    // Must follow the creation of the layout, whose margins it sets; it also gives the icons their
    // first images.
    setZoom(1.0);
}

QString SearchField::text() const
{
    return m_edit->text();
}

void SearchField::setText(const QString& text)
{
    m_edit->setText(text);
}

void SearchField::setZoom(double zoom)
{
    m_zoom = zoom;
    const int h = kit::zoomedPixels(8, zoom);
    const int v = kit::zoomedPixels(5, zoom);
    layout()->setContentsMargins(h, v, h, v);
    const int glyph = kit::zoomedPixels(13, zoom);
    const QColor secondary = kit::secondaryText(palette());
    m_glass->setPixmap(kit::symbol(QStringLiteral("magnifyingglass"), secondary, glyph).pixmap(glyph, glyph));
    m_clear->setIcon(kit::symbol(QStringLiteral("xmark.circle.fill"), secondary, glyph));
    m_clear->setIconSize(QSize(glyph, glyph));
    setMaximumWidth(kit::zoomedPixels(260, zoom));
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kit::separator(palette()), 0.5));
    p.setBrush(palette().color(QPalette::Base));
    // The inset is half the 0.5 pen width, so the stroke stays inside the widget instead of being
    // cut at its edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 7, 7);
}

} // namespace qvl
