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

namespace qvl::first_frame_hold {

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
// held, as many as there are cores no program is running on just then,
// less one for the window's own work.
std::size_t helpersAllowed(std::size_t wanted);

} // namespace qvl::first_frame_hold
