/*
 * Stacks the symbol, title and optional message in a column centred between two equal stretches.
 * The constructor sets texts and label colours once; everything that depends on the zoom is left
 * to setZoom, which it runs at 1.0 and which can be run again at any time.
 */
#include "ui/empty_state.h"

#include "model/localization.h"
#include "ui/kit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qvl {

EmptyState::EmptyState(const QString& icon, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent), m_iconName(icon), m_icon(new QLabel(this)), m_title(new QLabel(localized(title), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    kit::setTextColor(m_title, kit::secondaryText(palette()));
    if (!message.isEmpty()) {
        // The row lets the layout work out the wrapped message's height for
        // the width it really gets (at most 420 points).
        auto* row = new QHBoxLayout;
        m_message = new QLabel(localized(message), this);
        m_message->setWordWrap(true);
        m_message->setAlignment(Qt::AlignHCenter);
        kit::setTextColor(m_message, kit::tertiaryText(palette()));
        row->addStretch(1);
        // At 100 against 1 on either side the label takes nearly all the width until its maximum
        // stops it; the two stretches then share the rest and keep it centred.
        row->addWidget(m_message, 100);
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setZoom(1.0);
}

void EmptyState::setZoom(double zoom)
{
    const int side = kit::zoomedPixels(42, zoom);
    // The symbol is rendered again at the new side, so it is not a stretched pixmap.
    m_icon->setPixmap(kit::symbol(m_iconName, kit::tertiaryText(palette()), side).pixmap(side, side));
    m_title->setFont(kit::font(kit::title3Size, zoom));
    // Null when the constructor was given an empty message.
    if (m_message) {
        m_message->setFont(kit::font(kit::calloutSize, zoom));
        m_message->setMaximumWidth(kit::zoomedPixels(420, zoom));
    }
}

} // namespace qvl
