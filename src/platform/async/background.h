#pragma once

#include "platform/async/task.h"

#include <QThread>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace qvl {

namespace async_detail {

template <typename R>
struct BackgroundResult {
    using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    std::optional<Stored> value;
    std::exception_ptr error;
};

void startInPool(std::function<void()> job);

} // namespace async_detail

// `co_await runInBackground(fn)`: runs `fn` on a pool thread at low priority
// and resumes the task on the main thread with its value, or rethrows what it
// threw. `fn` must not touch main-thread objects. When the task is gone by
// the time `fn` ends, the value is dropped.
template <typename F>
class BackgroundAwaiter {
public:
    using R = std::invoke_result_t<F&>;

    explicit BackgroundAwaiter(F fn) : m_fn(std::move(fn)) {}
    ~BackgroundAwaiter() { *m_alive = false; }
    BackgroundAwaiter(BackgroundAwaiter&&) = default;

    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        auto state = async_detail::stateOf(h);
        async_detail::startInPool([fn = std::move(m_fn), result = m_result, state, h, alive = m_alive]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    fn();
                    result->value.emplace();
                } else {
                    result->value.emplace(fn());
                }
            } catch (...) {
                result->error = std::current_exception();
            }
            async_detail::resumeLater(state, h, alive);
        });
    }
    R await_resume()
    {
        if (m_result->error)
            std::rethrow_exception(m_result->error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*m_result->value);
    }

private:
    F m_fn;
    std::shared_ptr<async_detail::BackgroundResult<R>> m_result =
        std::make_shared<async_detail::BackgroundResult<R>>();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

template <typename F>
BackgroundAwaiter<F> runInBackground(F fn)
{
    return BackgroundAwaiter<F>(std::move(fn));
}

} // namespace qvl
