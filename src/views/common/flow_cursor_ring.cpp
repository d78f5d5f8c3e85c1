/*
 * Keeps one overlay widget around the grid's current cell. follow() looks up the cell's widget in
 * m_cells and moves the event filter to it; place() then fits the overlay, and runs again when
 * that widget moves, resizes, shows or hides. paintEvent only draws.
 */
#include "views/common/flow_cursor_ring.h"

#include "ui/flow_context.h"
#include "ui/focus_ring.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace qvl {

FlowCursorRing::FlowCursorRing(FlowContext* context, QWidget* host) : QWidget(host), m_context(context)
{
    setObjectName(QStringLiteral("flowCursorRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    if (context)
        connect(context, &FlowContext::currentChanged, this, &FlowCursorRing::follow);
}

void FlowCursorRing::setCellWidget(const FlowFocus& cell, QWidget* widget)
{
    m_cells.insert(cell, widget);
    follow();
}

void FlowCursorRing::clearCells()
{
    m_cells.clear();
    follow();
}

QWidget* FlowCursorRing::target() const
{
    return isVisibleTo(parentWidget()) ? m_target.data() : nullptr;
}

void FlowCursorRing::follow()
{
    QWidget* next = nullptr;
    // A text cell, or one with no registered widget, leaves `next` null, and place() then hides
    // the ring.
    if (m_context && m_context->at() && m_context->atKind() && *m_context->atKind() != FlowCellKind::text)
        next = m_cells.value(*m_context->at()).data();
    if (next != m_target) {
        if (m_target)
            m_target->removeEventFilter(this);
        m_target = next;
        if (m_target)
            m_target->installEventFilter(this);
    }
    place();
}

void FlowCursorRing::place()
{
    QWidget* host = parentWidget();
    if (!m_target || !host || !m_target->isVisibleTo(host)) {
        hide();
        return;
    }
    const int margin = kGap + kWidth;
    const QPoint topLeft = m_target->mapTo(host, QPoint(0, 0));
    QRect rect(topLeft, m_target->size());
    // The margin is 4, so a cell of 20 by 20 at (10, 10) gives 28 by 28 at (6, 6), cut off at the
    // host's edges.
    setGeometry(rect.adjusted(-margin, -margin, margin, margin).intersected(host->rect()));
    raise();
    show();
    update();
}

bool FlowCursorRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        case QEvent::Destroy:
            m_target = nullptr;
            hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FlowCursorRing::paintEvent(QPaintEvent*)
{
    if (!m_target || !parentWidget())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Measured from the target, because clipping may have cut this widget's own margin.
    const QPoint topLeft = m_target->mapTo(parentWidget(), QPoint(0, 0)) - pos();
    const QRectF inner(topLeft, m_target->size());
    const double half = kWidth / 2.0;
    // The pen straddles its path: 3 pixels out, a 2-pixel stroke covers 2 to 4, which just fills
    // the margin.
    const QRectF ring = inner.adjusted(-kGap - half, -kGap - half, kGap + half, kGap + half);
    QPen pen(FocusRing::ringColor(palette()), kWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, 4, 4);
}

} // namespace qvl
