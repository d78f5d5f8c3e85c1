/*
 * Runs the steps of spawned tasks on the main thread and decides when their frames are freed. Work
 * that ends elsewhere comes back through resumeLater, which posts to the task's scheduler; a
 * sleep's timer and a task's first step go to resumeNow directly. resumeNow checks the awaiter,
 * the holds and the owner before it resumes the coroutine. The hold count and the held resumptions
 * are globals without a lock, so they belong to the main thread.
 */
#include "platform/async/task.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <deque>

namespace qvl {

namespace {

int g_holds = 0;

struct HeldResumption {
    TaskScheduler* scheduler;
    std::function<void()> resume;
};

std::deque<HeldResumption>& heldResumptions()
{
    static std::deque<HeldResumption> held;
    return held;
}

DiagnosticsSink& sink()
{
    static DiagnosticsSink s;
    return s;
}

bool onMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Frees the root frame and with it the child tasks and awaiters living inside it. `root` is
// emptied first, so a destructor that leads back here finds nothing to destroy a second time.
void destroyRoot(const std::shared_ptr<async_detail::TaskState>& state)
{
    if (!state->root)
        return;
    auto root = std::exchange(state->root, {});
    state->finished = true;
    state->wakeSleep = {};
    QObject::disconnect(state->ownerConnection);
    root.destroy();
}

// Resumes on the main thread inside a scheduler turn: waits for holds, and
// frees the task instead when its owner is gone.
void resumeNow(const std::shared_ptr<async_detail::TaskState>& state, std::coroutine_handle<> handle,
               const std::shared_ptr<bool>& alive)
{
    if (alive && !*alive)
        return;
    if (g_holds > 0) {
        // The held entry calls this function again, so the awaiter, owner and finished checks are
        // made anew after the hold ends.
        heldResumptions().push_back({state->scheduler, [state, handle, alive] { resumeNow(state, handle, alive); }});
        return;
    }
    if (state->finished || !state->root)
        return;
    if (state->cancelledByOwner()) {
        destroyRoot(state);
        return;
    }
    // While this is set, the owner's destroyed handler only marks `ownerGone`; destroying the
    // frames there would pull them from under the step still executing.
    state->running = true;
    handle.resume();
    state->running = false;
    // The owner went away during the step: nothing of the task runs again.
    if (!state->finished && state->cancelledByOwner())
        destroyRoot(state);
}

} // namespace

namespace async_detail {

void resumeLater(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> handle, std::shared_ptr<bool> alive)
{
    auto post = [state, handle, alive] {
        // A task whose owner is gone ends here, without its scheduler: work
        // finishing on a worker may arrive after the owner and the scheduler
        // it ran under (a page closed with its window) are both destroyed.
        if ((alive && !*alive) || state->finished || !state->root)
            return;
        if (state->cancelledByOwner()) {
            destroyRoot(state);
            return;
        }
        state->scheduler->post([state, handle, alive] { resumeNow(state, handle, alive); });
    };
    if (onMainThread())
        post();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), post, Qt::QueuedConnection);
}

void reportEscaped(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        reportDiagnostic(QStringLiteral("A background task ended with an error: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        reportDiagnostic(QStringLiteral("A background task ended with an unknown error."));
    }
}

std::shared_ptr<TaskState> startSpawn(QObject* owner, TaskScheduler* scheduler)
{
    auto state = std::make_shared<TaskState>();
    state->scheduler = scheduler;
    if (owner) {
        state->owner = owner;
        state->hasOwner = true;
        std::weak_ptr<TaskState> weak = state;
        state->ownerConnection = QObject::connect(owner, &QObject::destroyed, [weak] {
            auto s = weak.lock();
            if (!s)
                return;
            s->ownerGone = true;
            if (!s->running)
                destroyRoot(s);
        });
    }
    return state;
}

void launch(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> root)
{
    state->root = root;
    // The owner may be destroyed before this turn comes, which empties `root`; then nothing
    // starts.
    state->scheduler->post([state] {
        if (state->root && !state->root.done())
            resumeNow(state, state->root, nullptr);
    });
}

void launchNow(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> root)
{
    state->root = root;
    resumeNow(state, root, nullptr);
}

} // namespace async_detail

void TaskHandle::cancel()
{
    if (!m_state || m_state->finished)
        return;
    m_state->cancelled = true;
    // Taking the wake function out first keeps a second cancel from waking the sleep twice. A task
    // that is not sleeping only gets the flag, which its next sleep reads in suspend.
    if (auto wake = std::exchange(m_state->wakeSleep, {}))
        wake();
}

std::chrono::milliseconds clampDelay(std::chrono::milliseconds delay)
{
    return std::clamp(delay, std::chrono::milliseconds(0), std::chrono::milliseconds(24LL * 3600 * 1000));
}

std::chrono::milliseconds delayFromSeconds(double seconds)
{
    // NaN and the upper bound are settled before llround, whose result is unspecified for values
    // it cannot represent. 0.0006 gives 1 ms, 1.5 gives 1500 ms and -2 gives 0.
    if (std::isnan(seconds) || seconds <= 0)
        return std::chrono::milliseconds(0);
    if (seconds >= 24.0 * 3600)
        return std::chrono::milliseconds(24LL * 3600 * 1000);
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

SleepAwaiter::SleepAwaiter(std::chrono::milliseconds delay) : m_delay(clampDelay(delay)) {}

SleepAwaiter::~SleepAwaiter()
{
    *m_alive = false;
    // The wake function captures the state that stores it; clearing it breaks that ownership
    // cycle.
    if (m_state && m_state->wakeSleep)
        m_state->wakeSleep = {};
}

void SleepAwaiter::suspend(const std::shared_ptr<async_detail::TaskState>& state, std::coroutine_handle<> h)
{
    m_state = state;
    if (state->cancelled) {
        async_detail::resumeLater(state, h, m_alive);
        return;
    }
    auto alive = m_alive;
    // Cancel and timer disarm each other: a wake resets the timer, and a timer that fires clears
    // the wake function. Only the timer sets `m_completed`, so a woken sleep answers false.
    state->wakeSleep = [this, state, h, alive] {
        if (!*alive)
            return;
        m_timer.reset();
        async_detail::resumeLater(state, h, alive);
    };
    m_timer = state->scheduler->schedule(m_delay, [this, state, h, alive] {
        if (!*alive)
            return;
        m_completed = true;
        state->wakeSleep = {};
        resumeNow(state, h, alive);
    });
}

ResumeHold::ResumeHold()
{
    ++g_holds;
}

ResumeHold::~ResumeHold()
{
    // Holds nest: with two alive, the first to end takes the count from 2 to 1 and releases
    // nothing.
    if (--g_holds > 0)
        return;
    // Back through the scheduler, in the order they fell due: the code that
    // ends the hold may itself be deep inside a step.
    auto held = std::exchange(heldResumptions(), {});
    for (auto& entry : held)
        entry.scheduler->post(std::move(entry.resume));
}

bool ResumeHold::active()
{
    return g_holds > 0;
}

void setDiagnosticsSink(DiagnosticsSink s)
{
    sink() = std::move(s);
}

void reportDiagnostic(const QString& message)
{
    if (sink())
        sink()(message);
    else
        qWarning("Quorvel: %s", qPrintable(message));
}

} // namespace qvl
