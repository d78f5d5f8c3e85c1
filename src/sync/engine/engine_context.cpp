#include "sync/engine/engine_context.h"

#include "platform/task_scheduler.h"
#include "store/database_store.h"

namespace qvl {

// Named (not file-local): a coroutine frame may hold only types with
// linkage.
namespace engine_context {

// Suspends the task until the exclusive section hands it the turn.
class WaitTurn {
public:
    explicit WaitTurn(std::deque<std::function<bool()>>& waiters) : m_waiters(waiters) {}
    ~WaitTurn() { *m_alive = false; }
    WaitTurn(const WaitTurn&) = delete;
    WaitTurn& operator=(const WaitTurn&) = delete;

    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        auto state = async_detail::stateOf(h);
        m_waiters.push_back([state, h, alive = m_alive] {
            if (!*alive)
                return false;
            async_detail::resumeLater(state, h, alive);
            return true;
        });
    }
    void await_resume() const noexcept {}

private:
    std::deque<std::function<bool()>>& m_waiters;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace engine_context

EngineContext::EngineContext(TaskScheduler& scheduler, QObject* life, EngineHost& host)
    : m_scheduler(scheduler), m_host(host), m_life(life)
{
}

void EngineContext::setStore(DatabaseStore* store)
{
    m_store = store;
    m_documentStore = store;
}

void EngineContext::react(std::function<void()> reaction)
{
    m_scheduler.post([guard = m_life, reaction = std::move(reaction)] {
        if (guard)
            reaction();
    });
}

void EngineContext::launch(Task<void> task)
{
    (void)spawn(m_taskOwner.get(), std::move(task), m_scheduler);
}

TaskHandle EngineContext::start(Task<void> task)
{
    return spawn(m_taskOwner.get(), std::move(task), m_scheduler);
}

void EngineContext::endTasks()
{
    m_ending = true;
    m_taskOwner.reset();
}

Task<void> EngineContext::enterExclusive()
{
    // A woken waiter looks again: someone may have taken the section
    // between the wake-up and its turn.
    while (m_busy)
        co_await engine_context::WaitTurn(m_waiters);
    m_busy = true;
}

void EngineContext::leaveExclusive()
{
    if (m_ending)
        return;
    m_busy = false;
    while (!m_waiters.empty()) {
        auto next = std::move(m_waiters.front());
        m_waiters.pop_front();
        if (next())
            return;
    }
}

} // namespace qvl
