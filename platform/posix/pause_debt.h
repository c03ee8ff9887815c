// What a thread's pauses owe: the time by which earlier pauses ran past their ends, taken off
// the pauses that follow. A show paces its roses with some 1,400 pauses in a row, and a machine
// that now and then wakes a sleeper 5-20 ms late (a busy desktop, a virtual machine's host) made
// the show that much longer at each such wake; with the debt paid, the pauses in a row add up to
// their own sum and only the drawing adds to it.
#pragma once

#include <algorithm>
#include <chrono>

namespace love::platform::posix {

class PauseDebt {
public:
    using Clock = std::chrono::steady_clock;

    // No more is owed than this: a process stopped and continued (Ctrl+Z) would otherwise cut
    // every pause after it short.
    static constexpr std::chrono::milliseconds kMostOwed{50};
    // Pauses further apart than this are not one row: the debt is forgotten.
    static constexpr std::chrono::seconds kForgottenAfter{1};

    // When a pause of this length that begins now is to end.
    Clock::time_point endOf(Clock::time_point begin, std::chrono::nanoseconds length) {
        if (begin - lastEnd_ > kForgottenAfter) owed_ = {};
        // At most half the pause, so that it still paces what follows it.
        const std::chrono::nanoseconds paid = std::min(owed_, length / 2);
        owed_ -= paid;
        return begin + length - paid;
    }

    // The pause that was to end at `due` ended at `ended`.
    void ended(Clock::time_point due, Clock::time_point ended) {
        owed_ = std::clamp(owed_ + (ended - due), std::chrono::nanoseconds{0}, std::chrono::nanoseconds{kMostOwed});
        lastEnd_ = ended;
    }

    std::chrono::nanoseconds owed() const { return owed_; }

private:
    std::chrono::nanoseconds owed_{0};
    Clock::time_point lastEnd_{};
};

}  // namespace love::platform::posix
