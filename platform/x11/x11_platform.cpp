#include "platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host_text.h"
#include "platform/x11/x11_connect.h"

namespace love::platform::x11 {

namespace {

// Xlib's error callbacks carry no user pointer: this is the only static, and it only points at
// the one platform object.
X11Platform* currentPlatform = nullptr;

}  // namespace

std::unique_ptr<X11Platform> X11Platform::open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "love-show: cannot open the X display %s\n",
                     name != nullptr ? name : "(DISPLAY is not set)");
        return nullptr;
    }
    int shapeError = 0;
    std::unique_ptr<X11Platform> platform(new X11Platform());
    platform->display_ = display;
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
    platform->shmAvailable_ =
        XShmQueryVersion(display, &major, &minor, &pixmaps) && std::getenv("LOVE_SHOW_NO_SHM") == nullptr;
    int randrEvent = 0, randrError = 0;
    platform->randrAvailable_ = XRRQueryExtension(display, &randrEvent, &randrError);

    auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    platform->atoms_ = Atoms{atom("WM_PROTOCOLS"),
                             atom("WM_DELETE_WINDOW"),
                             atom("WM_TRANSIENT_FOR"),
                             atom("_NET_WM_NAME"),
                             atom("_NET_WM_ICON"),
                             atom("_NET_WM_STATE"),
                             atom("_NET_WM_STATE_FULLSCREEN"),
                             atom("_NET_WM_STATE_SKIP_TASKBAR"),
                             atom("_NET_WM_STATE_ABOVE"),
                             atom("_NET_WM_STATE_HIDDEN"),
                             atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                             atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                             atom("_NET_ACTIVE_WINDOW"),
                             atom("_NET_SUPPORTING_WM_CHECK"),
                             atom("_NET_WM_WINDOW_TYPE"),
                             atom("_NET_WM_WINDOW_TYPE_DIALOG"),
                             atom("_NET_WM_PID"),
                             atom("_MOTIF_WM_HINTS"),
                             atom("UTF8_STRING")};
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
    if (live()) {
        for (auto& [handle, record] : windows_) {
            if (!record.isSurface) XDestroyWindow(display_, record.xid);
        }
    }
    windows_.clear();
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
    std::fprintf(stderr, "love-show: lost the connection to the X display; ending\n");
    std::fflush(stderr);
    if (sink_ != nullptr) sink_->platformEnded(1);
    std::fflush(nullptr);
    _exit(1);
}

bool X11Platform::windowManagerPresent() const {
    if (!live()) return false;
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
    return present;
}

Rect X11Platform::primaryMonitor() const {
    const Rect wholeScreen{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    if (!live() || !randrAvailable_) return wholeScreen;
    // Asked afresh each time: monitors come and go, and the primary may change.
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &count);
    Rect result = wholeScreen;
    if (monitors != nullptr) {
        for (int i = 0; i < count; ++i) {
            if (monitors[i].primary) result = {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        }
        XRRFreeMonitors(monitors);
    }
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
        XEventsQueued(display_, QueuedAfterReading);
        if (XEventsQueued(display_, QueuedAlready) == 0 && (revents & POLLIN) != 0) {
            // Readable but nothing read means end of file: let Xlib notice it.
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
