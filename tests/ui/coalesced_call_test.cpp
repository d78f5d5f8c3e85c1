/*
 * Checks that several `schedule` calls made before the event loop turns collapse into one run, and
 * that destroying the context object drops a pending run.
 */
#include "ui/coalesced_call.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {

TEST(CoalescedCall, ABurstRunsOnceOnTheNextTurnAndNothingAfterItsContextIsGone)
{
    int runs = 0;
    auto context = std::make_unique<QObject>();
    CoalescedCall call(context.get(), [&runs] { ++runs; });
    call.schedule();
    call.schedule();
    call.schedule();
    EXPECT_TRUE(call.isPending());
    EXPECT_EQ(runs, 0) << "not while the burst goes on";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(call.isPending());

    call.schedule();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "a later change runs again";

    // The context dies while this run is still pending, so a count that stays at 2 shows it was
    // dropped.
    CoalescedCall orphan(context.get(), [&runs] { ++runs; });
    orphan.schedule();
    context.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
}

} // namespace qvl
