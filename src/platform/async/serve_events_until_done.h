#pragma once

// Runs a job elsewhere (a pool, a queue) while this thread keeps serving its
// events, all but user input, which is delivered after the job in its order:
// for work a caller must wait for but that may not hold the interface thread
// still. Call it on the interface thread.

#include <exception>
#include <functional>

namespace qvl {

// `start` hands its argument to whatever runs it; `job` ends before this
// returns, even if the application quits meanwhile. What it threw comes back.
std::exception_ptr serveEventsUntilDone(const std::function<void(std::function<void()>)>& start,
                                        std::function<void()> job);

} // namespace qvl
