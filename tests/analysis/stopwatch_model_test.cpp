/*
 * Tests a stopwatch model and the text functions that print its times. The model tests drive
 * start, stop, split, reset and makeSwim against a hand-moved clock, so expected times are exact,
 * and read back state, elapsed time, splits and signals. One test runs on the real clock to check
 * the refresh timer, which needs a Qt event loop. The text tests share a settings file that holds
 * the decimal mark, and their setup writes the mark again before each test.
 */
#include "analysis/tools/stopwatch_model.h"

#include "common/qstring_printer.h"
#include "model/database_index.h"
#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace stopwatch_model_test {

using namespace std::chrono_literals;

// A clock the test moves by hand: the steady time and the wall clock move
// together.
class ManualClock : public StopwatchClock {
public:
    std::chrono::nanoseconds steadyNow() const override { return m_steady; }
    QDateTime now() const override { return m_wall; }
    // The wall clock holds milliseconds, so a finer step is cut for it while the steady time keeps
    // it whole: 5123400000 ns moves the wall clock by 5123 ms.
    void advance(std::chrono::nanoseconds by)
    {
        m_steady += by;
        m_wall = m_wall.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(by).count());
    }

private:
    // Starting away from zero makes a model that mistakes the raw reading for elapsed time fail.
    std::chrono::nanoseconds m_steady{123456789};
    // The 250 ms let a test tell a date cut to whole seconds from one copied as it is.
    QDateTime m_wall = QDateTime(QDate(2025, 3, 8), QTime(9, 30, 15, 250), Qt::UTC);
};

// Texts depend on the decimal-mark setting, so each test fixes it in a
// settings file of its own.
class StopwatchTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file is chosen first so that the value set next is written to it. The file is the
        // same for each test of the fixture, so setting the point here also undoes a comma left by
        // an earlier test.
        UserDefaults::useFile(s_dir.filePath(QStringLiteral("stopwatch.ini")));
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    }
    // Static, so one directory serves the whole run and is removed when the program ends.
    static inline QTemporaryDir s_dir;
};

// Counts a signal's emissions and keeps the last argument.
template <typename Arg>
struct Recorder {
    int count = 0;
    Arg last{};
};

// The handler shares ownership of the recorder, so an emission after the caller drops its pointer
// still writes to live memory. The model is also the connection's context, which ends the
// connection with the model.
template <typename Arg, typename Signal>
std::shared_ptr<Recorder<Arg>> record(StopwatchModel& m, Signal signal)
{
    auto r = std::make_shared<Recorder<Arg>>();
    QObject::connect(&m, signal, &m, [r](auto... args) {
        ++r->count;
        // A signal with no argument, or with several, is counted but leaves the last value as
        // initialised.
        if constexpr (sizeof...(args) == 1)
            r->last = Arg(args...);
    });
    return r;
}

enum class State { idle, running, stopped };

// Idle is what remains when the watch is neither running nor stopped. Each call also checks two
// invariants: both flags are never set together, and the refresh timer exists exactly while the
// watch runs.
State stateOf(const StopwatchModel& m)
{
    EXPECT_FALSE(m.isRunning() && m.isStopped());
    EXPECT_EQ(m.isRunning(), m.hasRefreshTimer());
    return m.isRunning() ? State::running : (m.isStopped() ? State::stopped : State::idle);
}

// Brings a fresh model into a state: running or stopped with 3 s on it.
void enter(StopwatchModel& m, ManualClock& clock, State state)
{
    if (state == State::idle)
        return;
    // Stopped is reached by way of running, because stopping an idle watch leaves it idle.
    m.start();
    clock.advance(3s);
    if (state == State::stopped)
        m.stop();
}

TEST(StopwatchModel, EveryOperationInEveryState)
{
    enum class Op { start, stop, split, reset, makeSwim };
    struct Case {
        State from;
        Op op;
        State to;
        double elapsed;
        size_t splits;
    };
    // The watch has 3 s when running or stopped; one more second passes
    // before the operation.
    const Case cases[] = {
        {State::idle, Op::start, State::running, 1, 0},     {State::idle, Op::stop, State::idle, 0, 0},
        {State::idle, Op::split, State::idle, 0, 0},        {State::idle, Op::reset, State::idle, 0, 0},
        {State::idle, Op::makeSwim, State::idle, 0, 0},     {State::running, Op::start, State::running, 4, 0},
        {State::running, Op::stop, State::stopped, 4, 0},   {State::running, Op::split, State::running, 4, 1},
        {State::running, Op::reset, State::idle, 0, 0},     {State::running, Op::makeSwim, State::stopped, 4, 0},
        {State::stopped, Op::start, State::running, 4, 0},  {State::stopped, Op::stop, State::stopped, 3, 0},
        {State::stopped, Op::split, State::stopped, 3, 0},  {State::stopped, Op::reset, State::idle, 0, 0},
        {State::stopped, Op::makeSwim, State::stopped, 3, 0},
    };
    // Traced: running then stop is 3 s plus the second before the stop, 4. Stopped then start
    // keeps 3 s and gains the second after the start, again 4. Stopped then stop sees no further
    // second and stays at 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int(c.from) << " op " << int(c.op));
        // A new clock and model for each case keep cases independent. The clock is declared first,
        // so it outlives the model that was given it.
        ManualClock clock;
        StopwatchModel m(clock);
        enter(m, clock, c.from);
        // A start from idle or stopped takes effect at the operation; the
        // second that follows shows only once the watch runs.
        if (c.from == State::running)
            clock.advance(1s);
        switch (c.op) {
        case Op::start: m.start(); break;
        case Op::stop: m.stop(); break;
        case Op::split: m.split(); break;
        case Op::reset: m.reset(); break;
        case Op::makeSwim: m.makeSwim(); break;
        }
        // Limited to watches that have just begun to run; one that was running already had its
        // second, and another would make 5 instead of 4.
        if (c.from != State::running && c.to == State::running)
            clock.advance(1s);
        // No event loop runs in this test, so the timer cannot fire and the refresh is called by
        // hand.
        m.refreshElapsed(); // what the timer would show now; nothing unless running
        EXPECT_EQ(stateOf(m), c.to);
        EXPECT_DOUBLE_EQ(m.elapsed(), c.elapsed);
        EXPECT_EQ(m.splits().size(), c.splits);
    }
}

TEST(StopwatchModel, StoppedTimeIsNotCountedAndSplitsCountFromThePreviousSplit)
{
    // The running time goes 4, 10, then 12 and 15 after the restart; the 100 s between stop and
    // start are left out.
    ManualClock clock;
    StopwatchModel m(clock);
    m.start();
    clock.advance(4s);
    m.split();
    clock.advance(6s);
    m.stop();
    clock.advance(100s); // standing stopped
    m.start();
    clock.advance(2s);
    m.split();
    clock.advance(3s);
    m.stop();
    EXPECT_DOUBLE_EQ(m.elapsed(), 15);
    ASSERT_EQ(m.splits().size(), 2u);
    EXPECT_EQ(m.splits()[0].splitNumber, 1);
    EXPECT_DOUBLE_EQ(m.splits()[0].splitTime, 4);
    EXPECT_DOUBLE_EQ(m.splits()[0].cumulativeTime, 4);
    EXPECT_EQ(m.splits()[1].splitNumber, 2);
    // This split spans the stop: 6 s before it and 2 s after it, which is 12 less the previous
    // split's 4.
    EXPECT_DOUBLE_EQ(m.splits()[1].splitTime, 8);
    EXPECT_DOUBLE_EQ(m.splits()[1].cumulativeTime, 12);
}

TEST(StopwatchModel, StartTwiceKeepsTheSessionAndResetStartsANewOne)
{
    ManualClock clock;
    StopwatchModel m(clock);
    m.start();
    // A copy, since the model's own value is cleared by the reset further down.
    const QDateTime first = *m.sessionStart();
    clock.advance(2s);
    m.start();
    EXPECT_EQ(*m.sessionStart(), first);
    m.stop();
    clock.advance(2s);
    m.start();
    EXPECT_EQ(*m.sessionStart(), first);

    m.setRaceNumber(7);
    // The watch is running with 2 s on it, so this adds a split and the reset has something to
    // clear.
    m.split();
    m.reset();
    EXPECT_EQ(stateOf(m), State::idle);
    EXPECT_EQ(m.elapsed(), 0);
    EXPECT_TRUE(m.splits().empty());
    EXPECT_FALSE(m.sessionStart().has_value());
    // The race number is not part of the session and outlives the reset.
    EXPECT_EQ(m.raceNumber(), 7);

    clock.advance(5s);
    m.start();
    // The session start is wall time, so stopped and idle time count: 2 + 2 + 5 = 9 s after the
    // first start.
    EXPECT_EQ(*m.sessionStart(), first.addSecs(9));
    // After the reset the first split counts from 0 again.
    clock.advance(1s);
    m.split();
    // Had the earlier split mark of 2 s survived the reset, this would be -1.
    EXPECT_DOUBLE_EQ(m.splits().at(0).splitTime, 1);
}

TEST(StopwatchModel, MakeSwimStopsRoundsTheFinalTimeAndKeepsSplitsAsMeasured)
{
    ManualClock clock;
    StopwatchModel m(clock);
    m.setRaceNumber(4);
    m.start();
    // The two steps add up to 12.3456 s, which rounds to 12.35 but would be cut to 12.34, so the
    // final time shows which of the two was done.
    clock.advance(5123400000ns);
    m.split();
    clock.advance(7222200000ns);
    // Still running when the swim is made: it stops at 12.3456 s.
    const StopwatchSwim swim = m.makeSwim();
    EXPECT_EQ(stateOf(m), State::stopped);
    EXPECT_DOUBLE_EQ(swim.finalTime, 12.35);
    // The text functions cut to hundredths, and 12.35 has no exact binary form, so this guards
    // against printing 12.34.
    EXPECT_EQ(stopwatchSplitText(swim.finalTime), QStringLiteral("00:12.35"));
    EXPECT_EQ(swim.raceNumber, 4);
    // Making a swim uses up the current number, and the model moves on to the next.
    EXPECT_EQ(m.raceNumber(), 5);
    ASSERT_EQ(swim.splits.size(), 1u);
    // The ten-thousandths are still there: rounding applies to the final time, not to the splits.
    EXPECT_DOUBLE_EQ(swim.splits[0].splitTime, 5.1234);
    EXPECT_EQ(swim.splits, m.splits());
    // Dated by the session's first start (09:30:15.250), in whole seconds.
    EXPECT_EQ(swim.date, QDateTime(QDate(2025, 3, 8), QTime(9, 30, 15), Qt::UTC));
    EXPECT_TRUE(swim.label.isEmpty());
    EXPECT_FALSE(swim.athleteID || swim.stroke || swim.distance || swim.course || swim.savedResultID);
    // The watch keeps its time; a later swim takes the next number and the
    // same session date.
    clock.advance(60s);
    EXPECT_DOUBLE_EQ(m.elapsed(), 12.3456);
    const StopwatchSwim again = m.makeSwim();
    EXPECT_EQ(again.raceNumber, 5);
    EXPECT_EQ(again.date, swim.date);
}

TEST(StopwatchModel, SwimFromAnIdleWatchIsZeroAndDatedNow)
{
    ManualClock clock;
    StopwatchModel m(clock);
    clock.advance(90s);
    // With no session start to take, the date is the clock's current time, 09:31:45.250 cut to
    // whole seconds. The swim still uses up race number 1.
    const StopwatchSwim swim = m.makeSwim();
    EXPECT_EQ(swim.finalTime, 0);
    EXPECT_TRUE(swim.splits.empty());
    EXPECT_EQ(swim.date, QDateTime(QDate(2025, 3, 8), QTime(9, 31, 45), Qt::UTC));
    EXPECT_EQ(swim.raceNumber, 1);
    EXPECT_EQ(m.raceNumber(), 2);
    EXPECT_EQ(stateOf(m), State::idle);
}

TEST(StopwatchModel, SignalsFollowThePublishedFields)
{
    ManualClock clock;
    StopwatchModel m(clock);
    const auto running = record<bool>(m, &StopwatchModel::isRunningChanged);
    const auto stopped = record<bool>(m, &StopwatchModel::isStoppedChanged);
    const auto splits = record<int>(m, &StopwatchModel::splitsChanged);
    const auto race = record<qint64>(m, &StopwatchModel::raceNumberChanged);
    const auto elapsed = record<double>(m, &StopwatchModel::elapsedChanged);
    m.start();
    clock.advance(1s);
    m.refreshElapsed();
    m.split();
    m.stop();
    m.makeSwim();
    m.reset();
    // One change at start and one at stop. makeSwim and reset then find the watch already not
    // running and emit nothing for it.
    EXPECT_EQ(running->count, 2);
    // Set by the stop and cleared by the reset; starting from idle does not emit it.
    EXPECT_EQ(stopped->count, 2);
    EXPECT_EQ(splits->count, 2); // the split and the reset
    EXPECT_EQ(race->count, 1);
    EXPECT_EQ(race->last, 2);
    // At least the refresh at 1 s and the return to 0 must be seen; how many more are emitted is
    // left open.
    EXPECT_GE(elapsed->count, 2);
    EXPECT_EQ(elapsed->last, 0);
}

TEST(StopwatchModel, RefreshesAboutTwentyTimesASecondOnTheRealClockOnlyWhileRunning)
{
    StopwatchModel m(StopwatchClock::system());
    const auto elapsed = record<double>(m, &StopwatchModel::elapsedChanged);
    m.start();
    ASSERT_TRUE(m.hasRefreshTimer());
    // At least a second and a few refreshes: a busy machine skips some, so
    // the wait is for them, within a bound only a stopped timer reaches.
    QEventLoop loop;
    // A separate 10 ms timer polls the condition, so the check does not depend on the signal being
    // tested.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (m.elapsed() >= 1.0 && elapsed->count >= 8)
            loop.quit();
    });
    look.start(10);
    // If the refreshes never come, the loop still ends and the expectations below fail instead of
    // the test hanging.
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    m.stop();
    EXPECT_FALSE(m.hasRefreshTimer());
    // Read after the stop so that the stop's own refresh is included. For a run of 1.0 s the bound
    // below is 20 + 3 = 23.
    const int during = elapsed->count;
    EXPECT_GE(during, 8);
    EXPECT_GE(m.elapsed(), 1.0);
    // 20 a second at most over the time the stopwatch ran, plus the
    // refreshes of start and stop; lateness never adds any.
    EXPECT_LE(during, int(20 * m.elapsed()) + 3) << "over " << m.elapsed() << " s";
    QEventLoop idle;
    // A timer still firing 20 times a second would add about four refreshes in these 200 ms.
    QTimer::singleShot(200, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_EQ(elapsed->count, during);
}

TEST(StopwatchModel, SharedInstanceBelongsToTheApplication)
{
    StopwatchModel& a = StopwatchModel::shared();
    EXPECT_EQ(&a, &StopwatchModel::shared());
    // As a child object, the shared model is deleted by Qt together with the application object.
    EXPECT_EQ(a.parent(), QCoreApplication::instance());
}

TEST_F(StopwatchTexts, EveryHundredthPrintsAsItself)
{
    // Most hundredths have no exact binary form: 1.15 * 100 gives 114.99999999999999, which plain
    // cutting would print as 01.14. Running through the whole minute catches each such value.
    for (int c = 0; c < 6000; ++c) {
        const double t = c / 100.0;
        const QString expected = QStringLiteral("00:%1.%2")
                                     .arg(c / 100, 2, 10, QLatin1Char('0'))
                                     .arg(c % 100, 2, 10, QLatin1Char('0'));
        // An assertion, so the first wrong value ends the test instead of reporting up to 6000
        // failures.
        ASSERT_EQ(stopwatchClockText(t), expected) << c;
        ASSERT_EQ(stopwatchSplitText(t), expected) << c;
    }
    EXPECT_EQ(stopwatchClockText(1.15), QStringLiteral("00:01.15"));
    EXPECT_EQ(stopwatchClockText(3599.99), QStringLiteral("59:59.99"));
    EXPECT_EQ(stopwatchSplitText(3599.99), QStringLiteral("59:59.99"));
}

TEST_F(StopwatchTexts, ClockAndSplitTexts)
{
    // Times are cut, not rounded, so 59.999 stays below the minute. From 3600 s the clock text
    // splits off hours while the split text lets minutes grow: 3725.5 s is 1:02:05.50 or 62:05.50.
    // Negative and non-finite times print as zero.
    const struct {
        double t;
        const char* clock;
        const char* split;
    } cases[] = {
        {7.25, "00:07.25", "00:07.25"},
        {725, "12:05.00", "12:05.00"},
        {59.999, "00:59.99", "00:59.99"},
        {3599.999, "59:59.99", "59:59.99"},
        {3600, "1:00:00.00", "60:00.00"},
        {3725.5, "1:02:05.50", "62:05.50"},
        {36000 * 3 + 1.5, "30:00:01.50", "1800:01.50"},
        {-1, "00:00.00", "00:00.00"},
        {std::nan(""), "00:00.00", "00:00.00"},
        {-std::numeric_limits<double>::infinity(), "00:00.00", "00:00.00"},
        {std::numeric_limits<double>::infinity(), "00:00.00", "00:00.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(stopwatchClockText(c.t), QString::fromUtf8(c.clock));
        EXPECT_EQ(stopwatchSplitText(c.t), QString::fromUtf8(c.split));
    }
    // Absurd times print without overflowing.
    EXPECT_FALSE(stopwatchClockText(1e300).isEmpty());

    // The mark is looked up when a text is made, so the change shows in the very next call.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_EQ(stopwatchClockText(7.25), QStringLiteral("00:07,25"));
    EXPECT_EQ(stopwatchClockText(3600), QStringLiteral("1:00:00,00"));
    EXPECT_EQ(stopwatchSplitText(3725.5), QStringLiteral("62:05,50"));
}

// The cumulative time is taken as given, not computed, so callers must pass values that add up.
StopwatchSplit split(qint64 number, double splitTime, double cumulative)
{
    StopwatchSplit s;
    s.splitNumber = number;
    s.splitTime = splitTime;
    s.cumulativeTime = cumulative;
    return s;
}

TEST_F(StopwatchTexts, SwimsText)
{
    TeamDatabase db;
    Athlete athlete;
    athlete.lastName = QStringLiteral("Okafor");
    athlete.firstName = QStringLiteral("Nell");
    db.athletes.append(athlete);
    const DatabaseIndex index(db);

    StopwatchSwim full;
    full.raceNumber = 1;
    full.athleteID = athlete.id;
    full.label = QStringLiteral("Heat 2");
    full.finalTime = 62.35;
    // Chosen to show where digits are cut: 32.229 prints as 32.22, and the printed splits would
    // add up to 62.34, yet the expected sum is 62.35 because it comes from the uncut times.
    full.splits = {split(1, 30.123, 30.123), split(2, 32.229, 62.352)};
    StopwatchSwim labelOnly;
    labelOnly.raceNumber = 2;
    labelOnly.label = QStringLiteral("Kick");
    labelOnly.finalTime = 12.3;
    StopwatchSwim bare;
    bare.raceNumber = 3;
    StopwatchSwim deleted;
    deleted.raceNumber = 12;
    // A fresh id matches no athlete in the index, so a dash stands in for the name.
    deleted.athleteID = QUuid::createUuid();
    deleted.finalTime = 3725.5;

    // The split lines and their sum appear just for the swim that has splits. A swim with neither
    // athlete nor label ends its heading at the colon, with no trailing space. Final times use the
    // split format, hence 62:05.50 beyond an hour, and a blank line follows each swim, the last
    // included.
    const QString expected = QStringLiteral("Race 1: Okafor, Nell \u00B7 Heat 2\n"
                                            "  Split 1: 00:30.12, Cumulative: 00:30.12\n"
                                            "  Split 2: 00:32.22, Cumulative: 01:02.35\n"
                                            "  Splits Added: 01:02.35\n"
                                            "  Final Time: 01:02.35\n"
                                            "\n"
                                            "Race 2: Kick\n"
                                            "  Final Time: 00:12.30\n"
                                            "\n"
                                            "Race 3:\n"
                                            "  Final Time: 00:00.00\n"
                                            "\n"
                                            "Race 12: \u2014\n"
                                            "  Final Time: 62:05.50\n"
                                            "\n");
    EXPECT_EQ(stopwatchSwimsText({full, labelOnly, bare, deleted}, index), expected);
    EXPECT_EQ(stopwatchSwimsText({}, index), QString());

    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_TRUE(stopwatchSwimsText({labelOnly}, index).contains(QStringLiteral("  Final Time: 00:12,30\n")));
}

} // namespace stopwatch_model_test
} // namespace qvl
