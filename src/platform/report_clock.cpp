/*
 * Keeps one replaceable clock function for reports, where empty means system time.
 */
#include "platform/report_clock.h"

#include <utility>

namespace qvl {

namespace {

std::function<QDateTime()>& currentClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime reportClockNow()
{
    const std::function<QDateTime()>& clock = currentClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

ScopedReportClock::ScopedReportClock(QDateTime now) : previous(std::move(currentClock()))
{
    currentClock() = [now = std::move(now)] { return now; };
}

// Nested scopes must end in reverse order, since each puts back the clock it took over.
ScopedReportClock::~ScopedReportClock()
{
    currentClock() = std::move(previous);
}

} // namespace qvl
