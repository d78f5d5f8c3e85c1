/*
 * Shows the sync state as one clickable row of a symbol and a text. The constructor builds the
 * widgets and fills them through refresh(), which runs again on each change of the source. Every
 * refresh takes a new indicator and copies its parts into the widgets, so no state is patched
 * piecemeal.
 */
#include "views/sync/cloud_sync_home_line.h"

#include "ui/brand_palette.h"
#include "ui/kit_style.h"
#include "ui/page_buttons.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/sync/cloud_sync_indicator.h"
#include "views/sync/cloud_sync_source.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace qvl {

CloudSyncHomeLine::CloudSyncHomeLine(CloudSyncSource& source, std::function<void()> open, QWidget* parent)
    : QWidget(parent), m_source(source), m_open(std::move(open))
{
    setObjectName(QStringLiteral("cloudSyncHomeLine"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new RowButton(this);
    m_button->contentLayout()->setSpacing(4);
    m_icon = new QLabel(m_button);
    m_text = pageLabel(QString(), pageFont(TextStyle::caption, 10), m_button);
    // The status text comes from the engine and may hold a file's name.
    m_text->setTextFormat(Qt::PlainText);
    m_button->addContent(m_icon, 0, Qt::AlignVCenter);
    m_button->addContent(m_text, 0, Qt::AlignVCenter);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(m_button, &RowButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a line made without an action ignores the
        // click.
        if (m_open)
            m_open();
    });
    connect(&m_source, &CloudSyncSource::changed, this, &CloudSyncHomeLine::refresh);
    // The signal covers later changes only; this call fills the line for the first time.
    refresh();
}

QColor CloudSyncHomeLine::textColor() const
{
    if (m_attention)
        return onNavyAmber();
    QColor faded = onNavyText();
    faded.setAlphaF(0.78f);
    return faded;
}

void CloudSyncHomeLine::refresh()
{
    const CloudSyncIndicator indicator = cloudSyncIndicator(m_source);
    setVisible(indicator.homeLineShown);
    // Must be set before textColor() is called below, which picks amber or faded white from it.
    m_attention = indicator.attention;
    m_symbol = indicator.symbol;
    m_text->setText(indicator.homeLineText);
    m_button->setToolTip(indicator.homeLineHelp);
    // The words sit in a child label, so the button itself is given them as its name for screen
    // readers.
    m_button->setAccessibleName(indicator.homeLineText);
    const QColor color = textColor();
    kit::setTextColor(m_text, color);
    // The symbol as tall as the caption's letters, at the page's zoom.
    const int size = kit::zoomedPixels(11, ZoomEnvironment::zoom(this));
    // The colour is drawn into the pixmap, so it is made anew on each refresh to match the text.
    m_icon->setPixmap(symbolPixmap(m_symbol, QSize(size, size), color));
}

} // namespace qvl
