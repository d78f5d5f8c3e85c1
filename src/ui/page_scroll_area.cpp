/*
 * Reports a width hint made of the content's own width plus room for the scroll bar, so a parent
 * layout can keep the column whole. The hints are computed afresh at each call; a new content or a
 * layout request from it tells the parent to ask again.
 */
#include "ui/page_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

namespace qvl {

PageScrollArea::PageScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void PageScrollArea::setContent(QWidget* content)
{
    setWidget(content);
    if (content)
        content->installEventFilter(this);
    updateGeometry();
}

int PageScrollArea::chromeWidth() const
{
    // Room for the vertical scroll bar whether or not it shows now, so that
    // its appearing never makes the content too narrow.
    return 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

QSize PageScrollArea::minimumSizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::minimumSizeHint();
    // Asking for 0 by 0 yields the smallest size the content accepts: 300 wide with a 15 wide bar
    // and no frame makes 315.
    const int width = QLayout::closestAcceptableSize(content, QSize(0, 0)).width();
    return {width + chromeWidth(), QScrollArea::minimumSizeHint().height()};
}

QSize PageScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    return {content->sizeHint().width() + chromeWidth(), QScrollArea::sizeHint().height()};
}

bool PageScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace qvl
