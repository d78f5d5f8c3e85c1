/*
 * Measures time as the seconds stored from earlier stretches plus the distance on the steady clock
 * from the tick where the current stretch began. start() sets that tick; stop() folds the stretch
 * into the stored seconds and clears it. The timer only calls refreshElapsed, and split() and
 * stop() call it themselves, so their results do not depend on when the timer last fired. State
 * changes pass through setters that signal only a real change. The text functions at the end share
 * one way of cutting a time to hundredths.
 */
#include "analysis/tools/stopwatch_model.h"

#include "model/database_index.h"
#include "model/swim_time.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>

namespace qvl {

namespace stopwatch_model {
namespace {

class SystemStopwatchClock : public StopwatchClock {
public:
    std::chrono::nanoseconds steadyNow() const override
    {
        // The tick length of steady_clock depends on the platform, hence the cast to the
        // interface's nanoseconds.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

QString twoDigits(qint64 value)
{
    // Two is a minimum width: 7 gives "07", while 125 stays "125", which the unwrapped minutes of
    // stopwatchSplitText rely on.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Whole seconds and hundredths of a time shown by the stopwatch. Counted in
// whole hundredths, so that a time that is an exact number of hundredths
// (12.35, held as 12.3499999...) shows as itself; anything finer is cut.
struct StopwatchParts {
    qint64 seconds = 0;
    qint64 hundredths = 0;
};

StopwatchParts stopwatchParts(double t)
{
    if (!std::isfinite(t) || t < 0)
        t = 0;
    // Far beyond any swim, and small enough to count in hundredths.
    constexpr double limit = 1e15;
    if (t > limit)
        t = limit;
    // The small addition lifts a product that lands just under a whole count: 1234.9999999 becomes
    // 1235, while 1234.9 is still cut to 1234. At the limit the count is 1e17, which fits in a
    // qint64.
    const auto count = qint64(std::floor(t * 100 + 1e-6));
    return {count / 100, count % 100};
}

QString withDecimalMark(QString text)
{
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace
} // namespace stopwatch_model

StopwatchClock& StopwatchClock::system()
{
    static stopwatch_model::SystemStopwatchClock clock;
    return clock;
}

StopwatchModel& StopwatchModel::shared()
{
    // The initializer runs once, so the parent is the application object that exists at the first
    // call.
    static StopwatchModel* const instance = [] {
        auto* model = new StopwatchModel(StopwatchClock::system());
        // Owned by the application object, so the watch (and a timer it may
        // hold) goes before the application does.
        model->setParent(QCoreApplication::instance());
        return model;
    }();
    return *instance;
}

StopwatchModel::StopwatchModel(StopwatchClock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

StopwatchModel::~StopwatchModel() = default;

void StopwatchModel::setRaceNumber(qint64 number)
{
    if (m_raceNumber == number)
        return;
    m_raceNumber = number;
    Q_EMIT raceNumberChanged(number);
}

void StopwatchModel::start()
{
    if (m_isRunning)
        return;
    // On a resume the new stretch adds to the time already shown: stopped at 12.0 and started
    // again, the watch reads 15.0 three seconds later. The tick is set before the signals below,
    // so a slot that refreshes already measures from it.
    m_accumulated = m_elapsed;
    m_startTick = m_clock.steadyNow();
    if (!m_sessionStart)
        m_sessionStart = m_clock.now();
    setRunning(true);
    setStopped(false);
    startTimer();
}

void StopwatchModel::refreshElapsed()
{
    // Without a tick there is no running stretch, so a call on a stopped or reset watch leaves the
    // time as it is.
    if (!m_startTick)
        return;
    const std::chrono::duration<double> stretch = m_clock.steadyNow() - *m_startTick;
    setElapsed(m_accumulated + stretch.count());
}

void StopwatchModel::stop()
{
    if (!m_isRunning)
        return;
    // Must come before the tick is cleared, or the time since the last timer fire would be lost.
    refreshElapsed();
    m_accumulated = m_elapsed;
    m_startTick.reset();
    stopTimer();
    setRunning(false);
    setStopped(true);
}

void StopwatchModel::split()
{
    if (!m_isRunning)
        return;
    refreshElapsed();
    const double e = m_elapsed;
    StopwatchSplit s;
    s.splitNumber = qint64(m_splits.size()) + 1;
    // Cumulative times 30.1 and 61.3 give splits of 30.1 and 31.2. The last split time survives
    // stop(), so a split taken after a resume also counts the running time from before the stop.
    s.splitTime = e - m_lastSplitTime;
    s.cumulativeTime = e;
    m_splits.push_back(s);
    m_lastSplitTime = e;
    Q_EMIT splitsChanged();
}

void StopwatchModel::reset()
{
    stopTimer();
    // Cleared before the time is set to 0, so that a slot calling refreshElapsed cannot bring the
    // old time back.
    m_startTick.reset();
    m_accumulated = 0;
    setElapsed(0);
    if (!m_splits.empty()) {
        m_splits.clear();
        Q_EMIT splitsChanged();
    }
    m_lastSplitTime = 0;
    setRunning(false);
    setStopped(false);
    m_sessionStart.reset();
}

StopwatchSwim StopwatchModel::makeSwim()
{
    if (m_isRunning)
        stop();
    StopwatchSwim swim;
    // Stored dates keep whole seconds.
    const QDateTime date = m_sessionStart ? *m_sessionStart : m_clock.now();
    swim.date = QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
    swim.raceNumber = m_raceNumber;
    // Rounded here but cut on the clock face: 31.238 shows as 31.23 and is stored as 31.24.
    swim.finalTime = roundedToHundredths(m_elapsed);
    swim.splits = m_splits;
    // Raised after the swim has taken its number. A second call without a reset gives the same
    // time and splits under the next number.
    setRaceNumber(m_raceNumber + 1);
    return swim;
}

void StopwatchModel::setElapsed(double value)
{
    if (m_elapsed == value)
        return;
    // Stored before the signal, as in the other setters, so a slot reading the model sees the new
    // value.
    m_elapsed = value;
    Q_EMIT elapsedChanged(value);
}

void StopwatchModel::setRunning(bool value)
{
    if (m_isRunning == value)
        return;
    m_isRunning = value;
    Q_EMIT isRunningChanged(value);
}

void StopwatchModel::setStopped(bool value)
{
    if (m_isStopped == value)
        return;
    m_isStopped = value;
    Q_EMIT isStoppedChanged(value);
}

void StopwatchModel::startTimer()
{
    stopTimer();
    // Qt timers keep firing while a menu is open or a control is dragged. A
    // precise timer keeps the clock's hundredths moving evenly; the time shown
    // is always worked out from the clock, so a late fire only delays it.
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(refreshInterval);
    connect(m_timer.get(), &QTimer::timeout, this, &StopwatchModel::refreshElapsed);
    m_timer->start();
    // Updates the time at once instead of waiting for the first interval to pass.
    refreshElapsed();
}

void StopwatchModel::stopTimer()
{
    m_timer.reset();
}

QString stopwatchClockText(double seconds)
{
    const stopwatch_model::StopwatchParts p = stopwatch_model::stopwatchParts(seconds);
    const qint64 w = p.seconds;
    QString text;
    if (w < 3600)
        text = stopwatch_model::twoDigits(w / 60) + QLatin1Char(':') + stopwatch_model::twoDigits(w % 60);
    else
        text = QString::number(w / 3600) + QLatin1Char(':') + stopwatch_model::twoDigits((w / 60) % 60) +
               QLatin1Char(':') + stopwatch_model::twoDigits(w % 60);
    return stopwatch_model::withDecimalMark(text + QLatin1Char('.') + stopwatch_model::twoDigits(p.hundredths));
}

QString stopwatchSplitText(double seconds)
{
    const stopwatch_model::StopwatchParts p = stopwatch_model::stopwatchParts(seconds);
    return stopwatch_model::withDecimalMark(stopwatch_model::twoDigits(p.seconds / 60) + QLatin1Char(':') +
                                            stopwatch_model::twoDigits(p.seconds % 60) + QLatin1Char('.') +
                                            stopwatch_model::twoDigits(p.hundredths));
}

QString stopwatchSwimsText(const QList<StopwatchSwim>& swims, const DatabaseIndex& index)
{
    QString out;
    for (const StopwatchSwim& swim : swims) {
        QStringList parts;
        const QString athlete = swim.athleteID ? index.athleteName(swim.athleteID) : QString();
        if (!athlete.isEmpty())
            parts << athlete;
        if (!swim.label.isEmpty())
            parts << swim.label;
        out += QStringLiteral("Race ") + QString::number(swim.raceNumber) + QLatin1Char(':');
        if (!parts.isEmpty())
            out += QLatin1Char(' ') + parts.join(QStringLiteral(" \u00B7 "));
        out += QLatin1Char('\n');
        double sum = 0;
        for (const StopwatchSplit& s : swim.splits) {
            out += QStringLiteral("  Split ") + QString::number(s.splitNumber) + QStringLiteral(": ") +
                   stopwatchSplitText(s.splitTime) + QStringLiteral(", Cumulative: ") +
                   stopwatchSplitText(s.cumulativeTime) + QLatin1Char('\n');
            // Adds the splits as measured and cuts only the sum, so it can differ from the lines
            // above: two splits of 10.006 each show 10.00 but add up to 20.01. The sum ends at the
            // last split and can be less than the final time.
            sum += s.splitTime;
        }
        if (!swim.splits.empty())
            out += QStringLiteral("  Splits Added: ") + stopwatchSplitText(sum) + QLatin1Char('\n');
        out += QStringLiteral("  Final Time: ") + stopwatchSplitText(swim.finalTime) + QStringLiteral("\n\n");
    }
    return out;
}

} // namespace qvl
