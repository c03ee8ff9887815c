// The timers of a desktop backend whose queue is a poll() loop: the rule that ticks are low
// priority and never pile up (a tick is taken only when nothing else waits, and the next one
// comes a whole period after it was taken), and the time-out to the next one for poll().
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace love::platform::posix {

class TimerTable {
public:
    using Clock = std::chrono::steady_clock;
    using Key = std::pair<NativeHandle, std::uint32_t>;  // window, timer id

    // (Re)starts a timer: its first tick comes periodMs later (at least 1 ms).
    void start(NativeHandle window, std::uint32_t timerId, std::uint32_t periodMs);
    void stop(NativeHandle window, std::uint32_t timerId) { timers_.erase({window, timerId}); }
    void forgetWindow(NativeHandle window);  // every timer of a window that is gone

    // Milliseconds until the next tick is due, 0 if one is; -1 without timers.
    int millisecondsToNext() const;
    // The timer due longest, restarted a period from now; nothing if none is due.
    std::optional<Key> takeDue();
    // Every timer due now, for a turn that delivers them all; take each with restartIfRunning.
    std::vector<Key> dueNow() const;
    // Restarts a timer a period from now; false if it was stopped meanwhile.
    bool restartIfRunning(const Key& key);

private:
    struct Timer {
        std::uint32_t periodMs = 0;
        Clock::time_point due;
    };
    std::map<Key, Timer> timers_;
};

}  // namespace love::platform::posix
