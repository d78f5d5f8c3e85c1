#include "sync/engine/outgoing_changes.h"

#include "platform/task_scheduler.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"

namespace qvl {

OutgoingChanges::OutgoingChanges(EngineContext& context, SavedState& saved) : m_context(context), m_saved(saved) {}

void OutgoingChanges::noteLocalChange(const std::set<SyncDataset>& datasets)
{
    // The engine's own writes are no edits.
    if (m_context.writingDepth() > 0 || datasets.empty())
        return;
    const QDateTime now = m_context.scheduler().currentDateTime();
    if (!m_hooks.runsForOpenDatabase())
        return;
    for (SyncDataset dataset : datasets) {
        m_saved.touchedAt()[dataset] = now;
        m_dirty.insert(dataset);
    }
    m_saved.persistTouchedAt();
    m_context.wantDiff(1.5);
}

void OutgoingChanges::scheduleDiff(double seconds)
{
    if (!m_context.engine() || !m_saved.meta().firstMergeDone)
        return;
    m_diffTask.cancel();
    m_diffScheduled = true;
    m_diffTask = m_context.start(deferredDiff(delayFromSeconds(seconds)));
}

void OutgoingChanges::cancelDiff()
{
    m_diffTask.cancel();
    m_diffTask = TaskHandle();
    m_diffScheduled = false;
}

Task<void> OutgoingChanges::deferredDiff(std::chrono::milliseconds delay)
{
    TaskHandle self = co_await currentTask();
    if (delay.count() > 0)
        (void)co_await sleep(delay);
    if (self.isCancelled())
        co_return;
    m_diffScheduled = false;
    co_await m_hooks.runLocalDiff();
}

Task<qint64> OutgoingChanges::diffExclusively(SyncDataset dataset, bool firstMerge)
{
    co_return co_await m_context.exclusively(std::bind_front(m_hooks.diffDataset, dataset, firstMerge));
}

Task<void> OutgoingChanges::runLocalDiff()
{
    // Before the first merge the join does the comparing.
    if (m_diffRunning || !m_context.engine() || !m_saved.meta().firstMergeDone)
        co_return;
    if (!m_dirty.empty() && !m_hooks.saveFileBeforeSending()) {
        m_hooks.updateStatus();
        co_return;
    }
    m_diffRunning = true;
    while (m_context.engine()) {
        // From the start of the order each time: a dataset made dirty
        // meanwhile is diffed in this run, an earlier one first.
        std::optional<SyncDataset> next;
        for (SyncDataset dataset : allCases<SyncDataset>()) {
            if (m_dirty.contains(dataset)) {
                next = dataset;
                break;
            }
        }
        if (!next)
            break;
        m_dirty.erase(*next);
        (void)co_await diffExclusively(*next, false);
    }
    m_hooks.updateStatus();
    m_diffRunning = false;
}

void OutgoingChanges::restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset)
{
    if (!taken || m_saved.touchedAt().contains(dataset))
        return;
    m_saved.touchedAt()[dataset] = *taken;
    m_saved.persistTouchedAt();
}

} // namespace qvl
