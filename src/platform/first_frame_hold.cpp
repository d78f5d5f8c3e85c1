#include "platform/first_frame_hold.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace qvl::first_frame_hold {
namespace {

using Clock = std::chrono::steady_clock;

// The moment the hold lapses, in the clock's ticks since its epoch; zero
// when there is none. One atomic: `held` is asked between chunks of work.
std::atomic<Clock::rep> lapsesAt{0};

// The kernel counts the cores' times in ticks of 10 ms: a shorter span says
// nothing, and a few ticks tell idle from busy.
constexpr auto shortestSpan = std::chrono::milliseconds(20);

// A reading of the cores' times, and how many helpers it allowed.
struct Judging {
    std::mutex mutex;
    bool haveReading = false;
    Clock::time_point readAt;
    std::vector<CoreTimes> reading;
    std::size_t allowed = 0;
};

Judging& judging()
{
    static Judging instance;
    return instance;
}

// The cores' times now; none where /proc/stat cannot be read.
std::optional<std::vector<CoreTimes>> readCoreTimes()
{
    const int descriptor = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    // The cores' lines come first; a few hundred of them fit.
    std::vector<char> text(64 * 1024);
    size_t size = 0;
    while (size < text.size()) {
        const ssize_t n = ::read(descriptor, text.data() + size, text.size() - size);
        if (n <= 0)
            break;
        size += size_t(n);
    }
    ::close(descriptor);
    if (size == 0)
        return std::nullopt;
    return coreTimesOf(std::string_view(text.data(), size));
}

// The cores this process may run on (a core limit, taskset); every core the
// counters name where the system does not say.
std::vector<int> allowedCores(const std::vector<CoreTimes>& times)
{
    std::vector<int> cores;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &set))
                cores.push_back(core);
        }
        return cores;
    }
    for (const CoreTimes& core : times)
        cores.push_back(core.core);
    return cores;
}

// Takes a reading, and with the one before judges how many helpers may run.
std::size_t judge()
{
    Judging& state = judging();
    const std::lock_guard lock(state.mutex);
    const Clock::time_point now = Clock::now();
    if (state.haveReading && now - state.readAt < shortestSpan)
        return state.allowed;
    std::optional<std::vector<CoreTimes>> reading = readCoreTimes();
    if (!reading) {
        state.allowed = 0;
        return 0;
    }
    if (!state.haveReading) {
        state.haveReading = true;
        state.readAt = now;
        state.reading = std::move(*reading);
        return state.allowed;
    }
    const std::optional<int> idle = idleCoresBetween(state.reading, *reading, allowedCores(*reading));
    if (!idle)
        return state.allowed; // the span is still too short on some core: the last answer holds
    // One idle core is left for the window's own work and one for the
    // display server, which draws the frame on the same cores.
    state.allowed = std::size_t(std::max(0, *idle - 2));
    state.readAt = now;
    state.reading = std::move(*reading);
    return state.allowed;
}

// Reads one unsigned number at `p` (spaces first); false when there is none.
bool readNumber(std::string_view& rest, std::uint64_t* value)
{
    size_t at = 0;
    while (at < rest.size() && rest[at] == ' ')
        ++at;
    const char* begin = rest.data() + at;
    const char* end = rest.data() + rest.size();
    const auto [stop, error] = std::from_chars(begin, end, *value);
    if (error != std::errc() || stop == begin)
        return false;
    rest.remove_prefix(size_t(stop - rest.data()));
    return true;
}

} // namespace

void prepare()
{
    judge();
}

void begin(std::chrono::milliseconds longest)
{
    {
        // The span the first judging looks back on starts at the reading
        // `prepare` took, or now: a reading older than a second says
        // nothing of the cores now.
        Judging& state = judging();
        const std::lock_guard lock(state.mutex);
        if (state.haveReading && Clock::now() - state.readAt > std::chrono::seconds(1))
            state.haveReading = false;
        state.allowed = 0;
    }
    lapsesAt.store((Clock::now() + longest).time_since_epoch().count());
    judge();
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
    return std::min(wanted, judge());
}

std::vector<CoreTimes> coreTimesOf(std::string_view procStat)
{
    std::vector<CoreTimes> cores;
    while (!procStat.empty()) {
        const size_t lineEnd = std::min(procStat.find('\n'), procStat.size());
        std::string_view line = procStat.substr(0, lineEnd);
        procStat.remove_prefix(std::min(procStat.size(), lineEnd + 1));
        // "cpuN user nice system idle iowait irq softirq steal guest guest_nice";
        // "cpu " is the whole machine's sum.
        if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9')
            continue;
        line.remove_prefix(3);
        std::uint64_t core = 0;
        if (!readNumber(line, &core) || core > 1'000'000)
            continue;
        std::uint64_t fields[8] = {};
        int count = 0;
        while (count < 8 && readNumber(line, &fields[count]))
            ++count;
        // Kernels before 2.6 gave the first four alone; iowait and the rest
        // came later.
        if (count < 4)
            continue;
        CoreTimes times;
        times.core = int(core);
        times.idle = fields[3] + fields[4];
        for (int i = 0; i < count; ++i)
            times.total += fields[i];
        cores.push_back(times);
    }
    return cores;
}

std::optional<int> idleCoresBetween(const std::vector<CoreTimes>& before, const std::vector<CoreTimes>& after,
                                    const std::vector<int>& allowed)
{
    const auto find = [](const std::vector<CoreTimes>& times, int core) -> const CoreTimes* {
        const auto it = std::find_if(times.begin(), times.end(), [&](const CoreTimes& t) { return t.core == core; });
        return it == times.end() ? nullptr : &*it;
    };
    int idle = 0;
    for (const int core : allowed) {
        const CoreTimes* was = find(before, core);
        const CoreTimes* is = find(after, core);
        if (!was || !is || is->total < was->total || is->idle < was->idle)
            continue; // offline, or counters that cannot be trusted: busy
        const std::uint64_t span = is->total - was->total;
        if (span == 0)
            return std::nullopt;
        if ((is->idle - was->idle) * 2 > span)
            ++idle;
    }
    return idle;
}

} // namespace qvl::first_frame_hold
