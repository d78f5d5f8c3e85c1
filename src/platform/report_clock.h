#pragma once

// The moment reports take as "now" and "today". One replaceable clock, so
// that reports which count ages or look for upcoming meets come out the same
// in tests and in the report tool: the system clock unless something has
// pinned it. Main thread only, like report building.

#include <QDateTime>

#include <functional>

namespace qvl {

// The current moment: the pinned clock when one is set, else the system's
// local time.
QDateTime reportClockNow();

// Pins the report clock to a fixed moment while it lives, and puts back the
// clock that was in force before when it ends (scopes may nest).
class ScopedReportClock {
public:
    explicit ScopedReportClock(QDateTime now);
    ~ScopedReportClock();
    ScopedReportClock(const ScopedReportClock&) = delete;
    ScopedReportClock& operator=(const ScopedReportClock&) = delete;

private:
    std::function<QDateTime()> previous;
};

} // namespace qvl
