// Quitting: whether edits of this computer are still unsent, and the drain
// that diffs and sends them within the time the application allows.

#include "sync/engine/mac_cloud_sync.h"

#include "platform/async/background.h"
#include "platform/async/files_queue.h"

namespace qvl {

// Edits made while sync is off, has no engine or has not finished its first merge are not counted
// here: the answer is then false whatever is waiting.
bool MacCloudSync::hasUnsentChanges() const
{
    if (!m_published.isEnabled() || !m_context.engine() || !m_saved.meta().firstMergeDone)
        return false;
    // An edit counts at each stage of its way out: a diff scheduled or running, a dataset marked
    // dirty, a send under way, or a change still pending in the engine.
    return m_outgoing.diffScheduled() || m_outgoing.diffRunning() || m_outgoing.hasDirty() || m_outgoing.sending() >= 1
        || !m_context.engine()->pendingRecordZoneChanges().isEmpty();
}

Task<void> MacCloudSync::drainPendingSends(double timeoutSeconds)
{
    using namespace std::chrono_literals;
    // With nothing to send through, the state is still saved and the files queue waited for.
    if (!m_published.isEnabled() || !m_context.engine()) {
        m_saved.saveState();
        co_await idle(m_files.filesQueue());
        co_return;
    }
    // Serial and deadline are fixed before the first wait. If waiting for a running diff takes 2
    // of 5 seconds, the sending loop has at most 3 left.
    const quint64 serial = m_context.engineSerial();
    const auto deadline = m_context.scheduler().elapsed() + delayFromSeconds(timeoutSeconds);
    m_outgoing.cancelDiff();
    while (m_outgoing.diffRunning() && m_context.scheduler().elapsed() < deadline)
        (void)co_await sleep(50ms);
    if (m_saved.meta().firstMergeDone && m_context.engineSerial() == serial)
        co_await m_outgoing.runLocalDiff();
    if (m_published.isOffline() || m_reports.reach().sendsPausedForServerSetup) {
        m_saved.saveState();
        co_await idle(m_files.filesQueue());
        co_return;
    }
    if (m_context.engineSerial() == serial && !m_context.engine()->pendingRecordZoneChanges().isEmpty()) {
        // Launched, not awaited, so that the loop below can stop at the deadline while the send is
        // still running.
        launch(drainSend(serial));
        while (m_context.scheduler().elapsed() < deadline && m_context.engineSerial() == serial) {
            // Both must hold: an empty pending list with a send still counted is not finished.
            if (m_context.engine()->pendingRecordZoneChanges().isEmpty() && m_outgoing.sending() < 1)
                break;
            (void)co_await sleep(100ms);
        }
    }
    // Saving comes after the deadline and is not bounded by it.
    m_saved.saveState();
    co_await idle(m_files.filesQueue());
}

Task<void> MacCloudSync::drainSend(quint64 serial)
{
    (void)co_await m_attachment.engineCall(serial, true);
}

} // namespace qvl
