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

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace qvl::test {

// How long a test waits on work of ordinary size (a few records, a request
// to a server of the test's own) before it gives up. Such work takes a
// second or two alone under the sanitizers and several times that on two
// cores kept busy by other builds; a bound reached only by work that never
// ends costs a passing test nothing. Work whose size is known to be large
// is bounded by that size (`boundFor`).
inline constexpr std::chrono::milliseconds ordinaryWorkBound = std::chrono::minutes(2);

// The bound for work of `items` items, each taking at most `each` on two
// loaded cores under the sanitizers, beside the ordinary bound.
constexpr std::chrono::milliseconds boundFor(std::size_t items, std::chrono::microseconds each)
{
    return ordinaryWorkBound + std::chrono::duration_cast<std::chrono::milliseconds>(each * qint64(items));
}

// "file.cpp:123", for saying which wait ended a test.
inline std::string waitPlace(const std::source_location& where)
{
    std::string_view file = where.file_name();
    if (const auto slash = file.rfind('/'); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    return std::string(file) + ':' + std::to_string(where.line());
}

// Pumps Qt's queue (where pool threads post their answers) and the manual
// scheduler until `done` holds or `bound` passes; the clock stays. A wait
// that runs out says where it was made and how long it went on.
template <typename Pred>
bool pumpUntil(ManualScheduler& scheduler, Pred done, std::chrono::milliseconds bound = ordinaryWorkBound,
               std::source_location where = std::source_location::current())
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
    if (done())
        return true;
    std::fprintf(stderr, "[ bound    ] the wait at %s ended unmet after %.2f s (bound %.2f s)\n",
                 waitPlace(where).c_str(), double(clock.elapsed()) / 1000, double(bound.count()) / 1000);
    return false;
}

// Runs what falls due on the scheduler and Qt's queue for at least `ms` of
// wall time and until the work started on pool threads has come back: the
// pool idle, nothing left due and the queue quiet. A loaded machine makes it
// take longer, not return early. It is what a test needs before checking
// that something did not happen; what should happen is waited for with
// `pumpUntil`. A pool kept busy (a job held by the test) ends the wait after
// the ordinary bound. The clock stays.
inline void settle(ManualScheduler& scheduler, int ms = 200)
{
    constexpr qint64 kBoundMs = ordinaryWorkBound.count();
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
// objects it works on after the test that made them has freed them. The
// error says which call it was and how long it waited.
template <typename T>
T runTask(ManualScheduler& scheduler, Task<T> task, std::chrono::milliseconds bound = ordinaryWorkBound,
          std::source_location where = std::source_location::current())
{
    auto out = std::make_shared<TaskOutcome<T>>();
    QObject owner;
    (void)spawn(&owner, captureOutcome(std::move(task), out), scheduler);
    QElapsedTimer waited;
    waited.start();
    if (!pumpUntil(scheduler, [&out] { return out->done; }, bound, where)) {
        char text[160];
        std::snprintf(text, sizeof text, "the task run at %s did not finish: waited %.2f s (bound %.2f s)",
                      waitPlace(where).c_str(), double(waited.elapsed()) / 1000, double(bound.count()) / 1000);
        throw std::runtime_error(text);
    }
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}

} // namespace qvl::test
