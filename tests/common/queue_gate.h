#pragma once

// Holds the store's writes queue shut until the test opens it, so that a
// test can look at the main thread while whole-document work is waiting to
// run. Opened from the main thread's event loop, it shows that the loop ran
// during the work; a watchdog opens it after ten seconds all the same, so a
// store that blocked the main thread fails the test instead of hanging it.

#include "store/database_store.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qvl::test {

class QueueGate {
public:
    QueueGate()
    {
        DatabaseStore::writesQueue().async([this] {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
            m_open = true;
            m_passed = true;
            m_changed.notify_all();
        });
    }
    QueueGate(const QueueGate&) = delete;
    QueueGate& operator=(const QueueGate&) = delete;
    ~QueueGate()
    {
        open();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_passed; });
    }

    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_passed = false;
};

} // namespace qvl::test
