#include "ui/flow_field_tracker.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace qvl {

namespace {

// Switching windows or opening a popup takes the keyboard focus away only for
// a while: the field still counts as focused. Getting the focus back counts,
// also when it is the first focus of a window that became active.
bool countsAsFocusLoss(const QEvent* event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

void selectAllInFocusedFieldLater()
{
    QTimer::singleShot(0, qApp, [] {
        if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            field->selectAll();
    });
}

FlowFieldTracker::FlowFieldTracker(QLineEdit* field) : QObject(field), m_field(field)
{
    m_field->installEventFilter(this);
    m_ownFocus = m_field->hasFocus();
    m_lastFocusedNow = isFocusedNow();
}

void FlowFieldTracker::setFlow(const std::optional<FlowFieldFocus>& flow)
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_flow = flow;
    m_context = flow ? flow->binding : nullptr;
    if (m_context) {
        m_connections << connect(m_context, &FlowContext::focusRequested, this, [this](const FlowFocus& cell) {
            if (m_flow && cell == m_flow->key && !m_field->hasFocus())
                m_field->setFocus(Qt::OtherFocusReason);
            reevaluate();
        });
        m_connections << connect(m_context, &FlowContext::focusReleased, this, [this] {
            if (m_field->hasFocus())
                m_field->clearFocus();
            reevaluate();
        });
    }
    reevaluate();
}

bool FlowFieldTracker::isFocusedNow() const
{
    if (m_flow)
        return m_context && m_context->field() == m_flow->key;
    return m_ownFocus;
}

std::optional<FlowFocus> FlowFieldTracker::cellOfField(const QWidget* widget, const FlowContext* context)
{
    if (!widget || !context)
        return std::nullopt;
    for (const FlowFieldTracker* tracker : widget->findChildren<FlowFieldTracker*>(Qt::FindDirectChildrenOnly)) {
        if (tracker->m_flow && tracker->m_context == context)
            return tracker->m_flow->key;
    }
    return std::nullopt;
}

bool FlowFieldTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn) {
            m_ownFocus = true;
            if (m_context && m_flow && m_context->field() != m_flow->key)
                m_context->setField(m_flow->key);
            reevaluate();
        } else if (event->type() == QEvent::FocusOut && countsAsFocusLoss(event)) {
            m_ownFocus = false;
            // The focus going straight into another field of the same grid (a
            // click into another row's field) is that field's to announce,
            // which ends this one: released first, the grid would tell every
            // field to give the focus up, the one just clicked too.
            const bool toSibling = m_context && cellOfField(QApplication::focusWidget(), m_context).has_value();
            if (m_context && m_flow && m_context->field() == m_flow->key && !toSibling)
                m_context->setField(std::nullopt);
            reevaluate();
        }
    }
    return QObject::eventFilter(watched, event);
}

void FlowFieldTracker::reevaluate()
{
    const bool now = isFocusedNow();
    if (now == m_lastFocusedNow)
        return;
    m_lastFocusedNow = now;
    if (now)
        selectAllInFocusedFieldLater();
    Q_EMIT focusedNowChanged(now);
}

} // namespace qvl
