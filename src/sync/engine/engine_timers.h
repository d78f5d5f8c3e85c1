#pragma once

// The clocks that wake the engine by themselves: the fetch every 300 s, the
// check every 30 s that tells a wake from sleep (the wall clock ran on while
// this program's timers did not), and when the last foreground fetch
// started, so that coming to the front fetches at most once a minute.
// Main thread only.

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qvl {

class ScheduledTask;
class TaskScheduler;

class EngineTimers {
public:
    explicit EngineTimers(TaskScheduler& scheduler);
    ~EngineTimers();

    // Starts both timers: `tick` at every fetch interval, `woke` after the
    // computer slept. Each runs inside the timer's callback.
    void start(std::function<void()> tick, std::function<void()> woke);
    // The fetch timer goes (the engine is ending).
    void stopFetchTick() { m_fetchTimer.reset(); }

    // A fetch starts now in the foreground (or by the timer, or on waking).
    void noteForegroundFetch();
    // Coming to the front fetches when the last fetch is a minute old; the
    // fetch is noted when due.
    bool takeForegroundFetch();
    const std::optional<std::chrono::milliseconds>& lastForegroundFetch() const { return m_lastForegroundFetch; }

private:
    void scheduleFetchTick();
    void scheduleWakeCheck();

    TaskScheduler& m_scheduler;
    std::function<void()> m_tick;
    std::function<void()> m_woke;
    std::unique_ptr<ScheduledTask> m_fetchTimer;
    std::unique_ptr<ScheduledTask> m_wakeTimer;
    // Both clocks at the last wake check.
    std::chrono::milliseconds m_wakeCheckElapsed{0};
    QDateTime m_wakeCheckDate;
    // Monotonic; none is the distant past.
    std::optional<std::chrono::milliseconds> m_lastForegroundFetch;
};

} // namespace qvl
