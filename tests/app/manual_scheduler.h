/*
 * Gives tests a task scheduler that involves no real waiting. `schedule` puts a shared entry in a
 * list and returns a handle to it; `advance` picks the due entries from that list, sets the clock
 * to each one's due time and runs it. List and handle share the entry, so destroying the handle
 * cancels the task wherever the entry is still held.
 */
#pragma once

#include "platform/task_scheduler.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qvl::test {

// A scheduler whose clock the test moves: tasks run inside `advance`, in the
// order of their due times.
class ManualScheduler : public TaskScheduler {
public:
    std::unique_ptr<ScheduledTask> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> task) override
    {
        auto entry = std::make_shared<Entry>();
        entry->due = m_now + delay;
        entry->task = std::move(task);
        m_entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    void advance(std::chrono::milliseconds by)
    {
        const auto until = m_now + by;
        // Searches the whole list again after each task, because a task may schedule or cancel
        // others: during advance(10ms), one due at 3 that schedules another 4 ms later has it run
        // at 7. Equal due times run in the order they were scheduled.
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto& e : m_entries) {
                if (!e->cancelled && !e->done && e->due <= until && (!next || e->due < next->due))
                    next = e;
            }
            if (!next)
                break;
            m_now = next->due;
            next->done = true;
            auto task = next->task;
            task();
        }
        m_now = until;
        std::erase_if(m_entries, [](const auto& e) { return e->cancelled || e->done; });
    }

    int pendingCount() const
    {
        return int(std::count_if(m_entries.begin(), m_entries.end(),
                                 [](const auto& e) { return !e->cancelled && !e->done; }));
    }

    std::chrono::milliseconds now() const { return m_now; }

private:
    struct Entry {
        std::chrono::milliseconds due{0};
        std::function<void()> task;
        bool cancelled = false;
        bool done = false;
    };
    class Handle : public ScheduledTask {
    public:
        explicit Handle(std::shared_ptr<Entry> e) : m_entry(std::move(e)) {}
        ~Handle() override { m_entry->cancelled = true; }

    private:
        std::shared_ptr<Entry> m_entry;
    };

    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace qvl::test
