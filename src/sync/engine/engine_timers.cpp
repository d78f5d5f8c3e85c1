#include "sync/engine/engine_timers.h"

#include "platform/task_scheduler.h"

namespace qvl {

namespace engine_timers {
namespace {

constexpr auto fetchInterval = std::chrono::milliseconds(300'000);
constexpr auto foregroundFetchGap = std::chrono::milliseconds(60'000);
// How often the clocks are compared to tell a wake from sleep, and by how
// much more the wall clock must have run than the program's timers.
constexpr auto wakeCheckInterval = std::chrono::milliseconds(30'000);
constexpr qint64 sleptAtLeastMs = 60'000;

} // namespace
} // namespace engine_timers

EngineTimers::EngineTimers(TaskScheduler& scheduler) : m_scheduler(scheduler) {}

EngineTimers::~EngineTimers() = default;

void EngineTimers::start(std::function<void()> tick, std::function<void()> woke)
{
    m_tick = std::move(tick);
    m_woke = std::move(woke);
    scheduleFetchTick();
    m_wakeCheckElapsed = m_scheduler.elapsed();
    m_wakeCheckDate = m_scheduler.currentDateTime();
    scheduleWakeCheck();
}

void EngineTimers::noteForegroundFetch()
{
    m_lastForegroundFetch = m_scheduler.elapsed();
}

bool EngineTimers::takeForegroundFetch()
{
    const auto now = m_scheduler.elapsed();
    if (m_lastForegroundFetch && now - *m_lastForegroundFetch <= engine_timers::foregroundFetchGap)
        return false;
    m_lastForegroundFetch = now;
    return true;
}

void EngineTimers::scheduleWakeCheck()
{
    m_wakeTimer = m_scheduler.schedule(engine_timers::wakeCheckInterval, [this] {
        const auto elapsed = m_scheduler.elapsed();
        const QDateTime date = m_scheduler.currentDateTime();
        const qint64 timers = (elapsed - m_wakeCheckElapsed).count();
        const qint64 wall = m_wakeCheckDate.msecsTo(date);
        m_wakeCheckElapsed = elapsed;
        m_wakeCheckDate = date;
        scheduleWakeCheck();
        // The monotonic clock stands still while the computer sleeps; the
        // wall clock does not.
        if (wall - timers >= engine_timers::sleptAtLeastMs)
            m_woke();
    });
}

void EngineTimers::scheduleFetchTick()
{
    m_fetchTimer = m_scheduler.schedule(engine_timers::fetchInterval, [this] {
        scheduleFetchTick();
        m_tick();
    });
}

} // namespace qvl
