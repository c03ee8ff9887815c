// The UI thread's queue: posted requests and input first, timer ticks only when nothing else
// waits (at most one per timer, never piling up), and a poll() on the Wayland display and the
// signal pipe with the time-out to the next due timer in between, so an idle program uses no CPU.
#include <algorithm>
#include <limits>

#include "platform/wayland/wayland_platform.h"

namespace love::platform::wayland {

bool WaylandPlatform::waitAndDispatch() {
    bool socketRead = false;
    for (;;) {
        endOnSignal(sink_);
        const auto posted = queue_.takePosted(sink_);
        if (posted != posix::PostedQueue::Taken::Nothing) return posted == posix::PostedQueue::Taken::Delivered;
        if (!input_.empty()) {
            const Message message = input_.front();
            input_.pop_front();
            if (find(message.window) != nullptr && sink_ != nullptr)
                sink_->closeRequested(message.window, message.cause);
            return true;
        }
        if (!socketRead) {
            // Input still unread in the socket counts as waiting too: a key that came while the
            // program was busy goes before a tick that fell due meanwhile (Esc before the show's
            // first tick, when mapping the windows took most of its 200 ms).
            socketRead = true;
            pump(0);
            continue;
        }
        if (queue_.takeDueTimer(sink_)) return true;
        pump(queue_.millisecondsToNextTimer());
    }
}

void WaylandPlatform::dispatchPending() {
    endOnSignal(sink_);
    pump(0);
    queue_.takeWaitingDestroys(sink_);
    // Only what waits now: what the handlers post meanwhile waits for the next turn.
    for (std::size_t waiting = input_.size(); waiting > 0 && !input_.empty(); --waiting) {
        const Message message = input_.front();
        input_.pop_front();
        if (find(message.window) != nullptr && sink_ != nullptr) sink_->closeRequested(message.window, message.cause);
    }
    queue_.takeDueTimers(sink_);
}

}  // namespace love::platform::wayland
