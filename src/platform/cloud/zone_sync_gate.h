#pragma once

#include "platform/cloud/zone_sync_engine.h"

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace qvl {

// Lets one round run at a time; later ones wait their turn in order. A fetch
// may hand the gate to a waiting send between two of its pages and take it
// back right after that send, ahead of everything else that waits: a fetch
// that goes on for hours must not hold the sends back. While a fetch waits
// for a page it may lend the gate to sends: they go in one after another,
// on requests of their own, and the fetch takes the gate back when its page
// is there, after the send inside, ahead of every other send.
class ZoneSyncEngine::Gate {
public:
    struct Waiter {
        bool isSend = false;
        std::function<bool()> resume;
    };
    struct Awaiter {
        Gate& gate;
        bool isSend = false;
        bool first = false;
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        ~Awaiter() { *alive = false; }
        bool await_ready() const noexcept
        {
            if (isSend && gate.m_lent && !gate.m_sendInside) {
                gate.m_sendInside = true;
                return true;
            }
            if (gate.m_busy)
                return false;
            gate.m_busy = true;
            return true;
        }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h)
        {
            auto state = async_detail::stateOf(h);
            Waiter waiter{isSend, [state, h, alive = alive] {
                              if (!*alive)
                                  return false;
                              async_detail::resumeLater(state, h, alive);
                              return true;
                          }};
            if (first)
                gate.m_waiters.push_front(std::move(waiter));
            else
                gate.m_waiters.push_back(std::move(waiter));
        }
        void await_resume() const noexcept {}
    };

    Awaiter enter(bool isSend) { return Awaiter{*this, isSend}; }
    // Waits for the gate ahead of everyone queued.
    Awaiter enterFirst() { return Awaiter{*this, false, true}; }
    bool isOpen() const { return !m_busy && m_waiters.empty(); }
    // Hands the gate to the next waiter that still waits, else opens it.
    // A send inside a lent gate hands it back to the fetch that waits for
    // it, else to the next send.
    void leave()
    {
        if (m_lent && m_sendInside) {
            m_sendInside = false;
            if (m_reclaim) {
                auto reclaim = std::exchange(m_reclaim, {});
                if (reclaim())
                    return;
            }
            if (handToSend())
                m_sendInside = true;
            return;
        }
        while (!m_waiters.empty()) {
            auto next = std::move(m_waiters.front());
            m_waiters.pop_front();
            if (next.resume())
                return;
        }
        m_busy = false;
    }
    // Hands the gate to the first send that still waits; false (the gate
    // stays with its holder) when none does.
    bool handToSend()
    {
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if (!it->isSend) {
                ++it;
                continue;
            }
            auto resume = std::move(it->resume);
            it = m_waiters.erase(it);
            if (resume())
                return true;
        }
        return false;
    }

    // The holder (a fetch) lends the gate to sends while it waits for a
    // page; a send that waits goes in at once.
    void lendToSends()
    {
        m_lent = true;
        if (handToSend())
            m_sendInside = true;
    }
    // The holder takes a lent gate back once the send inside (if any) is
    // through.
    struct Reclaim {
        Gate& gate;
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        ~Reclaim() { *alive = false; }
        bool await_ready() const noexcept
        {
            if (gate.m_sendInside)
                return false;
            gate.m_lent = false;
            return true;
        }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h)
        {
            auto state = async_detail::stateOf(h);
            gate.m_reclaim = [state, h, alive = alive, gate = &gate] {
                if (!*alive)
                    return false;
                gate->m_lent = false;
                async_detail::resumeLater(state, h, alive);
                return true;
            };
        }
        void await_resume() const noexcept {}
    };
    Reclaim takeBack() { return Reclaim{*this}; }

private:
    bool m_busy = false;
    std::deque<Waiter> m_waiters;
    bool m_lent = false;
    bool m_sendInside = false;
    std::function<bool()> m_reclaim;
};

} // namespace qvl
