/*
 * Holds a page's content in a scroll area and replaces it as a whole instead of updating it. Zoom
 * and palette events ask for this through `scheduleRebuild`; `rebuild` then makes a new content
 * widget, has the subclass fill it in `build` and swaps it in. The constructor builds nothing,
 * because the subclass's `build` cannot be reached from there, so the first build has to be asked
 * for.
 */
#include "views/database/database_page_frame.h"

#include "model/localization.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qvl {

DatabasePageFrame::DatabasePageFrame(QWidget* parent) : QWidget(parent), m_scroll(new QScrollArea(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A window narrower than the page's cards scrolls sideways rather than
    // cutting off the last column (the Export page's three).
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_scroll);
}

bool DatabasePageFrame::event(QEvent* event)
{
    // `m_zoom` is the zoom of the last build, so an event that leaves it the same asks for
    // nothing.
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom)
        scheduleRebuild();
    return QWidget::event(event);
}

void DatabasePageFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

void DatabasePageFrame::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct `rebuild` in the meantime has cleared the flag, and the page is not built
        // twice.
        if (m_rebuildPending)
            rebuild();
    });
}

void DatabasePageFrame::rebuild()
{
    m_rebuildPending = false;
    m_zoom = ZoomEnvironment::zoom(this);
    // Read before the swap, which can move the scroll bar.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pageContent"));
    auto* column = new QVBoxLayout(content);
    const int margin = kit::zoomedPixels(20, m_zoom);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(14);
    build(column);
    column->addStretch(1);
    // `takeWidget` hands the old content back to the caller, who must delete it; on the first
    // build it gives null.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    // The scroll bar limits the value to its range, so a page that became shorter ends at its
    // bottom.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QPushButton* titledSymbolButton(const QString& title, const QString& symbol, QWidget* parent)
{
    QString text = localized(title);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* button = new QPushButton(text, parent);
    if (!symbol.isEmpty())
        button->setIcon(kit::symbol(symbol, button->palette().color(QPalette::ButtonText)));
    return button;
}

} // namespace qvl
