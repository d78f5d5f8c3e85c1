#pragma once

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
// countdown and the pinch watchdog. The application uses `mainThread()`
// (Qt timers); tests pass a scheduler whose clock they move by hand.
class TaskScheduler {
public:
    virtual ~TaskScheduler() = default;

    // Runs `task` once, on the main thread, `delay` from now, unless the
    // returned handle is destroyed first.
    virtual std::unique_ptr<ScheduledTask> schedule(std::chrono::milliseconds delay,
                                                    std::function<void()> task) = 0;

    // The process's scheduler over Qt timers; call on the main thread.
    static TaskScheduler& mainThread();
};

} // namespace qvl
