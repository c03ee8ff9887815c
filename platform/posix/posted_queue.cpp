#include "platform/posix/posted_queue.h"

#include <algorithm>

namespace love::platform::posix {

void PostedQueue::forgetWindow(NativeHandle window) {
    std::erase_if(posted_, [window](const Request& request) { return !request.quit && request.window == window; });
    timers_.forgetWindow(window);
}

void PostedQueue::deliverDestroy(EventSink* sink) {
    const NativeHandle window = posted_.front().window;
    posted_.pop_front();
    if (sink != nullptr) sink->destroyRequested(window);
}

PostedQueue::Taken PostedQueue::takePosted(EventSink* sink) {
    if (posted_.empty()) return Taken::Nothing;
    if (posted_.front().quit) {
        posted_.pop_front();
        return Taken::Quit;
    }
    deliverDestroy(sink);
    return Taken::Delivered;
}

bool PostedQueue::takePostedDestroy(EventSink* sink) {
    if (posted_.empty() || posted_.front().quit) return false;
    deliverDestroy(sink);
    return true;
}

void PostedQueue::takeWaitingDestroys(EventSink* sink) {
    for (std::size_t waiting = posted_.size(); waiting > 0 && takePostedDestroy(sink); --waiting) {
    }
}

bool PostedQueue::takeDueTimer(EventSink* sink) {
    const auto due = timers_.takeDue();
    if (!due) return false;
    if (sink != nullptr) sink->timerTicked(due->first, due->second);
    return true;
}

void PostedQueue::takeDueTimers(EventSink* sink) {
    for (const auto& key : timers_.dueNow()) {
        if (timers_.restartIfRunning(key) && sink != nullptr) sink->timerTicked(key.first, key.second);
    }
}

}  // namespace love::platform::posix
