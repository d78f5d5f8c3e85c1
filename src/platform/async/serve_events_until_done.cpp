#include "platform/async/serve_events_until_done.h"

#include <QEventLoop>
#include <QMetaObject>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace qvl {

std::exception_ptr serveEventsUntilDone(const std::function<void(std::function<void()>)>& start,
                                        std::function<void()> job)
{
    struct Completion {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::exception_ptr exception;
    };
    auto completion = std::make_shared<Completion>();
    QEventLoop loop;
    QEventLoop* loopPointer = &loop;
    start([completion, loopPointer, job = std::move(job)] {
        try {
            job();
        } catch (...) {
            completion->exception = std::current_exception();
        }
        // Posted before `done`: the loop outlives the wait below, so it is
        // still there; the quit is dropped with it when it is never needed.
        QMetaObject::invokeMethod(loopPointer, [loopPointer] { loopPointer->quit(); }, Qt::QueuedConnection);
        const std::lock_guard lock(completion->mutex);
        completion->done = true;
        completion->finished.notify_all();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the application quits; the job still ends
    // before its results are used.
    std::unique_lock lock(completion->mutex);
    completion->finished.wait(lock, [&] { return completion->done; });
    return completion->exception;
}

} // namespace qvl
