#pragma once

// An action run once on the next turn of the event loop, however often it
// was asked for until then: a burst of store changes (an import, an undo of
// many edits) redraws a page once. Nothing runs once the context object is
// gone. Main thread only.

#include <functional>

class QObject;

namespace qvl {

class CoalescedCall {
public:
    CoalescedCall(QObject* context, std::function<void()> action);

    void schedule();
    bool isPending() const { return m_pending; }

private:
    QObject* m_context;
    std::function<void()> m_action;
    bool m_pending = false;
};

} // namespace qvl
