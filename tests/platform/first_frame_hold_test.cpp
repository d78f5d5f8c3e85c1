#include "platform/first_frame_hold.h"

#include <QElapsedTimer>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qvl {
namespace first_frame_hold_test {
namespace {

// Waits until the hold is off, for at most `boundMs`.
bool lapsesWithin(qint64 boundMs)
{
    QElapsedTimer waited;
    waited.start();
    while (first_frame_hold::held()) {
        if (waited.elapsed() > boundMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The hold lasts until the window's first frame ends it, and no longer than
// its longest should the window never be drawn: the reading would otherwise
// keep to one thread for good.
TEST(FirstFrameHold, EndsWithTheFirstFrameOrLapsesByItself)
{
    EXPECT_FALSE(first_frame_hold::held());
    first_frame_hold::begin(std::chrono::minutes(10));
    EXPECT_TRUE(first_frame_hold::held());
    first_frame_hold::end();
    EXPECT_FALSE(first_frame_hold::held());
    first_frame_hold::end();
    EXPECT_FALSE(first_frame_hold::held());

    first_frame_hold::begin(std::chrono::milliseconds(1));
    EXPECT_TRUE(lapsesWithin(30'000));
    // A later start holds again.
    first_frame_hold::begin(std::chrono::minutes(10));
    EXPECT_TRUE(first_frame_hold::held());
    first_frame_hold::end();
}


// The kernel's counters as /proc/stat gives them: the machine's sum first,
// one line per core, then lines of other figures.
TEST(FirstFrameHold, ReadsEachCoresTimesFromTheKernelsCounters)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<first_frame_hold::CoreTimes> expected;
    };
    const std::vector<Case> cases = {
        {"a machine of two cores, the sum and other lines skipped",
         "cpu  30 1 10 500 4 0 2 0 0 0\n"
         "cpu0 10 1 5 200 2 0 1 0 0 0\n"
         "cpu1 20 0 5 300 2 0 1 0 7 0\n"
         "intr 12345 0 1 2\nctxt 999\nprocs_running 3\n",
         // idle is idle + iowait; the guest's time is inside the user time already
         {{0, 202, 219}, {1, 302, 328}}},
        {"cores missing from the middle (offline) and numbered past 9",
         "cpu  1 1 1 1\ncpu3 1 2 3 4 5 6 7 8\ncpu12 0 0 0 100 0 0 0 0 0 0\n",
         {{3, 9, 36}, {12, 100, 100}}},
        {"an old kernel's four fields, no newline at the end", "cpu0 1 2 3 40", {{0, 40, 46}}},
        {"lines that are not a core's, or cut short, are left out",
         "cpu0 1 2 3\ncpux 1 2 3 4\ncpu 1 2 3 4\ncpu1\nxcpu2 1 2 3 4\ncpu5 1 2 3 4 5\n\n",
         {{5, 9, 15}}},
        {"huge counters", "cpu0 18446744073709551615 0 0 0\ncpu1 99999999999999999999 0 0 0\n",
         {{0, 0, 18446744073709551615ULL}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<first_frame_hold::CoreTimes> read = first_frame_hold::coreTimesOf(c.text);
        ASSERT_EQ(read.size(), c.expected.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].core, c.expected[i].core);
            EXPECT_EQ(read[i].idle, c.expected[i].idle);
            EXPECT_EQ(read[i].total, c.expected[i].total);
        }
    }
}

// The hold judges the cores this process may run on, not the machine: a
// core limit (taskset, a container's) on idle cores beside busy ones lets
// helpers start, and busy allowed cores keep them waiting.
TEST(FirstFrameHold, CountsTheAllowedCoresIdleOverTheSpan)
{
    using first_frame_hold::CoreTimes;
    // Each core's times at the two readings, as {core, idle, total}.
    const auto cores = [](std::vector<CoreTimes> list) { return list; };
    // Cores 0-3 idle, 4-7 fully busy, over a span of 3 ticks.
    const std::vector<CoreTimes> before = cores({{0, 100, 200}, {1, 100, 200}, {2, 100, 200}, {3, 100, 200},
                                                 {4, 100, 200}, {5, 100, 200}, {6, 100, 200}, {7, 100, 200}});
    const std::vector<CoreTimes> after = cores({{0, 103, 203}, {1, 103, 203}, {2, 103, 203}, {3, 103, 203},
                                                {4, 100, 203}, {5, 100, 203}, {6, 100, 203}, {7, 100, 203}});
    struct Case {
        const char* name;
        std::vector<CoreTimes> before;
        std::vector<CoreTimes> after;
        std::vector<int> allowed;
        std::optional<int> idle;
    };
    const std::vector<Case> cases = {
        {"limited to the idle cores, the others busy", before, after, {0, 1, 2, 3}, 4},
        {"limited to the busy cores", before, after, {4, 5, 6, 7}, 0},
        {"the whole machine", before, after, {0, 1, 2, 3, 4, 5, 6, 7}, 4},
        {"some of each", before, after, {1, 5, 3}, 2},
        {"a core allowed but offline, or gone at the second reading", before,
         cores({{0, 103, 203}, {1, 103, 203}}), {0, 1, 2, 9}, 2},
        {"half idle is busy, more than half idle", cores({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
         cores({{0, 2, 4}, {1, 3, 4}, {2, 1, 1}}), {0, 1, 2}, 2},
        {"no tick yet on an allowed core: cannot tell", cores({{0, 5, 10}, {1, 5, 10}}),
         cores({{0, 6, 11}, {1, 5, 10}}), {0, 1}, std::nullopt},
        {"a core not allowed may stand still", cores({{0, 5, 10}, {1, 5, 10}}),
         cores({{0, 6, 11}, {1, 5, 10}}), {0}, 1},
        {"counters that went back count as busy", cores({{0, 50, 100}, {1, 50, 100}}),
         cores({{0, 40, 103}, {1, 53, 90}}), {0, 1}, 0},
        {"nothing allowed", before, after, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first_frame_hold::idleCoresBetween(c.before, c.after, c.allowed), c.idle);
    }
}

} // namespace
} // namespace first_frame_hold_test
} // namespace qvl
