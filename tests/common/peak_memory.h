#pragma once

// How much memory one piece of work takes at its peak, for tests of readers
// that must stay within a budget whatever a file claims.

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#define QVL_TEST_HEAP_BY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVL_TEST_HEAP_BY_SANITIZER 1
#endif
#endif
#if defined(QVL_TEST_HEAP_BY_SANITIZER)
// The sanitizer runtime's own count (its interface header is not always
// installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qvl::test {

// The bytes this process's allocations hold now, whatever the allocator
// keeps of what was freed (the sanitizers' quarantine, free lists): what
// the sanitizer's allocator counts handed out, else what the C library's
// counts in use.
inline long long heapBytes()
{
#if defined(QVL_TEST_HEAP_BY_SANITIZER)
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return (long long)(info.uordblks + info.hblkhd);
#endif
}

// Runs `work` in a child process and returns how far the child's resident
// high mark rose above what it started with, in megabytes, capped at 250
// (-1 when the child did not end normally). The child starts with the
// parent's pages, so the rise is the work's own. Call it while the test runs
// no other threads.
inline long peakRiseMegabytes(const std::function<void()>& work)
{
    const auto residentKilobytes = [] {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const pid_t child = fork();
    if (child == 0) {
        const long before = residentKilobytes();
        work();
        const long rise = (residentKilobytes() - before) / 1024;
        _exit(int(std::min(rise, 250L)));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// This process's resident memory now, in megabytes (-1 when unknown).
inline long residentMegabytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long kilobytes = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kilobytes = std::atol(line + 6);
            break;
        }
    }
    std::fclose(status);
    return kilobytes < 0 ? -1 : kilobytes / 1024;
}

// How far a figure of the process (`sample`) rises while the object lives:
// sampled on a thread of its own every `intervalMs` milliseconds, whatever
// the other threads do. For work that needs its threads (a fork would not
// have them).
template <typename Value, Value (*sample)(), int intervalMs>
class SampledPeak {
public:
    SampledPeak() : m_baseline(sample()), m_peak(m_baseline)
    {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            while (!m_stop) {
                m_peak = std::max(m_peak.load(), sample());
                m_wake.wait_for(lock, std::chrono::milliseconds(intervalMs));
            }
        });
    }
    ~SampledPeak() { stop(); }
    SampledPeak(const SampledPeak&) = delete;
    SampledPeak& operator=(const SampledPeak&) = delete;
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    Value baseline() const { return m_baseline; }

protected:
    Value risen() const { return m_peak - m_baseline; }

private:
    Value m_baseline;
    std::atomic<Value> m_peak;
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// How far this process's resident memory rises, in megabytes, sampled every
// few milliseconds.
class ResidentPeak : public SampledPeak<long, &residentMegabytes, 5> {
public:
    long rise() const { return risen(); }
};

// How far the bytes the process's allocations hold (`heapBytes`) rise,
// sampled every millisecond. The figure is the whole process's: whatever
// another thread allocates meanwhile counts, and under the address
// sanitizer a thread that is ending drops out of the count for a moment,
// so the figure jumps by what that thread freed beyond what it allocated
// (an idle pool thread that freed a payload made elsewhere, leaving when it
// expires). Where other threads may run, measure work that needs none of
// them with `heapRiseInChild`.
class HeapPeak : public SampledPeak<long long, &heapBytes, 1> {
public:
    long long riseBytes() const { return risen(); }
};

// What a piece of work run in a child process took of the heap, in bytes
// above what the child held when it began: at the peak of the work (sampled
// as `HeapPeak` samples) and once it had returned, with what the work handed
// back.
template <typename Result>
struct ChildHeapRise {
    long long peakBytes = -1;
    long long endBytes = -1;
    Result result {};
};

// Runs `work` in a forked child and hands back what the heap rose to there
// and what `work` returned (plain bytes, so copied through a pipe as they
// are); none when the child did not end normally or did not end within
// `bound`. The forked child has only the forking thread (and the sampler it
// starts), so whatever other threads of the test process allocate or free
// meanwhile is not counted. The work runs without the test's assertions:
// whatever it must check, it returns for the parent to check.
template <typename Work, typename Result = std::invoke_result_t<Work&>>
std::optional<ChildHeapRise<Result>> heapRiseInChild(Work&& work,
                                                     std::chrono::milliseconds bound = std::chrono::minutes(20))
{
    static_assert(std::is_trivially_copyable_v<Result>, "the result crosses a pipe as its bytes");
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        ChildHeapRise<Result> rise;
        {
            const long long before = heapBytes();
            HeapPeak peak;
            rise.result = work();
            peak.stop();
            rise.endBytes = heapBytes() - before;
            rise.peakBytes = std::max(peak.baseline() - before + peak.riseBytes(), rise.endBytes);
        }
        const char* bytes = reinterpret_cast<const char*>(&rise);
        size_t left = sizeof rise;
        while (left > 0) {
            const ssize_t written = write(ends[1], bytes, left);
            if (written <= 0)
                _exit(2);
            bytes += written;
            left -= size_t(written);
        }
        _exit(0);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return std::nullopt;
    }
    // The child writes its figures as it ends: read until the pipe closes,
    // or give up on a child that hangs (a lock another thread held when it
    // was forked) rather than wait for ever.
    ChildHeapRise<Result> rise;
    size_t got = 0;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable {ends[0], POLLIN, 0};
        const int ready = poll(&readable, 1, int(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n == 0) {
            closed = true;
            break;
        }
        const size_t at = std::min(got, sizeof rise);
        std::memcpy(reinterpret_cast<char*>(&rise) + at, buffer, std::min(size_t(n), sizeof rise - at));
        got += size_t(n);
    }
    close(ends[0]);
    if (!closed)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!closed || got != sizeof rise || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return rise;
}

} // namespace qvl::test
