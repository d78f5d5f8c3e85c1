#include "views/sync/cloud_sync_toolbar_button.h"

#include "model/localization.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "views/sync/cloud_sync_indicator.h"
#include "views/sync/cloud_sync_source.h"

#include <QEvent>

namespace qvl {

CloudSyncToolbarButton::CloudSyncToolbarButton(CloudSyncSource& source, QWidget* parent)
    : QToolButton(parent), m_source(source)
{
    setObjectName(QStringLiteral("cloudSyncToolbarButton"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    connect(&m_source, &CloudSyncSource::changed, this, &CloudSyncToolbarButton::refresh);
    refresh();
}

QColor CloudSyncToolbarButton::symbolColor() const
{
    return m_attention ? kit::warning(palette()) : palette().color(QPalette::ButtonText);
}

void CloudSyncToolbarButton::updateLook()
{
    // The whole label, title and symbol, turns amber; the normal colour is
    // the toolbar's own.
    QPalette own;
    if (m_attention)
        own.setColor(QPalette::ButtonText, kit::warning(palette()));
    // Only the text colour is set; every other colour is the toolbar's.
    setPalette(own);
    setIcon(symbolIcon(m_symbol, symbolColor()));
}

void CloudSyncToolbarButton::refresh()
{
    const CloudSyncIndicator indicator = cloudSyncIndicator(m_source);
    m_attention = indicator.attention;
    m_symbol = indicator.symbol;
    setText(indicator.label);
    setAccessibleName(indicator.label);
    // The status text comes from the engine and may hold a file's name.
    setToolTip(indicator.toolbarHelp.toHtmlEscaped());
    updateLook();
}

void CloudSyncToolbarButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_updating) {
        m_updating = true;
        updateLook();
        m_updating = false;
    }
}

} // namespace qvl
