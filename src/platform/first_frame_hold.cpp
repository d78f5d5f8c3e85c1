#include "platform/first_frame_hold.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace qvl::first_frame_hold {
namespace {

using Clock = std::chrono::steady_clock;

// The moment the hold lapses, in the clock's ticks since its epoch; zero
// when there is none. One atomic: `held` is asked between chunks of work.
std::atomic<Clock::rep> lapsesAt{0};

// The threads running or ready to run on the whole machine now (the
// numerator of the fourth field of /proc/loadavg, "7/337"); none where it
// cannot be read.
std::optional<int> runnableNow()
{
    const int descriptor = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    char text[128];
    const ssize_t n = ::read(descriptor, text, sizeof text - 1);
    ::close(descriptor);
    if (n <= 0)
        return std::nullopt;
    text[n] = '\0';
    double averages[3];
    int running = 0;
    if (std::sscanf(text, "%lf %lf %lf %d/", &averages[0], &averages[1], &averages[2], &running) != 4)
        return std::nullopt;
    return running;
}

} // namespace

void begin(std::chrono::milliseconds longest)
{
    lapsesAt.store((Clock::now() + longest).time_since_epoch().count());
}

void end()
{
    lapsesAt.store(0);
}

bool held()
{
    const Clock::rep until = lapsesAt.load(std::memory_order_relaxed);
    return until != 0 && Clock::now().time_since_epoch().count() < until;
}

std::size_t helpersAllowed(std::size_t wanted)
{
    if (!held())
        return wanted;
    const std::optional<int> running = runnableNow();
    if (!running)
        return 0;
    const int idle = QThread::idealThreadCount() - *running - 1;
    return std::min(wanted, std::size_t(std::max(0, idle)));
}

} // namespace qvl::first_frame_hold
