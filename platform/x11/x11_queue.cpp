// The UI thread's queue: X events and posted requests first, timer ticks only when nothing else
// waits (at most one per timer, never piling up), and a poll() on the X connection and the signal
// pipe with the time-out to the next due timer in between, so an idle program uses no CPU.
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <limits>

#include "platform/x11/x11_message_box.h"
#include "platform/x11/x11_platform.h"

namespace love::platform::x11 {

void X11Platform::waitForInput(int timeoutMs) {
    if (!live()) return;
    XFlush(display_);
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signalFd(), POLLIN, 0}};
    ::poll(fds, 2, timeoutMs);
}

bool X11Platform::waitAndDispatch() {
    for (;;) {
        endOnSignal(sink_);
        const auto posted = queue_.takePosted(sink_);
        if (posted != posix::PostedQueue::Taken::Nothing) return posted == posix::PostedQueue::Taken::Delivered;
        if (live() && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handleEvent(event, openBox_);
            return true;
        }
        if (queue_.takeDueTimer(sink_)) return true;
        waitForInput(queue_.millisecondsToNextTimer());
    }
}

void X11Platform::dispatchPending() {
    endOnSignal(sink_);
    queue_.takeWaitingDestroys(sink_);
    if (live()) {
        for (int waiting = XPending(display_); waiting > 0 && live(); --waiting) {
            XEvent event;
            XNextEvent(display_, &event);
            handleEvent(event, openBox_);
        }
    }
    queue_.takeDueTimers(sink_);
}

void X11Platform::runModalStep(MessageBoxWindow& box) {
    endOnSignal(sink_);
    if (live() && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handleEvent(event, &box);
        return;
    }
    if (queue_.takePostedDestroy(sink_) || queue_.takeDueTimer(sink_)) return;
    waitForInput(queue_.millisecondsToNextTimer());
}

namespace {

// The server time an event carries, or CurrentTime for the kinds that carry none.
Time timeOf(const XEvent& event) {
    switch (event.type) {
        case KeyPress:
        case KeyRelease:
            return event.xkey.time;
        case ButtonPress:
        case ButtonRelease:
            return event.xbutton.time;
        case MotionNotify:
            return event.xmotion.time;
        case EnterNotify:
        case LeaveNotify:
            return event.xcrossing.time;
        case PropertyNotify:
            return event.xproperty.time;
        default:
            return CurrentTime;
    }
}

}  // namespace

void X11Platform::handleEvent(XEvent& event, MessageBoxWindow* modal) {
    if (const Time time = timeOf(event); time != CurrentTime) lastEventTime_ = time;
    if (modal != nullptr && modal->owns(event.xany.window)) {
        modal->handle(event);
        return;
    }
    if (event.type == Expose && repaintTile(event.xexpose)) return;
    const NativeHandle handle = handleOf(event.xany.window);
    if (handle == 0 || sink_ == nullptr) return;
    WindowRecord* record = find(handle);
    switch (event.type) {
        case Expose:
            sink_->paintRequested(handle,
                                  Rect{event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
            break;
        case KeyPress: {
            if (modal != nullptr) break;  // a box is modal to every window of the program
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            WindowRecord* topLevel = topLevelOf(event.xkey.window);
            if (key == XK_Escape && topLevel != nullptr && topLevel->enabled) {
                sink_->closeRequested(static_cast<NativeHandle>(topLevel->xid), CloseCause::EscapeKey);
            }
            break;
        }
        case ClientMessage:
            if (modal == nullptr && event.xclient.message_type == atoms_.wmProtocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == atoms_.wmDeleteWindow && !record->isSurface) {
                sink_->closeRequested(handle, CloseCause::CloseBox);
            }
            break;
        case MapNotify:
            record->mapped = true;
            if (focused_ == handle) XSetInputFocus(display_, record->xid, RevertToParent, lastEventTime_);
            break;
        case UnmapNotify:
            record->mapped = false;
            break;
        case FocusIn:
            if (!record->isSurface && event.xfocus.mode == NotifyNormal) focused_ = handle;
            break;
        case ConfigureNotify: {
            if (record->isSurface || event.xconfigure.serial < record->configureSerial) break;
            Rect now{event.xconfigure.x, event.xconfigure.y, event.xconfigure.width, event.xconfigure.height};
            if (!event.xconfigure.send_event) {
                // A reparenting window manager reports the position inside its frame.
                ::Window child = 0;
                XTranslateCoordinates(display_, record->xid, root_, 0, 0, &now.x, &now.y, &child);
            }
            const Rect asked = record->rect;
            // The empty start window is 1 x 1 in X; that is not a resize.
            const bool sizeChanged = (asked.width != now.width && !(asked.width <= 0 && now.width == 1)) ||
                                     (asked.height != now.height && !(asked.height <= 0 && now.height == 1));
            const bool moved = asked.x != now.x || asked.y != now.y;
            if (!sizeChanged && !moved) break;
            // The position first: tiles made for a new size are placed from it, and the tiles
            // already there follow the window.
            if (moved) {
                record->rect.x = now.x;
                record->rect.y = now.y;
                moveTiles(*record);
            }
            if (sizeChanged) {
                record->rect.width = now.width;
                record->rect.height = now.height;
                resizeImage(*record, now.width, now.height);
                if (record->colourKeyed) rebuildShape(*record);
            }
            if (moved) sink_->moved(handle);
            if (sizeChanged && find(handle) != nullptr) sink_->resized(handle);
            break;
        }
        default:
            break;
    }
}

}  // namespace love::platform::x11
