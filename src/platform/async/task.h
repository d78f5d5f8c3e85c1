#pragma once

// Asynchronous steps on the main thread. A `Task<T>` is a C++20 coroutine
// that starts when it is awaited or spawned. Everything that suspends it
// (sleeps, background runs, the files queue) resumes it later through the
// task's scheduler, on the main thread, so one step never runs inside another
// and no step runs on a worker thread.
//
// Coroutine lambdas must capture nothing by reference (and better nothing at
// all): the lambda object is usually gone before the coroutine's first
// suspension ends. Pass what the body needs as parameters, by value.

#include "platform/task_scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qvl {

template <typename T>
class Task;

namespace async_detail {

// What one spawned task and every task it awaits share: the scheduler that
// resumes them, the owner they are bound to and the cancellation flag.
struct TaskState {
    TaskScheduler* scheduler = nullptr;
    QPointer<QObject> owner;
    bool hasOwner = false;
    bool cancelled = false;
    bool finished = false;
    bool running = false;
    bool ownerGone = false;
    std::coroutine_handle<> root;
    // Wakes the sleep the task is in now, early; empty when it sleeps not.
    std::function<void()> wakeSleep;
    QMetaObject::Connection ownerConnection;

    bool mayContinue() const { return !cancelledByOwner(); }
    bool cancelledByOwner() const { return ownerGone || (hasOwner && owner.isNull()); }
};

// Resumes `handle` of the task with `state` on the main thread: later, through
// the scheduler, after any `ResumeHold` has ended, and only while the task's
// owner lives. Safe to call from any thread.
void resumeLater(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> handle,
                 std::shared_ptr<bool> alive);

// Reports an exception that left a spawned task.
void reportEscaped(std::exception_ptr error);

struct PromiseBase {
    std::shared_ptr<TaskState> state;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    bool detached = false;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept
        {
            PromiseBase& promise = self.promise();
            if (promise.continuation)
                return promise.continuation;
            if (promise.detached) {
                auto state = promise.state;
                auto error = promise.error;
                state->finished = true;
                state->root = {};
                QObject::disconnect(state->ownerConnection);
                self.destroy();
                if (error)
                    reportEscaped(error);
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

// The state of the task a promise runs in.
template <typename P>
const std::shared_ptr<TaskState>& stateOf(std::coroutine_handle<P> h)
{
    return h.promise().state;
}

} // namespace async_detail

// A lazily started coroutine whose result (or exception) reaches the task
// that awaits it. Move-only; destroying an unstarted or finished task frees
// its frame.
template <typename T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : async_detail::PromiseBase {
        std::optional<T> value;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        template <typename U>
        void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
    };

    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    struct Awaiter {
        std::coroutine_handle<promise_type> child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept
        {
            child.promise().state = async_detail::stateOf(parent);
            child.promise().continuation = parent;
            return child;
        }
        T await_resume()
        {
            if (child.promise().error)
                std::rethrow_exception(child.promise().error);
            return std::move(*child.promise().value);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{m_handle}; }

    std::coroutine_handle<promise_type> release() { return std::exchange(m_handle, {}); }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    void reset()
    {
        if (m_handle)
            std::exchange(m_handle, {}).destroy();
    }
    std::coroutine_handle<promise_type> m_handle;
};

template <>
class [[nodiscard]] Task<void> {
public:
    struct promise_type : async_detail::PromiseBase {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_void() {}
    };

    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    struct Awaiter {
        std::coroutine_handle<promise_type> child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept
        {
            child.promise().state = async_detail::stateOf(parent);
            child.promise().continuation = parent;
            return child;
        }
        void await_resume()
        {
            if (child.promise().error)
                std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{m_handle}; }

    std::coroutine_handle<promise_type> release() { return std::exchange(m_handle, {}); }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    void reset()
    {
        if (m_handle)
            std::exchange(m_handle, {}).destroy();
    }
    std::coroutine_handle<promise_type> m_handle;
};

// The handle of a spawned task. Copies share the task; dropping every handle
// does not stop it.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<async_detail::TaskState> state) : m_state(std::move(state)) {}

    // Asks the task to stop: its current sleep (or its next one) answers
    // false on the next turn. The task decides what to do with that.
    void cancel();
    bool isCancelled() const { return m_state && m_state->cancelled; }
    bool isFinished() const { return !m_state || m_state->finished; }

private:
    std::shared_ptr<async_detail::TaskState> m_state;
};

namespace async_detail {
std::shared_ptr<TaskState> startSpawn(QObject* owner, TaskScheduler* scheduler);
void launch(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> root);
void launchNow(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> root);
} // namespace async_detail

// Starts `task` as an unstructured task bound to `owner` (none: bound to
// nothing). Its first step runs on the next turn of `scheduler`; no step runs
// once the owner is destroyed, and the task's frames are freed then. An
// exception leaving it goes to the diagnostics sink.
template <typename T>
TaskHandle spawn(QObject* owner, Task<T> task, TaskScheduler& scheduler = TaskScheduler::mainThread())
{
    auto state = async_detail::startSpawn(owner, &scheduler);
    auto handle = task.release();
    handle.promise().state = state;
    handle.promise().detached = true;
    async_detail::launch(state, handle);
    return TaskHandle(state);
}

// The same, except that the first step runs at once, inside the caller, up
// to the task's first real suspension (a sleep, a background run): for a
// caller that needs what that step does done before it goes on. While a
// `ResumeHold` lives the step waits like any other resumption.
template <typename T>
TaskHandle spawnNow(QObject* owner, Task<T> task, TaskScheduler& scheduler = TaskScheduler::mainThread())
{
    auto state = async_detail::startSpawn(owner, &scheduler);
    auto handle = task.release();
    handle.promise().state = state;
    handle.promise().detached = true;
    TaskHandle spawned(state);
    async_detail::launchNow(state, handle);
    return spawned;
}

// The task's own handle, from inside it: `TaskHandle self = co_await currentTask();`.
struct CurrentTaskAwaiter {
    std::shared_ptr<async_detail::TaskState> state;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept
    {
        state = async_detail::stateOf(h);
        return false;
    }
    TaskHandle await_resume() const noexcept { return TaskHandle(state); }
};
inline CurrentTaskAwaiter currentTask() { return {}; }

// `co_await sleep(d)`: resumes after `d` on the task's scheduler; answers
// true when the time passed, false when the task was cancelled (at once when
// it already was). Delays are clamped to 0 … 1 day.
class SleepAwaiter {
public:
    explicit SleepAwaiter(std::chrono::milliseconds delay);
    ~SleepAwaiter();
    SleepAwaiter(const SleepAwaiter&) = delete;
    SleepAwaiter& operator=(const SleepAwaiter&) = delete;

    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        suspend(async_detail::stateOf(h), h);
    }
    bool await_resume() const noexcept { return m_completed; }

private:
    void suspend(const std::shared_ptr<async_detail::TaskState>& state, std::coroutine_handle<> h);

    std::chrono::milliseconds m_delay;
    bool m_completed = false;
    std::shared_ptr<async_detail::TaskState> m_state;
    std::unique_ptr<ScheduledTask> m_timer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Clamps a delay to what a sleep accepts: 0 … 1 day, whole milliseconds.
std::chrono::milliseconds clampDelay(std::chrono::milliseconds delay);
// A delay given in seconds (possibly fractional or out of range), as a sleep takes it.
std::chrono::milliseconds delayFromSeconds(double seconds);

inline SleepAwaiter sleep(std::chrono::milliseconds delay) { return SleepAwaiter(delay); }

// `co_await yieldTurn()`: lets other posted work run first.
inline SleepAwaiter yieldTurn() { return SleepAwaiter(std::chrono::milliseconds(0)); }

// While one of these lives, resumptions that fall due wait, in order, and
// run when the last hold ends. Code that spins a local event loop (the store
// saving, opening or asking the user) holds one, so that no task step runs
// inside another step. Main thread only.
class ResumeHold {
public:
    ResumeHold();
    ~ResumeHold();
    ResumeHold(const ResumeHold&) = delete;
    ResumeHold& operator=(const ResumeHold&) = delete;

    static bool active();
};

// Where exceptions that leave a spawned task go: by default a warning on the
// log. Tests replace it; an empty function restores the default.
using DiagnosticsSink = std::function<void(const QString& message)>;
void setDiagnosticsSink(DiagnosticsSink sink);
void reportDiagnostic(const QString& message);

} // namespace qvl
