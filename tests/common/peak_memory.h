#pragma once

// How much memory one piece of work takes at its peak, for tests of readers
// that must stay within a budget whatever a file claims.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace qvl::test {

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

} // namespace qvl::test
