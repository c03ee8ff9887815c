// What a poll() backend's UI thread queues for itself: the requests the program posts (destroy,
// quit), in the order posted, and its timers, handed to the sink by the rules of a Win32 queue.
// A posted request goes before any timer tick; a quit request ends the message loop and is left
// queued by everything else.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/platform.h"
#include "platform/posix/timer_table.h"

namespace love::platform::posix {

class PostedQueue {
public:
    void postDestroy(NativeHandle window) { posted_.push_back({false, window}); }
    void postQuit() { posted_.push_back({true, 0}); }
    void startTimer(NativeHandle window, std::uint32_t timerId, std::uint32_t periodMs) {
        timers_.start(window, timerId, periodMs);
    }
    void stopTimer(NativeHandle window, std::uint32_t timerId) { timers_.stop(window, timerId); }
    // The window is gone: nothing posted to it is delivered, and its timers stop.
    void forgetWindow(NativeHandle window);

    enum class Taken { Nothing, Delivered, Quit };
    // The oldest posted request: a destroy request goes to the sink, a quit request is taken.
    Taken takePosted(EventSink* sink);
    // The oldest posted request if it is a destroy request (a modal loop leaves a quit queued).
    bool takePostedDestroy(EventSink* sink);
    // Every destroy request waiting now, up to a quit request, which stays queued; what the
    // handlers post meanwhile waits for the next turn.
    void takeWaitingDestroys(EventSink* sink);
    // One tick of the timer due longest; false if none is due.
    bool takeDueTimer(EventSink* sink);
    // A tick of every timer due now; one stopped by an earlier tick's handler stays quiet.
    void takeDueTimers(EventSink* sink);
    // For poll(): milliseconds until the next tick is due, 0 if one is; -1 without timers.
    int millisecondsToNextTimer() const { return timers_.millisecondsToNext(); }

private:
    struct Request {
        bool quit = false;
        NativeHandle window = 0;  // of a destroy request
    };
    void deliverDestroy(EventSink* sink);  // the front request, a destroy request

    std::deque<Request> posted_;
    TimerTable timers_;
};

}  // namespace love::platform::posix
