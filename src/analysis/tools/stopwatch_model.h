#pragma once

// The stopwatch of the coach tools: one shared, observable object that keeps
// the running time, the splits of the current swim and a race counter, and
// makes a `StopwatchSwim` of the current time. Because it outlives the
// stopwatch page, a running watch keeps running while other pages are shown.
// Main thread only.
//
// Elapsed time is worked out from a monotonic clock (never by adding timer
// intervals, and never moved by a change of the wall clock); dates come from
// the wall clock. Both sit behind one clock interface that tests replace.

#include "model/stopwatch_swim.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace qvl {

class DatabaseIndex;

class StopwatchClock {
public:
    virtual ~StopwatchClock() = default;
    // A steady time, for measuring; its origin means nothing.
    virtual std::chrono::nanoseconds steadyNow() const = 0;
    // The wall-clock moment, for dating swims.
    virtual QDateTime now() const = 0;

    // The system's steady clock and wall clock.
    static StopwatchClock& system();
};

class StopwatchModel : public QObject {
    Q_OBJECT
public:
    // The refresh period of `elapsed` while the watch runs.
    static constexpr std::chrono::milliseconds refreshInterval{50};

    // The one watch of the process, made on first use and destroyed with the
    // application object (so create the application first).
    static StopwatchModel& shared();

    // A watch of its own on `clock` (which must outlive it); for tests.
    explicit StopwatchModel(StopwatchClock& clock, QObject* parent = nullptr);
    ~StopwatchModel() override;

    // Published state.
    double elapsed() const { return m_elapsed; }
    bool isRunning() const { return m_isRunning; }
    // Stopped and not started again or reset since.
    bool isStopped() const { return m_isStopped; }
    const std::vector<StopwatchSplit>& splits() const { return m_splits; }
    // The race number the next swim made takes.
    qint64 raceNumber() const { return m_raceNumber; }
    void setRaceNumber(qint64 number);

    // The first start since the last reset; none before it.
    const std::optional<QDateTime>& sessionStart() const { return m_sessionStart; }
    // Whether the refresh timer exists (only while running).
    bool hasRefreshTimer() const { return m_timer != nullptr; }

    // Starts, or resumes after a stop; nothing while running.
    void start();
    // Keeps the time and the splits; nothing unless running.
    void stop();
    // Nothing unless running.
    void split();
    // Stops, clears the time, the splits and the session start; keeps the
    // race number. Works in every state.
    void reset();
    // Stops a running watch, then makes a swim of the time (rounded to
    // hundredths) and the splits (as measured), dated by the session's first
    // start (now when there was none), and raises the race number. The
    // watch keeps its time and splits.
    StopwatchSwim makeSwim();

    // Brings `elapsed` up to now while running; the refresh timer calls it.
    void refreshElapsed();

Q_SIGNALS:
    void elapsedChanged(double elapsed);
    void isRunningChanged(bool running);
    void isStoppedChanged(bool stopped);
    void splitsChanged();
    void raceNumberChanged(qint64 raceNumber);

private:
    void setElapsed(double value);
    void setRunning(bool value);
    void setStopped(bool value);
    void startTimer();
    void stopTimer();

    StopwatchClock& m_clock;
    double m_elapsed = 0;
    bool m_isRunning = false;
    bool m_isStopped = false;
    std::vector<StopwatchSplit> m_splits;
    qint64 m_raceNumber = 1;
    // The steady moment the current running stretch began; none while not
    // running.
    std::optional<std::chrono::nanoseconds> m_startTick;
    double m_accumulated = 0;
    double m_lastSplitTime = 0;
    std::optional<QDateTime> m_sessionStart;
    std::unique_ptr<QTimer> m_timer;
};

// The clock text shown while timing: "00:07.25", "12:05.00", from an hour on
// "1:00:00.00" (hours not padded). The hundredths are cut, not rounded; a
// negative or non-finite time shows as 0. With a decimal comma "." becomes ",".
QString stopwatchClockText(double seconds);

// The split text: "MM:SS.hh" whatever the size, minutes not wrapped at 60
// (3725.5 gives "62:05.50"). Hundredths cut as in `stopwatchClockText`.
QString stopwatchSplitText(double seconds);

// The listing of saved swims copied to the clipboard, one block per swim in
// the given order, each followed by an empty line.
QString stopwatchSwimsText(const QList<StopwatchSwim>& swims, const DatabaseIndex& index);

} // namespace qvl
