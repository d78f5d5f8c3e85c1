/*
 * Runs queued tasks one after another on a single worker thread. Callers push tasks under m_mutex
 * and wake run(), which takes them from the front and executes them with the mutex released, so a
 * task may itself call async().
 */
#include "platform/serial_queue.h"

namespace qvl {

// m_thread is declared last, so the members that run() uses exist before it starts.
SerialQueue::SerialQueue(QString label)
    : m_label(std::move(label)), m_thread([this] { run(); })
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void SerialQueue::sync(std::function<void()> task)
{
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        task();
        // Signalled under the lock: the waiting caller owns doneMutex and doneSignal on its stack
        // and may destroy them once it sees done.
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void SerialQueue::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_tasks.empty() && !m_running; });
}

void SerialQueue::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Stopping counts only once the deque is empty, so queued tasks still run.
            if (m_tasks.empty()) {
                if (m_stopping)
                    return;
                continue;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            m_running = true;
        }
        task();
        // What the task holds goes before the queue is idle: a caller that
        // waits for it may count on the task's copies being gone.
        task = nullptr;
        {
            std::lock_guard lock(m_mutex);
            m_running = false;
            if (m_tasks.empty())
                m_idle.notify_all();
        }
    }
}

} // namespace qvl
