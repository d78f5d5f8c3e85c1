/*
 * Runs coroutine tasks against a scheduler whose clock the test moves by hand, and checks how they
 * start, sleep, are cancelled, pass on exceptions, end with their owner and wait for worker
 * threads. Small coroutines note what they reach in a shared Log; a test spawns them with an owner
 * and the fixture's scheduler, turns or advances that scheduler, then reads the Log. Sleeps run on
 * the scheduler's time, which stands still until advanced. Work from other threads comes back
 * through Qt's event queue in real time, so those tests have to pump both.
 */
#include "platform/async/background.h"
#include "platform/async/files_queue.h"
#include "platform/async/task.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace task_test {

using namespace std::chrono_literals;
using qvl::Task;
using qvl::test::ManualScheduler;

// Shared between a coroutine and its test, so that the test can still read it once the coroutine's
// frame is gone. `slept` has three states: empty while the sleep has not answered, true when it
// ran its time, false when it was cancelled.
struct Log {
    QStringList steps;
    std::optional<bool> slept;
};

// Pumps Qt's queue (where worker threads post) and the manual scheduler until
// `done` holds or five seconds pass.
template <typename Pred>
bool pumpUntil(ManualScheduler& scheduler, Pred done)
{
    // Measures real time: worker threads need it, and the scheduler's own clock does not move in
    // this loop.
    QElapsedTimer clock;
    clock.start();
    // `done` is asked before any pumping, so a condition that already holds returns without
    // running a single step.
    while (!done() && clock.elapsed() < 5000) {
        // Qt's events go first: an answer a worker posted is then taken up by the scheduler in the
        // same turn of the loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        scheduler.runUntilIdle();
    }
    // Asked once more, so that a condition met in the very last turn counts even though the time
    // has run out.
    return done();
}

// `log` is taken by value because a coroutine copies its parameters into its frame; the Log thus
// lives through the suspension. Ended while asleep, the task leaves one step and an empty `slept`.
Task<void> sleeper(std::shared_ptr<Log> log, int ms)
{
    log->steps << QStringLiteral("before");
    log->slept = co_await qvl::sleep(std::chrono::milliseconds(ms));
    log->steps << QStringLiteral("after");
}

// Throws only after a suspension, so the exception has to travel through a resumption and not
// through the call that started the task.
Task<int> failing()
{
    co_await qvl::sleep(10ms);
    throw std::runtime_error("boom");
    co_return 1;
}

// Writes a step on either path, so a lost exception shows as a different text and not just as an
// empty list.
Task<void> catcher(std::shared_ptr<Log> log)
{
    try {
        (void)co_await failing();
        log->steps << QStringLiteral("no error");
    } catch (const std::runtime_error& e) {
        log->steps << QString::fromUtf8(e.what());
    }
}

class TaskTest : public ::testing::Test {
protected:
    // The sink is shared by the whole process and a test's sink refers to a local list, so it is
    // taken out before another test can report into it.
    void TearDown() override { qvl::setDiagnosticsSink({}); }
    ManualScheduler scheduler;
    // Declared after the scheduler and so destroyed before it: tasks still bound to the owner end
    // while their scheduler exists.
    QObject owner;
};

TEST_F(TaskTest, SleepResumesOnlyWhenItsTimeHasPassed)
{
    auto log = std::make_shared<Log>();
    auto handle = qvl::spawn(&owner, sleeper(log, 1500), scheduler);
    EXPECT_TRUE(log->steps.empty()) << "a spawned task starts on the next turn";
    // Takes the task to its co_await without moving the clock, so the 1500 ms count from zero:
    // 1499 leave it asleep and one more wakes it.
    scheduler.runUntilIdle();
    EXPECT_EQ(log->steps, QStringList{QStringLiteral("before")});
    scheduler.advance(1499ms);
    EXPECT_EQ(log->steps.size(), 1);
    scheduler.advance(1ms);
    EXPECT_EQ(log->steps.size(), 2);
    EXPECT_EQ(log->slept, true);
    EXPECT_TRUE(handle.isFinished());
}

TEST_F(TaskTest, SpawnedNowTheFirstStepRunsInsideTheCallerAndTheRestLater)
{
    auto log = std::make_shared<Log>();
    auto handle = qvl::spawnNow(&owner, sleeper(log, 100), scheduler);
    EXPECT_EQ(log->steps, QStringList{QStringLiteral("before")});
    EXPECT_FALSE(handle.isFinished());
    scheduler.advance(100ms);
    EXPECT_EQ(log->steps.size(), 2);
    EXPECT_TRUE(handle.isFinished());

    // An exception after the first suspension still reaches its awaiter.
    auto caught = std::make_shared<Log>();
    // The catcher's first step runs right here and goes on into failing(), which suspends in its
    // 10 ms sleep; hence no steps yet.
    auto done = qvl::spawnNow(&owner, catcher(caught), scheduler);
    EXPECT_TRUE(caught->steps.isEmpty());
    scheduler.advance(10ms);
    EXPECT_EQ(caught->steps, QStringList{QStringLiteral("boom")});
    EXPECT_TRUE(done.isFinished());

    // Under a hold the first step waits like any resumption.
    auto held = std::make_shared<Log>();
    {
        qvl::ResumeHold hold;
        (void)qvl::spawnNow(&owner, sleeper(held, 0), scheduler);
        // Without the hold, "before" would already be here, as in the first part of this test.
        EXPECT_TRUE(held->steps.isEmpty());
    }
    // A sleep of 0 ms is due at once, so both steps run without the clock being advanced.
    scheduler.runUntilIdle();
    EXPECT_EQ(held->steps.size(), 2);
}

TEST_F(TaskTest, CancelEndsTheSleepAtOnceWithFalse)
{
    auto log = std::make_shared<Log>();
    auto handle = qvl::spawn(&owner, sleeper(log, 60'000), scheduler);
    scheduler.runUntilIdle();
    handle.cancel();
    EXPECT_TRUE(handle.isCancelled());
    scheduler.runUntilIdle();
    // Cancelling does not unwind the coroutine: the sleep answers false and the code behind it
    // runs, which is why "after" makes a second step.
    EXPECT_EQ(log->slept, false);
    EXPECT_EQ(log->steps.size(), 2);
    EXPECT_EQ(scheduler.now(), 0ms);
    EXPECT_EQ(scheduler.pendingCount(), 0) << "the cancelled sleep's timer is gone";

    // A sleep begun after the cancellation answers false without waiting.
    auto later = std::make_shared<Log>();
    auto cancelledFirst = qvl::spawn(&owner, sleeper(later, 1000), scheduler);
    // Cancelled before its first turn, the task still runs its body. Were it dropped, `slept`
    // would stay empty and not become false.
    cancelledFirst.cancel();
    scheduler.runUntilIdle();
    EXPECT_EQ(later->slept, false);
}

TEST_F(TaskTest, DelaysAreClampedToZeroThroughOneDay)
{
    EXPECT_EQ(qvl::clampDelay(-5ms), 0ms);
    EXPECT_EQ(qvl::clampDelay(std::chrono::hours(48)), std::chrono::hours(24));
    EXPECT_EQ(qvl::delayFromSeconds(1.5), 1500ms);
    EXPECT_EQ(qvl::delayFromSeconds(-1), 0ms);
    // NaN compares false with any bound, and neither it nor infinity has an integer value to
    // convert to, so both need their answer before the conversion.
    EXPECT_EQ(qvl::delayFromSeconds(std::numeric_limits<double>::quiet_NaN()), 0ms);
    EXPECT_EQ(qvl::delayFromSeconds(std::numeric_limits<double>::infinity()), std::chrono::hours(24));

    auto log = std::make_shared<Log>();
    (void)qvl::spawn(&owner, sleeper(log, -20), scheduler);
    scheduler.runUntilIdle();
    // True and not false: a clamped sleep counts as finished, not as cancelled.
    EXPECT_EQ(log->slept, true) << "a negative delay sleeps not at all";
}

TEST_F(TaskTest, ExceptionReachesTheAwaiterAndEscapedOnesTheSink)
{
    auto log = std::make_shared<Log>();
    (void)qvl::spawn(&owner, catcher(log), scheduler);
    scheduler.advance(10ms);
    EXPECT_EQ(log->steps, QStringList{QStringLiteral("boom")});

    QStringList reported;
    qvl::setDiagnosticsSink([&reported](const QString& m) { reported << m; });
    (void)qvl::spawn(&owner, failing(), scheduler);
    // Nobody awaits this task, so its exception has no caller to go to and ends up as one message
    // in the sink.
    scheduler.advance(10ms);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().contains(QStringLiteral("boom")));
}

TEST_F(TaskTest, NoStepRunsAfterTheOwnerIsGone)
{
    auto log = std::make_shared<Log>();
    auto gone = std::make_unique<QObject>();
    auto handle = qvl::spawn(gone.get(), sleeper(log, 1000), scheduler);
    scheduler.runUntilIdle();
    gone.reset();
    EXPECT_TRUE(handle.isFinished());
    // Goes well past the sleep's 1000 ms, so a timer left behind would have fired. One step and an
    // empty `slept` tell this end from a cancellation, which would have resumed the body.
    scheduler.advance(5000ms);
    EXPECT_EQ(log->steps.size(), 1);
    EXPECT_FALSE(log->slept.has_value());
}

// Deletes the owner from within its own running step, then still uses `log`, which lives in the
// frame. The frame must therefore last until the next suspension, and `owner` must come from new.
Task<void> deletesOwner(std::shared_ptr<Log> log, QObject* owner)
{
    delete owner;
    log->steps << QStringLiteral("same step");
    co_await qvl::sleep(0ms);
    log->steps << QStringLiteral("next step");
}

TEST_F(TaskTest, OwnerDestroyedInsideAStepEndsTheTaskAtItsNextSuspension)
{
    auto log = std::make_shared<Log>();
    auto* doomed = new QObject;
    auto handle = qvl::spawn(doomed, deletesOwner(log, doomed), scheduler);
    // Enough time for the 0 ms sleep to fire if the task were still waiting on it.
    scheduler.advance(100ms);
    EXPECT_EQ(log->steps, QStringList{QStringLiteral("same step")});
    EXPECT_TRUE(handle.isFinished());
}

TEST_F(TaskTest, ResumptionsDueDuringAHoldRunAfterItInOrder)
{
    auto first = std::make_shared<Log>();
    auto second = std::make_shared<Log>();
    std::vector<int> order;
    (void)qvl::spawn(&owner, sleeper(first, 100), scheduler);
    (void)qvl::spawn(&owner, sleeper(second, 200), scheduler);
    scheduler.runUntilIdle();
    {
        qvl::ResumeHold outer;
        {
            qvl::ResumeHold inner;
            // Both sleeps, of 100 and 200 ms, fall due here while two holds are in force.
            scheduler.advance(300ms);
        }
        scheduler.runUntilIdle();
        EXPECT_FALSE(first->slept.has_value()) << "the outer hold still holds";
        // Notes 0 if it runs before the first sleeper has resumed and 1 if after, which gives away
        // the order of the two.
        scheduler.post([&order, first] { order.push_back(first->slept.has_value() ? 1 : 0); });
    }
    // The end of the last hold resumes nothing by itself; that waits for the scheduler's next
    // turn.
    EXPECT_FALSE(first->slept.has_value());
    scheduler.runUntilIdle();
    EXPECT_EQ(first->slept, true);
    EXPECT_EQ(second->slept, true);
    // The post made during the hold ran before the held resumptions.
    EXPECT_EQ(order, std::vector<int>{0});
}

TEST_F(TaskTest, PostedWorkRunsInOrderBeforeLaterTimers)
{
    std::vector<int> order;
    // Already due when the posts are made, and so first. The post made from within number 1 goes
    // behind 5, which gives 0 to 6.
    auto timer = scheduler.schedule(0ms, [&order] { order.push_back(0); });
    for (int i = 1; i <= 5; ++i)
        scheduler.post([&order, i, this] {
            order.push_back(i);
            if (i == 1)
                scheduler.post([&order] { order.push_back(6); });
        });
    scheduler.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

// A named type: g++ warns about a lambda type kept in a coroutine frame.
struct Worker {
    bool fail = false;
    // Runs on a worker thread; what it returns or throws is carried over to the coroutine that
    // awaits it.
    int operator()() const
    {
        if (fail)
            throw std::runtime_error("worker failed");
        return 42;
    }
};

Task<void> background(std::shared_ptr<Log> log, bool fail)
{
    const int value = co_await qvl::runInBackground(Worker{fail});
    log->steps << QString::number(value);
}

// Puts one more task between the worker and the catch, so the exception has to pass through
// background() on its way.
Task<void> backgroundCatching(std::shared_ptr<Log> log)
{
    try {
        co_await background(log, true);
    } catch (const std::runtime_error& e) {
        log->steps << QString::fromUtf8(e.what());
    }
}

TEST_F(TaskTest, BackgroundRunsReturnTheirValueOrRethrowOnTheMainThread)
{
    auto log = std::make_shared<Log>();
    auto ok = qvl::spawn(&owner, background(log, false), scheduler);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return ok.isFinished(); }));
    EXPECT_EQ(log->steps, QStringList{QStringLiteral("42")});

    auto failed = std::make_shared<Log>();
    auto bad = qvl::spawn(&owner, backgroundCatching(failed), scheduler);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return bad.isFinished(); }));
    EXPECT_EQ(failed->steps, QStringList{QStringLiteral("worker failed")});
}

TEST_F(TaskTest, BackgroundResultWaitsForTheScheduler)
{
    auto log = std::make_shared<Log>();
    auto handle = qvl::spawn(&owner, background(log, false), scheduler);
    scheduler.runUntilIdle();
    // The worker's answer arrives as a Qt event, but the task resumes only
    // inside the scheduler's turn.
    QElapsedTimer clock;
    clock.start();
    // Turns Qt's queue alone for 200 ms of real time, ample for the worker to answer; the
    // scheduler gets no turn.
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(log->steps.empty());
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return handle.isFinished(); }));
    EXPECT_EQ(log->steps.size(), 1);
}

Task<void> writesThenIdles(std::shared_ptr<std::atomic<int>> written, std::shared_ptr<int> seen)
{
    // Each job sleeps for at least 100 microseconds, so work is still queued when idle() is asked
    // for, and an answer given too early would read fewer than 100.
    for (int i = 0; i < 100; ++i)
        qvl::syncFilesQueue().async([written] {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            ++*written;
        });
    co_await qvl::idle(qvl::syncFilesQueue());
    *seen = written->load();
}

TEST_F(TaskTest, IdleOfTheFilesQueueSeesAllEarlierWorkDone)
{
    EXPECT_EQ(qvl::syncFilesQueue().label(), QStringLiteral("app.quorvel.CloudSync.files"));
    // The same object each time: waiting for one queue would say nothing of work put on another.
    EXPECT_EQ(&qvl::syncFilesQueue(), &qvl::syncFilesQueue());
    auto written = std::make_shared<std::atomic<int>>(0);
    // Starts at -1, so a task that never got past idle() differs from one that read a count of 0.
    auto seen = std::make_shared<int>(-1);
    auto handle = qvl::spawn(&owner, writesThenIdles(written, seen), scheduler);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return handle.isFinished(); }));
    EXPECT_EQ(*seen, 100);
}

} // namespace task_test
