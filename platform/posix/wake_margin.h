// How long before a pause's deadline a thread stops sleeping and polls the rest without sleeping,
// learnt from how late its timed sleeps have woken. It follows the late end of those wakes, not
// their mean: on a virtual machine most come 0.1-0.3 ms late and one in ten 0.5 ms or more, and
// with the mean every later wake ran over its pause, 0.13-0.19 s over a show's 1,423 pauses.
#pragma once

#include <algorithm>
#include <chrono>

namespace love::platform::posix {

class WakeMargin {
public:
    // Capped, so a loaded machine's scheduling delays do not turn into spinning.
    static constexpr std::chrono::nanoseconds kMost{500'000};

    // A wake later than the margin raises it at once by half the difference; one earlier lowers it
    // by a thirty-second, so that it stays near the latest wakes and sinks slowly once they stop.
    void note(std::chrono::nanoseconds late) {
        late = std::clamp(late, std::chrono::nanoseconds{0}, kMost);
        margin_ += late > margin_ ? (late - margin_) / 2 : -(margin_ - late) / 32;
    }
    std::chrono::nanoseconds margin() const { return margin_; }

private:
    std::chrono::nanoseconds margin_{0};
};

}  // namespace love::platform::posix
