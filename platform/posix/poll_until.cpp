#include "platform/posix/poll_until.h"

#include <ctime>

namespace love::platform::posix {

void pollUntil(std::chrono::steady_clock::time_point deadline, std::span<pollfd> fds,
               const std::function<void()>& onReady) {
    using namespace std::chrono;
    for (;;) {
        const auto left = duration_cast<nanoseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return;
        const timespec timeout{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        for (pollfd& fd : fds) fd.revents = 0;
        if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) > 0) onReady();
    }
}

}  // namespace love::platform::posix
