#include "platform/x11/x11_message_box.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>

#include "platform/host_text.h"
#include "platform/utf8.h"
#include "platform/x11/x11_platform.h"

namespace love::platform::x11 {

MessageBoxWindow::MessageBoxWindow(X11Platform& platform, std::string_view gbkText, std::string_view gbkTitle,
                                   std::uint32_t style)
    : platform_(platform),
      display_(platform.display()),
      // Without a window manager the box draws its own title bar.
      box_(gbkText, gbkTitle, style, platform.primaryMonitor().width, !platform.windowManagerPresent()) {
    const Size size = box_.size();
    const Rect monitor = platform_.primaryMonitor();
    const int x = monitor.x + (monitor.width - size.width) / 2, y = monitor.y + (monitor.height - size.height) / 2;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.backing_store = WhenMapped;
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    attributes.colormap = XCreateColormap(display_, platform_.rootWindow(), platform_.visual(), AllocNone);
    window_ =
        XCreateWindow(display_, platform_.rootWindow(), x, y, static_cast<unsigned int>(size.width),
                      static_cast<unsigned int>(size.height), 0, platform_.depth(), InputOutput, platform_.visual(),
                      CWBackPixmap | CWBorderPixel | CWBackingStore | CWEventMask | CWColormap, &attributes);
    if (window_ == 0) return;
    const Atoms& atoms = platform_.atoms();
    const std::string title = toUtf8(host::decodeGbk(gbkTitle));
    XStoreName(display_, window_, title.c_str());
    XChangeProperty(display_, window_, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    std::string instanceName = "love-show", className = "LoveShow";
    XClassHint classHint{instanceName.data(), className.data()};
    XSetClassHint(display_, window_, &classHint);
    Atom protocols[] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display_, window_, protocols, 1);
    XSizeHints sizeHints{};
    sizeHints.flags = USPosition | USSize | PMinSize | PMaxSize;
    sizeHints.x = x;
    sizeHints.y = y;
    sizeHints.width = sizeHints.min_width = sizeHints.max_width = size.width;
    sizeHints.height = sizeHints.min_height = sizeHints.max_height = size.height;
    XSetWMNormalHints(display_, window_, &sizeHints);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display_, window_, &hints);
    XChangeProperty(display_, window_, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atoms.netWmWindowTypeDialog), 1);
    XChangeProperty(display_, window_, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atoms.netWmStateAbove), 1);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    image_ = ClientImage::create(display_, platform_.visual(), platform_.depth(), platform_.upload(), size.width,
                                 size.height);
    if (image_) box_.draw(image_->view());
    XMapRaised(display_, window_);
    XFlush(display_);
}

MessageBoxWindow::~MessageBoxWindow() {
    if (window_ == 0 || display_ == nullptr) return;
    image_.reset();
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, window_);
    XFlush(display_);
}

void MessageBoxWindow::redraw() {
    if (!image_) return;
    box_.draw(image_->view());
    paint();
}

void MessageBoxWindow::paint() {
    if (!image_) return;
    const Size size = box_.size();
    image_->put(window_, gc_, {0, 0, size.width, size.height});
    XFlush(display_);
}

void MessageBoxWindow::handle(XEvent& event) {
    switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) paint();
            break;
        case MapNotify:
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            paint();
            break;
        case KeyPress:
            if (box_.keyPressed(static_cast<std::uint32_t>(XLookupKeysym(&event.xkey, 0)),
                                (event.xkey.state & ShiftMask) != 0))
                redraw();
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1 && box_.pointerPressed(event.xbutton.x, event.xbutton.y)) redraw();
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && box_.pointerReleased(event.xbutton.x, event.xbutton.y)) redraw();
            break;
        case ClientMessage:
            if (event.xclient.message_type == platform_.atoms().wmProtocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == platform_.atoms().wmDeleteWindow) {
                box_.closeRequested();
            }
            break;
        default:
            break;
    }
}

int X11Platform::messageBox(std::string_view gbkText, std::string_view gbkTitle, std::uint32_t style) {
    if (!live()) return 0;
    MessageBoxWindow box(*this, gbkText, gbkTitle, style);
    if (!box.valid()) return 0;
    MessageBoxWindow* outer = openBox_;
    openBox_ = &box;
    while (!box.done() && live()) runModalStep(box);
    openBox_ = outer;
    return box.result();
}

}  // namespace love::platform::x11
