#pragma once

// What the kernel counts for one thread or for the whole program: the bytes
// handed to read and write calls, and the processor time spent. Unlike a
// wall clock, neither grows because the machine is busy, so a test can say
// which thread did a piece of work, or how much of it there was.

#include <QtGlobal>

#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace qvl::test {

struct IoBytes {
    qint64 read = 0;    // rchar: bytes read by read-like calls, files and sockets alike
    qint64 written = 0; // wchar: bytes written the same way
};

// The counts of /proc/self/io or /proc/self/task/<tid>/io; -1 each when the
// kernel does not keep them.
inline IoBytes ioBytesOf(const char* path)
{
    IoBytes bytes{-1, -1};
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return bytes;
    char line[128];
    while (std::fgets(line, sizeof line, file)) {
        long long value = 0;
        if (std::sscanf(line, "rchar: %lld", &value) == 1)
            bytes.read = value;
        else if (std::sscanf(line, "wchar: %lld", &value) == 1)
            bytes.written = value;
    }
    std::fclose(file);
    return bytes;
}

// Of the thread `tid` of this program (gettid() on that thread).
inline IoBytes threadIoBytes(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/io", int(tid));
    return ioBytesOf(path);
}

// Of every thread of this program, those ended included.
inline IoBytes processIoBytes()
{
    return ioBytesOf("/proc/self/io");
}

// How many times the calling thread has gone to sleep of its own accord
// (waiting for a lock, a timer, a disk): a wait shows here, however busy the
// machine, while being put aside for another thread does not (-1 when
// unknown).
inline qint64 threadVoluntarySwitches()
{
    std::FILE* file = std::fopen("/proc/thread-self/status", "r");
    if (!file)
        return -1;
    qint64 switches = -1;
    char line[128];
    while (std::fgets(line, sizeof line, file)) {
        long long value = 0;
        if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &value) == 1)
            switches = value;
    }
    std::fclose(file);
    return switches;
}

inline qint64 cpuMicrosecondsOf(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

// Processor time spent by the calling thread, and by the whole program.
inline qint64 threadCpuMicroseconds()
{
    return cpuMicrosecondsOf(CLOCK_THREAD_CPUTIME_ID);
}

inline qint64 processCpuMicroseconds()
{
    return cpuMicrosecondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

} // namespace qvl::test
