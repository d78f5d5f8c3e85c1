#include "store/writes/autosave_schedule.h"

#include <algorithm>
#include <utility>

namespace qvl {

AutosaveSchedule::AutosaveSchedule(Target& target)
    : m_target(target), m_quietWait([this] { m_target.autosaveDue(); }), m_retry([this] { m_target.autosaveDue(); })
{
}

void AutosaveSchedule::setScheduler(TaskScheduler* scheduler)
{
    m_scheduler = scheduler;
    m_quietWait.setScheduler(scheduler);
    m_retry.setScheduler(scheduler);
    m_firstUnsavedEditAt.reset();
}

void AutosaveSchedule::editMade()
{
    // Each edit restarts the quiet wait, so that a run of typing is written
    // once; but a coach keying results steadily never pauses that long, and
    // the edits would reach the file only at the first pause.
    const TaskScheduler& clock = m_scheduler ? *m_scheduler : TaskScheduler::mainThread();
    const std::chrono::milliseconds now = clock.elapsed();
    if (!m_firstUnsavedEditAt)
        m_firstUnsavedEditAt = now;
    // Never shorter than the quiet wait itself: a quiet wait set longer
    // keeps its length.
    const std::chrono::milliseconds longest(std::max(m_timings.autosaveLongestWaitMs, m_timings.autosaveMs));
    const std::chrono::milliseconds left = longest - (now - *m_firstUnsavedEditAt);
    m_quietWait.start(std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(m_timings.autosaveMs)));
}

bool AutosaveSchedule::setHeld(bool held)
{
    if (m_held == held)
        return false;
    m_held = held;
    return !held && std::exchange(m_cameDueWhileHeld, false);
}

bool AutosaveSchedule::keepForHoldsEnd()
{
    if (!m_held)
        return false;
    m_cameDueWhileHeld = true;
    return true;
}

bool AutosaveSchedule::beginWrite()
{
    if (m_writeInFlight) {
        m_writePending = true;
        return false;
    }
    m_writeInFlight = true;
    handedToWrite();
    return true;
}

} // namespace qvl
