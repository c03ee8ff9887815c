// The UI thread's queue: posted requests and input first, timer ticks only when nothing else
// waits (at most one per timer, never piling up), and a poll() on the Wayland display and the
// signal pipe with the time-out to the next due timer in between, so an idle program uses no CPU.
#include <algorithm>
#include <limits>

#include "platform/wayland/wayland_platform.h"

namespace love::platform::wayland {

void WaylandPlatform::postDestroyRequest(NativeHandle window) { posted_.push_back({Message::Kind::Destroy, window}); }

void WaylandPlatform::postQuit() { posted_.push_back({Message::Kind::Quit, 0}); }

void WaylandPlatform::startTimer(NativeHandle window, std::uint32_t timerId, std::uint32_t periodMs) {
    periodMs = std::max<std::uint32_t>(periodMs, 1);
    timers_[{window, timerId}] = Timer{periodMs, Clock::now() + std::chrono::milliseconds(periodMs)};
}

void WaylandPlatform::stopTimer(NativeHandle window, std::uint32_t timerId) { timers_.erase({window, timerId}); }

int WaylandPlatform::millisecondsToNextTimer() const {
    if (timers_.empty()) return -1;
    auto next = Clock::time_point::max();
    for (const auto& [key, timer] : timers_) next = std::min(next, timer.due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, std::numeric_limits<int>::max()));
}

bool WaylandPlatform::deliverDueTimer() {
    const auto now = Clock::now();
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due <= now && (due == timers_.end() || it->second.due < due->second.due)) due = it;
    }
    if (due == timers_.end()) return false;
    // The next tick is a period after this delivery, however late it is: ticks never pile up.
    due->second.due = now + std::chrono::milliseconds(due->second.periodMs);
    const auto [window, timerId] = due->first;
    if (sink_ != nullptr) sink_->timerTicked(window, timerId);
    return true;
}

bool WaylandPlatform::waitAndDispatch() {
    for (;;) {
        endOnSignal(sink_);
        if (!posted_.empty()) {
            const Message request = posted_.front();
            posted_.pop_front();
            if (request.kind == Message::Kind::Quit) return false;
            if (find(request.window) != nullptr && sink_ != nullptr) sink_->destroyRequested(request.window);
            return true;
        }
        if (!input_.empty()) {
            const Message message = input_.front();
            input_.pop_front();
            if (find(message.window) != nullptr && sink_ != nullptr)
                sink_->closeRequested(message.window, message.cause);
            return true;
        }
        if (deliverDueTimer()) return true;
        pump(millisecondsToNextTimer());
    }
}

void WaylandPlatform::dispatchPending() {
    endOnSignal(sink_);
    pump(0);
    // Only what waits now: what the handlers post meanwhile waits for the next turn.
    for (std::size_t waiting = posted_.size(); waiting > 0 && !posted_.empty(); --waiting) {
        if (posted_.front().kind == Message::Kind::Quit) break;  // stays queued for the loop
        const Message request = posted_.front();
        posted_.pop_front();
        if (find(request.window) != nullptr && sink_ != nullptr) sink_->destroyRequested(request.window);
    }
    for (std::size_t waiting = input_.size(); waiting > 0 && !input_.empty(); --waiting) {
        const Message message = input_.front();
        input_.pop_front();
        if (find(message.window) != nullptr && sink_ != nullptr) sink_->closeRequested(message.window, message.cause);
    }
    std::vector<std::pair<NativeHandle, std::uint32_t>> due;
    const auto now = Clock::now();
    for (const auto& [key, timer] : timers_) {
        if (timer.due <= now) due.push_back(key);
    }
    for (const auto& key : due) {
        auto it = timers_.find(key);
        if (it == timers_.end()) continue;  // stopped by an earlier tick's handler
        it->second.due = Clock::now() + std::chrono::milliseconds(it->second.periodMs);
        if (sink_ != nullptr) sink_->timerTicked(key.first, key.second);
    }
}

}  // namespace love::platform::wayland
