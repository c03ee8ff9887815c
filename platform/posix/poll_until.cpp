#include "platform/posix/poll_until.h"

#include <algorithm>
#include <ctime>

#include "platform/posix/wake_margin.h"

namespace love::platform::posix {

namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// How long before the deadline this thread stops sleeping: the rest is polled without sleeping,
// or every pause (a show makes some 1,500) would run over by the wake-up's latency, 0.15 ms on
// average on a virtual machine and often more.
thread_local WakeMargin wakeMargin;

// The kernel lets a poll's timeout run over by a thousandth of it (five for a process of lower
// priority), whatever the thread's timer slack: a 2 s pause would end 2 ms late, 0.06 s over a
// show. The poll is asked for that much less, and the rest is polled again with a timeout whose
// own allowance is a few microseconds.
constexpr std::int64_t kKernelAllowance = 1000, kLowPriorityAllowance = 200;

}  // namespace

void pollUntil(steady_clock::time_point deadline, std::span<pollfd> fds, const std::function<void()>& onReady) {
    for (;;) {
        const steady_clock::time_point now = steady_clock::now();
        if (now >= deadline) return;
        nanoseconds sleep = std::max(nanoseconds{0}, deadline - now - wakeMargin.margin());
        sleep -= sleep / kLowPriorityAllowance;
        const timespec timeout{static_cast<time_t>(sleep.count() / 1'000'000'000),
                               static_cast<long>(sleep.count() % 1'000'000'000)};
        for (pollfd& fd : fds) fd.revents = 0;
        const int ready = ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
        if (ready == 0 && sleep.count() > 0)
            wakeMargin.note(steady_clock::now() - (now + sleep + sleep / kKernelAllowance));
        if (ready > 0) onReady();
    }
}

}  // namespace love::platform::posix
