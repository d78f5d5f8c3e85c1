#pragma once

// While a starting program makes and draws its first window, the work it
// reads ahead in the background takes only the cores no program is using:
// the helper threads that spread it over the others are started as far as
// idle cores allow, and the rest once the window's first frame is up. On a
// machine busy with other programs, every core a helper took would be taken
// from the interface thread, and the empty window would come that much
// later; the reading thread gets the sequential part of the work (the file
// read, the scan of its layout) done meanwhile, and the helpers take the
// rest. Any thread may ask; the hold is the whole process's.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qvl::first_frame_hold {

// Takes a first reading of the cores' times, for a program that will hold:
// asked early (in main), the first judging under the hold looks back over
// the program's own start, and the helpers need not wait for a span to pass
// after `begin`.
void prepare();
// The window is being made: helpers wait from now until `end`, or `longest`
// at most, should the window never be drawn.
void begin(std::chrono::milliseconds longest = std::chrono::milliseconds(2000));
// The window's first frame is up (again and again is harmless).
void end();
// Whether helper threads should wait now. Work that could spread asks before
// starting its helpers, and again as it goes, and starts them once this is
// false.
bool held();
// How many of `wanted` helper threads may run now: all of them, or while
// held, as many as there are cores this process may run on that were idle
// over the last few tens of milliseconds (threads of this process count as
// busy), less two: one for the window's own work and one for the display
// server that draws it; none until that can be told.
std::size_t helpersAllowed(std::size_t wanted);

// ----- how the hold judges the cores (for its tests) -----

// One core's times from the kernel's counters (/proc/stat), in its ticks.
struct CoreTimes {
    int core = -1;
    std::uint64_t idle = 0;  // idle and waiting for input or output
    std::uint64_t total = 0; // every state but the guests' (counted in the user time already)
};
// The lines "cpuN ..." of /proc/stat's text; lines it cannot read are left out.
std::vector<CoreTimes> coreTimesOf(std::string_view procStat);
// How many of the cores `allowed` were idle more than half of the span
// between the readings `before` and `after`: a core missing from either or
// whose counters went back counts as busy. None when no time passed on one
// of them, which the counters' ticks cannot yet tell.
std::optional<int> idleCoresBetween(const std::vector<CoreTimes>& before, const std::vector<CoreTimes>& after,
                                    const std::vector<int>& allowed);

} // namespace qvl::first_frame_hold
