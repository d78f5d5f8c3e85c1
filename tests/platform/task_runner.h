#pragma once

#include <chrono>

#include "platform/async/task.h"

#include "common/delivered_events.h"
#include "common/manual_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace qvl::test {

// Pumps Qt's queue (where pool threads post their answers) and the manual
// scheduler until `done` holds or `bound` passes (twenty seconds unless the
// work waited for is known to be heavy); the clock stays.
template <typename Pred>
bool pumpUntil(ManualScheduler& scheduler, Pred done, std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < bound.count()) {
        scheduler.runUntilIdle();
        if (done())
            break;
        QCoreApplication::processEvents();
        // Leaves the cores to the pool threads being waited for.
        if (!done())
            QThread::msleep(1);
    }
    return done();
}

// Runs what falls due on the scheduler and Qt's queue for at least `ms` of
// wall time and until the work started on pool threads has come back: the
// pool idle, nothing left due and the queue quiet. A loaded machine makes it
// take longer, not return early. It is what a test needs before checking
// that something did not happen; what should happen is waited for with
// `pumpUntil`. A pool kept busy (a job held by the test) ends the wait after
// `kBoundMs`. The clock stays.
inline void settle(ManualScheduler& scheduler, int ms = 200)
{
    constexpr int kBoundMs = 20000;
    DeliveredEvents delivered;
    QElapsedTimer clock;
    clock.start();
    int quietTurns = 0;
    for (;;) {
        scheduler.runUntilIdle();
        const bool quiet = delivered.quietTurn() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        quietTurns = quiet ? quietTurns + 1 : 0;
        if ((quietTurns >= 2 && clock.elapsed() >= ms) || clock.elapsed() >= kBoundMs)
            return;
        // Leaves the cores to the pool threads being waited for.
        QThread::msleep(1);
    }
}

template <typename T>
struct TaskOutcome {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
Task<void> captureOutcome(Task<T> task, std::shared_ptr<TaskOutcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value.emplace();
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// Runs a task to its end on the manual scheduler without moving the clock,
// and answers its value or rethrows its exception. A task that has not
// finished within `bound` ends with this call: left running, a late step
// of it (a worker's answer coming in) would touch the scheduler and the
// objects it works on after the test that made them has freed them.
template <typename T>
T runTask(ManualScheduler& scheduler, Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    auto out = std::make_shared<TaskOutcome<T>>();
    QObject owner;
    (void)spawn(&owner, captureOutcome(std::move(task), out), scheduler);
    if (!pumpUntil(scheduler, [&out] { return out->done; }, bound))
        throw std::runtime_error("the task did not finish");
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}

} // namespace qvl::test
