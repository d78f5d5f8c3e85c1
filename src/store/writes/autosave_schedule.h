#pragma once

// When the open database is written in the background: the quiet wait after
// an edit, cut so that it never ends later than the longest wait after the
// first edit not yet written; the hold the quit question puts on it; the
// retry of a save that failed; and the one write at a time, a write asked
// for while another runs waiting as pending.
//
// The schedule decides when; what is written, and where, is its target's
// (`autosaveDue`). Main thread only.

#include "platform/task_scheduler.h"
#include "store/store_timings.h"

#include <chrono>
#include <optional>
#include <utility>

namespace qvl {

class AutosaveSchedule {
public:
    class Target {
    public:
        // A wait ended (the quiet wait, the longest wait or a retry), or the
        // hold ended on an autosave that came due meanwhile.
        virtual void autosaveDue() = 0;

    protected:
        ~Target() = default;
    };

    explicit AutosaveSchedule(Target& target);
    AutosaveSchedule(const AutosaveSchedule&) = delete;
    AutosaveSchedule& operator=(const AutosaveSchedule&) = delete;

    const StoreTimings& timings() const { return m_timings; }
    void setTimings(const StoreTimings& timings) { m_timings = timings; }
    // The clock of the waits; none is the main thread's. Waits under way
    // are cancelled.
    void setScheduler(TaskScheduler* scheduler);

    // An edit was made: the quiet wait starts again, no longer than what is
    // left of the longest wait since the first edit not yet written.
    void editMade();
    // Every edit made so far is on its way to the file: the longest wait
    // starts again with the next one.
    void handedToWrite() { m_firstUnsavedEditAt.reset(); }
    bool isScheduled() const { return m_quietWait.isActive(); }
    void stop() { m_quietWait.stop(); }

    // While held, an autosave that comes due waits for the hold's end.
    bool isHeld() const { return m_held; }
    // True when the hold ended on an autosave that came due meanwhile: the
    // caller runs it.
    [[nodiscard]] bool setHeld(bool held);
    // True when held: the autosave due now is kept for the hold's end.
    [[nodiscard]] bool keepForHoldsEnd();

    // A save failed: tried again after the retry's wait.
    void retryLater() { m_retry.start(m_timings.saveRetryMs); }
    void stopRetrying() { m_retry.stop(); }
    bool isRetryScheduled() const { return m_retry.isActive(); }

    // One background write at a time. False when one runs: this one waits
    // as pending.
    [[nodiscard]] bool beginWrite();
    // The write ended; the next may begin.
    void endWrite() { m_writeInFlight = false; }
    // True when a write was asked for while the last one ran (no longer
    // pending): the caller asks for it again.
    [[nodiscard]] bool takePending() { return std::exchange(m_writePending, false); }
    bool isWriteInFlight() const { return m_writeInFlight; }

private:
    Target& m_target;
    StoreTimings m_timings;
    TaskScheduler* m_scheduler = nullptr;
    OneShotTimer m_quietWait;
    OneShotTimer m_retry;
    // When the oldest edit not yet handed to a write was made (the
    // scheduler's clock); none when every edit is on its way to the file.
    std::optional<std::chrono::milliseconds> m_firstUnsavedEditAt;
    bool m_held = false;
    bool m_cameDueWhileHeld = false;
    bool m_writeInFlight = false;
    bool m_writePending = false;
};

} // namespace qvl
