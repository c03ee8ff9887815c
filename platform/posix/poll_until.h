// A wait that ends when its deadline has passed and never before: input that wakes it is handed
// on and the wait goes on for the time left, to the nanosecond. Rounded to whole milliseconds,
// each wake could end a pause up to a millisecond early, and a show's thousands of pauses would
// hide that much of its drawing time. Nor does it end much after: the last stretch, as long as
// the thread's wakes have lately come late, is polled without sleeping.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <span>

namespace love::platform::posix {

// Polls fds (a negative fd is ignored) until deadline; after each poll that found something ready
// calls onReady, which reads the revents in fds.
void pollUntil(std::chrono::steady_clock::time_point deadline, std::span<pollfd> fds,
               const std::function<void()>& onReady);

}  // namespace love::platform::posix
