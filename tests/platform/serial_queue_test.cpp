/*
 * Queues twenty slow tasks, a sync call and one last task on a SerialQueue, then judges order and
 * overlap by what they left in shared variables.
 */
#include "platform/serial_queue.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(SerialQueue, RunsTasksOneAtATimeInOrderAndSyncWaitsForItsTurn)
{
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    {
        SerialQueue queue(QStringLiteral("test.writes"));
        for (int i = 0; i < 20; ++i) {
            queue.async([&, i] {
                // A count other than 0 on entry means another task is still inside.
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                order.push_back(i);
                running.fetch_sub(1);
            });
        }
        queue.sync([&] { order.push_back(100); });
        // The unlocked vector can be read here: sync has returned and nothing else is queued.
        EXPECT_EQ(order.size(), 21u);
        queue.async([&] { order.push_back(200); });
    } // the destructor runs what was queued
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 22u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(order[20], 100);
    EXPECT_EQ(order[21], 200);
}

} // namespace
} // namespace qvl
