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
    timers_.start(window, timerId, periodMs);
}

void WaylandPlatform::stopTimer(NativeHandle window, std::uint32_t timerId) { timers_.stop(window, timerId); }

bool WaylandPlatform::deliverDueTimer() {
    const auto due = timers_.takeDue();
    if (!due) return false;
    if (sink_ != nullptr) sink_->timerTicked(due->first, due->second);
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
        pump(timers_.millisecondsToNext());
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
    for (const auto& key : timers_.dueNow()) {
        // A timer stopped by an earlier tick's handler stays quiet.
        if (timers_.restartIfRunning(key) && sink_ != nullptr) sink_->timerTicked(key.first, key.second);
    }
}

}  // namespace love::platform::wayland
