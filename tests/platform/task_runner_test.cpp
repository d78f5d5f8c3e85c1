// The test runner's own promise: a task it gives up on ends with it, so
// that no late step of it runs on in the tests after.

#include "platform/async/background.h"
#include "platform/task_runner.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace task_runner_test {

using namespace std::chrono_literals;

struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> workerDone{false};
};

// A named type: g++ warns about a lambda type kept in a coroutine frame.
// It is handed over as a named value: g++ 12 releases a temporary made in
// the awaiting expression once more when the frame goes at that point.
struct WaitForTheGate {
    std::shared_ptr<Gate> gate;
    void operator()() const
    {
        gate->open.wait(false);
        gate->workerDone = true;
    }
};

qvl::Task<void> waitsOnAWorker(std::shared_ptr<Gate> gate, std::shared_ptr<bool> resumed)
{
    WaitForTheGate waiting{gate};
    co_await qvl::runInBackground(std::move(waiting));
    *resumed = true;
}

TEST(TaskRunner, ATaskStillWaitingAtTheBoundEndsWithTheCall)
{
    qvl::test::ManualScheduler scheduler;
    auto gate = std::make_shared<Gate>();
    auto resumed = std::make_shared<bool>(false);
    std::string said;
    try {
        qvl::test::runTask(scheduler, waitsOnAWorker(gate, resumed), 50ms);
    } catch (const std::runtime_error& e) {
        said = e.what();
    }
    // Which wait ended the test, and how long it went on.
    EXPECT_NE(said.find("task_runner_test.cpp:"), std::string::npos) << said;
    EXPECT_NE(said.find("did not finish: waited "), std::string::npos) << said;
    EXPECT_NE(said.find(" s (bound 0.05 s)"), std::string::npos) << said;
    // The worker's answer comes after the call gave up: nothing takes it.
    gate->open = true;
    gate->open.notify_all();
    // Once the worker is done and its pool thread has ended, the answer it
    // posted is in the queue; two quiet turns of the queue and scheduler
    // after that, and a resumption would have happened.
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&gate] { return gate->workerDone.load(); }, 20s));
    ASSERT_TRUE(qvl::test::pumpUntil(
        scheduler, [] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 20s));
    qvl::test::settle(scheduler, 0);
    EXPECT_FALSE(*resumed);
}

} // namespace task_runner_test

