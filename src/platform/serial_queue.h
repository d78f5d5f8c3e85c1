#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qvl {

// One background thread that runs tasks one at a time, in the order they were
// queued. Used for work that must never overlap, such as writing database
// files. Tasks must not touch objects of the main thread; they hand results
// back with a queued call.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue(); // runs the tasks already queued, then stops

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }

    // Queues a task and returns at once.
    void async(std::function<void()> task);
    // Queues a task and waits until it has run (after every task queued
    // before it). Must not be called from a task of the same queue.
    void sync(std::function<void()> task);
    // Waits until every task queued so far has run.
    void waitUntilIdle();

private:
    void run();

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace qvl
