#include "platform/first_frame_hold.h"

#include <QElapsedTimer>

#include <thread>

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

} // namespace
} // namespace first_frame_hold_test
} // namespace qvl
