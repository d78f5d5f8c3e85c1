#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace qvl {

// A pending one-shot task. Destroying the handle cancels the task; a task
// that already ran is not affected. The task may destroy its own handle
// while it runs.
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
};

// Runs short delayed work on the main thread: the zoom indicator's hide
// countdown, the pinch watchdog and the store's autosave. The application
// uses `mainThread()` (Qt timers); tests pass a scheduler whose clock they
// move by hand.
class TaskScheduler {
public:
    virtual ~TaskScheduler() = default;

    // Runs `task` once, on the main thread, `delay` from now, unless the
    // returned handle is destroyed first.
    virtual std::unique_ptr<ScheduledTask> schedule(std::chrono::milliseconds delay,
                                                    std::function<void()> task) = 0;

    // Runs `task` on the main thread on the next turn, after work posted
    // before it; it cannot be cancelled.
    virtual void post(std::function<void()> task) = 0;

    // A monotonic clock: time since some fixed start, never going back.
    virtual std::chrono::milliseconds elapsed() const = 0;

    // The wall-clock moment, in UTC. Dates that get stored come from here so
    // that tests can fix them.
    virtual QDateTime currentDateTime() const { return QDateTime::currentDateTimeUtc(); }

    // The process's scheduler over Qt timers; call on the main thread.
    static TaskScheduler& mainThread();
};

// A restartable one-shot timer on a scheduler: `start` replaces a pending
// run, `stop` cancels it. Main thread only.
class OneShotTimer {
public:
    explicit OneShotTimer(std::function<void()> timeout) : m_timeout(std::move(timeout)) {}

    // The scheduler of later starts; none is the main thread's. A pending
    // run is cancelled.
    void setScheduler(TaskScheduler* scheduler)
    {
        m_pending.reset();
        m_scheduler = scheduler;
    }
    void start(std::chrono::milliseconds delay)
    {
        TaskScheduler& scheduler = m_scheduler ? *m_scheduler : TaskScheduler::mainThread();
        m_pending = scheduler.schedule(delay, [this] {
            // Released first: the timeout may start the timer again.
            m_pending.reset();
            m_timeout();
        });
    }
    void start(int delayMs) { start(std::chrono::milliseconds(delayMs)); }
    void stop() { m_pending.reset(); }
    bool isActive() const { return m_pending != nullptr; }

private:
    std::function<void()> m_timeout;
    TaskScheduler* m_scheduler = nullptr;
    std::unique_ptr<ScheduledTask> m_pending;
};

} // namespace qvl
