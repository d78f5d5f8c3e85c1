// The context the engine's parts share, on its own: the exclusive section
// and the life its reactions and tasks are bound to.

#include "sync/engine/engine_context.h"
#include "sync/engine/fake_engine_parts.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace engine_context_test {

using namespace qvl;
using namespace qvl::test;

// Holds the section for `turns` turns; a negative number: until the clock,
// which the test does not move, has run an hour.
Task<void> holdTheSection(std::vector<int>* trace, int name, int turns)
{
    trace->push_back(name);
    if (turns < 0)
        (void)co_await sleep(std::chrono::hours(1));
    for (int i = 0; i < turns; ++i)
        co_await yieldTurn();
    trace->push_back(-name);
}

Task<void> enter(EngineContext* context, std::vector<int>* trace, int name, int turns)
{
    co_await context->exclusively(std::bind_front(&holdTheSection, trace, name, turns));
}

TEST(EngineContext, BodiesTakeTheSectionOneAtATimeInTheOrderTheyAsked)
{
    ManualScheduler scheduler;
    QObject life;
    RecordingHost host;
    EngineContext context(scheduler, &life, host);
    std::vector<int> trace;
    // The first holds the section longest; the later ones must still wait
    // for it and then go in the order they came.
    context.launch(enter(&context, &trace, 1, 5));
    context.launch(enter(&context, &trace, 2, 0));
    context.launch(enter(&context, &trace, 3, 1));
    ASSERT_TRUE(pumpUntil(scheduler, [&trace] { return trace.size() == 6; }));
    EXPECT_EQ(trace, (std::vector<int>{1, -1, 2, -2, 3, -3}));
    context.endTasks();
}

TEST(EngineContext, EndingTheTasksInsideTheSectionHandsItToNobody)
{
    ManualScheduler scheduler;
    QObject life;
    RecordingHost host;
    auto context = std::make_unique<EngineContext>(scheduler, &life, host);
    std::vector<int> trace;
    context->launch(enter(context.get(), &trace, 1, -1));
    context->launch(enter(context.get(), &trace, 2, 0));
    settle(scheduler, 50);
    ASSERT_EQ(trace, (std::vector<int>{1}));
    // The holder's frame goes while the second waits: the section is not
    // passed on to a body that is going too.
    context->endTasks();
    settle(scheduler, 50);
    EXPECT_EQ(trace, (std::vector<int>{1}));
    context.reset();
    settle(scheduler, 20);
}

TEST(EngineContext, AReactionRunsLaterAndOnlyWhileItsLifeLasts)
{
    ManualScheduler scheduler;
    auto life = std::make_unique<QObject>();
    RecordingHost host;
    EngineContext context(scheduler, life.get(), host);
    int ran = 0;
    context.react([&ran] { ++ran; });
    EXPECT_EQ(ran, 0) << "a reaction never runs inside the call that posts it";
    ASSERT_TRUE(pumpUntil(scheduler, [&ran] { return ran == 1; }));
    context.react([&ran] { ++ran; });
    life.reset();
    settle(scheduler, 20);
    EXPECT_EQ(ran, 1);
    context.endTasks();
}

} // namespace engine_context_test
