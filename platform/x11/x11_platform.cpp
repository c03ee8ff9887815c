#include "platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/Xlibint.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host_text.h"
#include "platform/posix/send_buffer.h"
#include "platform/x11/x11_connect.h"
#include "platform/x11/x11_read_arrived.h"

namespace love::platform::x11 {

namespace {

// Xlib's callbacks (errors, and the event converters below) carry no user pointer: this points
// at the one platform object.
X11Platform* currentPlatform = nullptr;

// The shared segment presented pixels pass through: a few hundred sprites, or a large text line,
// can be on their way to the server at once before a put has to wait for it.
constexpr std::size_t kUploadBytes = std::size_t{4} << 20;

}  // namespace

std::unique_ptr<X11Platform> X11Platform::open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        posix::reportUnreachable("cannot open the X display", "DISPLAY");
        return nullptr;
    }
    int shapeError = 0;
    std::unique_ptr<X11Platform> platform(new X11Platform());
    platform->display_ = display;
    posix::widenSendBuffer(ConnectionNumber(display));
    if (!XShapeQueryExtension(display, &platform->shapeEventBase_, &shapeError)) {
        std::fprintf(stderr, "love-show: the X server has no SHAPE extension, so see-through windows are impossible\n");
        return nullptr;
    }
    platform->screen_ = DefaultScreen(display);
    platform->root_ = RootWindow(display, platform->screen_);
    if (!platform->chooseVisual()) return nullptr;
    platform->chooseTileVisual();

    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (XShmQueryVersion(display, &major, &minor, &pixmaps) && std::getenv("LOVE_SHOW_NO_SHM") == nullptr)
        platform->upload_ = ShmUpload::create(display, platform->visual_, platform->depth_, kUploadBytes);
    int randrEvent = 0, randrError = 0;
    platform->randrAvailable_ = XRRQueryExtension(display, &randrEvent, &randrError);
    platform->watchMonitors(randrEvent);
    platform->watchTileExposures();

    // One round trip for all of them, in the order of Atoms' members.
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "WM_TRANSIENT_FOR",
                           "_NET_WM_NAME",
                           "_NET_WM_ICON",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_FULLSCREEN",
                           "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_WM_STATE_MAXIMIZED_VERT",
                           "_NET_WM_STATE_MAXIMIZED_HORZ",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_PID",
                           "_MOTIF_WM_HINTS",
                           "UTF8_STRING"};
    static_assert(sizeof(Atoms) == sizeof(names) / sizeof(names[0]) * sizeof(Atom));
    Atom atoms[sizeof(names) / sizeof(names[0])] = {};
    XInternAtoms(display, const_cast<char**>(names), static_cast<int>(sizeof(names) / sizeof(names[0])), False, atoms);
    std::memcpy(&platform->atoms_, atoms, sizeof(atoms));
    platform->watchWindowManager();
    // A GC for drawables of the chosen depth, which need not be the root window's.
    const Pixmap ofDepth = XCreatePixmap(display, platform->root_, 1, 1, static_cast<unsigned int>(platform->depth_));
    platform->gc_ = XCreateGC(display, ofDepth, 0, nullptr);
    XFreePixmap(display, ofDepth);

    currentPlatform = platform.get();
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    return platform;
}

X11Platform::~X11Platform() {
    if (currentPlatform == this) currentPlatform = nullptr;
    for (auto& [handle, record] : windows_) {
        if (!live()) record.forgetDisplay();
    }
    if (upload_ && !live()) upload_->forgetDisplay();
    if (live()) {
        for (auto& [handle, record] : windows_) {
            if (!record.isSurface) XDestroyWindow(display_, record.xid);
        }
    }
    windows_.clear();
    upload_.reset();
    if (live()) {
        if (gc_ != nullptr) XFreeGC(display_, gc_);
        if (tileGc_ != nullptr) XFreeGC(display_, tileGc_);
        if (tileColormap_ != None) XFreeColormap(display_, tileColormap_);
        XCloseDisplay(display_);
    }
}

int X11Platform::onXError(Display*, XErrorEvent* error) {
    // Requests on windows that just went away (focus, stacking, a destroyed surface) are
    // harmless here; they are noted on stderr only when asked for.
    if (std::getenv("LOVE_SHOW_TRACE_X_ERRORS") != nullptr) {
        std::fprintf(stderr, "love-show: X error %d on request %d.%d (resource 0x%lx)\n", error->error_code,
                     error->request_code, error->minor_code, error->resourceid);
    }
    return 0;
}

int X11Platform::onXIOError(Display*) {
    if (currentPlatform != nullptr) currentPlatform->displayWentAway();
    std::fprintf(stderr, "love-show: lost the connection to the X display\n");
    std::fflush(stderr);
    _exit(1);
}

void X11Platform::displayWentAway() {
    displayLost_ = true;  // from here on no Xlib call is made
    for (auto& [handle, record] : windows_) record.forgetDisplay();
    if (upload_) upload_->forgetDisplay();
    std::fprintf(stderr, "love-show: lost the connection to the X display; ending\n");
    std::fflush(stderr);
    if (sink_ != nullptr) sink_->platformEnded(1);
    std::fflush(nullptr);
    _exit(1);
}

bool X11Platform::windowManagerPresent() const {
    if (!live()) return false;
    if (windowManager_) return *windowManager_;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool present = false;
    if (XGetWindowProperty(display_, root_, atoms_.netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr && items == 1) {
        present = true;
    }
    if (data != nullptr) XFree(data);
    windowManager_ = present;
    return present;
}

namespace {

bool peerClosed(int fd) {
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// Xlib's converters of the events that say the screen or its monitors changed, before ours.
using EventConverter = Bool (*)(Display*, XEvent*, xEvent*);
EventConverter convertConfigure = nullptr, convertScreenChange = nullptr, convertRandrNotify = nullptr,
               convertExpose = nullptr, convertProperty = nullptr;

// Each notes the change as Xlib reads the event, and leaves the event as it was.
Bool noteConfigure(Display* display, XEvent* event, xEvent* wire) {
    const Bool kept = convertConfigure(display, event, wire);
    if (currentPlatform != nullptr && event->xconfigure.window == currentPlatform->rootWindow())
        currentPlatform->monitorsChanged();
    return kept;
}
Bool noteScreenChange(Display* display, XEvent* event, xEvent* wire) {
    if (currentPlatform != nullptr) currentPlatform->monitorsChanged();
    return convertScreenChange(display, event, wire);
}
Bool noteRandrNotify(Display* display, XEvent* event, xEvent* wire) {
    if (currentPlatform != nullptr) currentPlatform->monitorsChanged();
    return convertRandrNotify(display, event, wire);
}

// A property change on the root window is only noted; on the program's own windows it is kept.
Bool noteRootProperty(Display* display, XEvent* event, xEvent* wire) {
    const Bool kept = convertProperty(display, event, wire);
    if (currentPlatform == nullptr || event->xproperty.window != currentPlatform->rootWindow()) return kept;
    if (event->xproperty.atom == currentPlatform->atoms().netSupportingWmCheck) currentPlatform->windowManagerChanged();
    return False;
}

// Returning False keeps the event out of the queue.
Bool keepUnpaintedExposure(Display* display, XEvent* event, xEvent* wire) {
    const Bool kept = convertExpose(display, event, wire);
    if (kept && currentPlatform != nullptr && currentPlatform->exposurePaintedOver(event->xexpose)) return False;
    return kept;
}

}  // namespace

void X11Platform::watchWindowManager() {
    convertProperty = XESetWireToEvent(display_, PropertyNotify, noteRootProperty);
    rootEvents_ |= PropertyChangeMask;
    XSelectInput(display_, root_, rootEvents_);
}

void X11Platform::watchTileExposures() { convertExpose = XESetWireToEvent(display_, Expose, keepUnpaintedExposure); }

void X11Platform::watchMonitors(int randrEventBase) {
    // The show asks for the screen's size before every rose and every step of the wipe; asked
    // of the server each time, that would be thousands of round trips. The answer is kept
    // instead until the server says that the screen or its monitors changed: RandR's events,
    // and the root window's ConfigureNotify, which a new monitor or a new primary also brings.
    rootEvents_ |= StructureNotifyMask;
    XSelectInput(display_, root_, rootEvents_);
    convertConfigure = XESetWireToEvent(display_, ConfigureNotify, noteConfigure);
    if (!randrAvailable_) return;
    XRRSelectInput(display_, root_, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    // Xrandr sets up its converters when first used, which the selection just did.
    convertScreenChange = XESetWireToEvent(display_, randrEventBase + RRScreenChangeNotify, noteScreenChange);
    convertRandrNotify = XESetWireToEvent(display_, randrEventBase + RRNotify, noteRandrNotify);
}

Rect X11Platform::primaryMonitor() const {
    if (!live()) return {};
    // What has come from the server, when nothing waits in the queue (and only then: a search
    // of the events that pile up while the show plays would cost a walk through all of them).
    // At most once a millisecond: each look is a system call, and the show asks before every rose
    // and every step of the wipe; a change is still seen within a millisecond of its event.
    const Clock::time_point now = Clock::now();
    if (now - lastLookedForChanges_ >= std::chrono::milliseconds(1)) {
        XEventsQueued(display_, QueuedAfterReading);
        lastLookedForChanges_ = now;
    }
    if (monitor_) return *monitor_;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth);
    Rect result{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    if (randrAvailable_) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &count);
        if (monitors != nullptr) {
            for (int i = 0; i < count; ++i) {
                if (monitors[i].primary) result = {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
            }
            XRRFreeMonitors(monitors);
        }
    }
    monitor_ = result;
    return result;
}

Size X11Platform::screenSize() const {
    if (!live()) return {};
    const Rect monitor = primaryMonitor();
    return {monitor.width, monitor.height};
}

void X11Platform::sleep(std::uint32_t milliseconds) {
    // A delay handles no message; it only wakes for a termination signal, and for the X
    // connection so that a display that goes away is noticed within the delay.
    sleepWatching(milliseconds, sink_, live() ? ConnectionNumber(display_) : -1, [this](short revents) {
        // Buffers what arrived (events wait in Xlib's queue); on a closed connection this is
        // where the IO error handler runs.
        readArrived(display_);
        repaintExposedTiles();
        // Most of what comes while the show sleeps never joins the queue (completions, exposures
        // already painted over), so an empty queue says nothing; a socket still readable with
        // nothing to read is the server gone: let Xlib notice it.
        if ((revents & (POLLHUP | POLLERR)) != 0 || peerClosed(ConnectionNumber(display_))) {
            XNoOp(display_);
            XSync(display_, False);
        }
    });
}

std::unique_ptr<Font> X11Platform::createFont(const FontRequest& request) { return host::createFont(request); }

std::u32string X11Platform::decodeGbk(std::string_view gbk) const { return host::decodeGbk(gbk); }

}  // namespace love::platform::x11

namespace love::platform {

std::unique_ptr<Platform> openX11Platform() { return x11::X11Platform::open(); }

}  // namespace love::platform
