#pragma once

#include "platform/task_scheduler.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvl::test {

// A scheduler whose clock the test moves: tasks run inside `advance`, in the
// order of their due times, and posted work runs first among the tasks due at
// the moment it was posted, in the order it was posted.
class ManualScheduler : public TaskScheduler {
public:
    std::unique_ptr<ScheduledTask> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> task) override
    {
        return std::make_unique<Handle>(add(m_now + std::max(delay, std::chrono::milliseconds(0)),
                                            std::move(task)));
    }

    void post(std::function<void()> task) override { add(m_now, std::move(task)); }

    std::chrono::milliseconds elapsed() const override { return m_now; }

    QDateTime currentDateTime() const override { return m_start.addMSecs(m_now.count()); }

    // The wall-clock moment at elapsed 0.
    void setStartDateTime(const QDateTime& start) { m_start = start; }

    // Moves the clock by `by`, running every task due on the way, tasks that
    // those tasks add included.
    void advance(std::chrono::milliseconds by)
    {
        const auto until = m_now + by;
        while (auto next = nextDue(until)) {
            m_now = next->due;
            next->done = true;
            auto task = next->task;
            task();
        }
        m_now = until;
        prune();
    }
    void advance(int ms) { advance(std::chrono::milliseconds(ms)); }

    // Runs everything due now, including work it posts, without moving the
    // clock.
    void runUntilIdle() { advance(std::chrono::milliseconds(0)); }

    int pendingCount() const
    {
        return int(std::count_if(m_entries.begin(), m_entries.end(),
                                 [](const auto& e) { return !e->cancelled && !e->done; }));
    }

    std::chrono::milliseconds now() const { return m_now; }

private:
    struct Entry {
        std::chrono::milliseconds due{0};
        std::uint64_t sequence = 0;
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

    std::shared_ptr<Entry> add(std::chrono::milliseconds due, std::function<void()> task)
    {
        auto entry = std::make_shared<Entry>();
        entry->due = due;
        entry->sequence = m_nextSequence++;
        entry->task = std::move(task);
        m_entries.push_back(entry);
        return entry;
    }

    std::shared_ptr<Entry> nextDue(std::chrono::milliseconds until) const
    {
        std::shared_ptr<Entry> next;
        for (const auto& e : m_entries) {
            if (e->cancelled || e->done || e->due > until)
                continue;
            if (!next || e->due < next->due || (e->due == next->due && e->sequence < next->sequence))
                next = e;
        }
        return next;
    }

    void prune()
    {
        std::erase_if(m_entries, [](const auto& e) { return e->cancelled || e->done; });
    }

    std::chrono::milliseconds m_now{0};
    std::uint64_t m_nextSequence = 0;
    QDateTime m_start = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace qvl::test
