/*
 * The first request queues a zero timer and sets a flag, and further requests return early until
 * the timer fires.
 */
#include "ui/coalesced_call.h"

#include <QObject>
#include <QTimer>

namespace qvl {

CoalescedCall::CoalescedCall(QObject* context, std::function<void()> action)
    : m_context(context), m_action(std::move(action))
{
}

void CoalescedCall::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    // The lambda keeps a bare pointer to this object, which must therefore live as long as the
    // context.
    QTimer::singleShot(0, m_context, [this] {
        // Cleared before the action runs, so the action can itself schedule another run.
        m_pending = false;
        m_action();
    });
}

} // namespace qvl
