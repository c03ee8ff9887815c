// Reading what the server has sent into Xlib's queue without waiting. XEventsQueued and XPending
// read nothing while events already wait in the queue, so the connection would stay readable
// (and a poll() on it return at once, again and again); a search that matches nothing always
// reads, at the cost of one walk through the queue.
#pragma once

#include <X11/Xlib.h>

namespace love::platform::x11 {

inline void readArrived(Display* display) {
    XEvent unused;
    XCheckIfEvent(
        display, &unused, [](Display*, XEvent*, XPointer) -> Bool { return False; }, nullptr);
}

}  // namespace love::platform::x11
