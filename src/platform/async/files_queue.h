#pragma once

#include "platform/async/task.h"
#include "platform/serial_queue.h"

#include <memory>

namespace qvl {

// The one queue on which sync state files and conflict copies are read and
// written, in the order the work was queued; made on first use.
SerialQueue& syncFilesQueue();

// `co_await idle(queue)`: resumes the task on the main thread once all work
// queued on `queue` before it has run. The worker only posts; it never waits
// for the main thread.
class QueueIdleAwaiter {
public:
    explicit QueueIdleAwaiter(SerialQueue& queue) : m_queue(queue) {}
    ~QueueIdleAwaiter() { *m_alive = false; }
    QueueIdleAwaiter(const QueueIdleAwaiter&) = delete;
    QueueIdleAwaiter& operator=(const QueueIdleAwaiter&) = delete;

    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        auto state = async_detail::stateOf(h);
        m_queue.async([state, h, alive = m_alive] { async_detail::resumeLater(state, h, alive); });
    }
    void await_resume() const noexcept {}

private:
    SerialQueue& m_queue;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

inline QueueIdleAwaiter idle(SerialQueue& queue)
{
    return QueueIdleAwaiter(queue);
}

} // namespace qvl
