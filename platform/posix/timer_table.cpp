#include "platform/posix/timer_table.h"

#include <algorithm>
#include <limits>

namespace love::platform::posix {

void TimerTable::start(NativeHandle window, std::uint32_t timerId, std::uint32_t periodMs) {
    periodMs = std::max<std::uint32_t>(periodMs, 1);
    timers_[{window, timerId}] = Timer{periodMs, Clock::now() + std::chrono::milliseconds(periodMs)};
}

void TimerTable::forgetWindow(NativeHandle window) {
    std::erase_if(timers_, [window](const auto& entry) { return entry.first.first == window; });
}

int TimerTable::millisecondsToNext() const {
    if (timers_.empty()) return -1;
    auto next = Clock::time_point::max();
    for (const auto& [key, timer] : timers_) next = std::min(next, timer.due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, std::numeric_limits<int>::max()));
}

std::optional<TimerTable::Key> TimerTable::takeDue() {
    const auto now = Clock::now();
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due <= now && (due == timers_.end() || it->second.due < due->second.due)) due = it;
    }
    if (due == timers_.end()) return std::nullopt;
    // The next tick is a period after this delivery, however late it is: ticks never pile up.
    due->second.due = now + std::chrono::milliseconds(due->second.periodMs);
    return due->first;
}

std::vector<TimerTable::Key> TimerTable::dueNow() const {
    std::vector<Key> due;
    const auto now = Clock::now();
    for (const auto& [key, timer] : timers_) {
        if (timer.due <= now) due.push_back(key);
    }
    return due;
}

bool TimerTable::restartIfRunning(const Key& key) {
    auto it = timers_.find(key);
    if (it == timers_.end()) return false;
    it->second.due = Clock::now() + std::chrono::milliseconds(it->second.periodMs);
    return true;
}

}  // namespace love::platform::posix
