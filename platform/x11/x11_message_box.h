// X11 has no standard message box, so the program shows its own (platform/box): this is its X
// window, centred on the primary monitor, which presents the box's pixels and turns the
// window's events into the box's input.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/box/drawn_box.h"
#include "platform/x11/x11_image.h"

namespace love::platform::x11 {

class X11Platform;

class MessageBoxWindow {
public:
    MessageBoxWindow(X11Platform& platform, std::string_view gbkText, std::string_view gbkTitle, std::uint32_t style);
    ~MessageBoxWindow();
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    bool valid() const { return window_ != 0; }
    bool owns(::Window window) const { return window != 0 && window == window_; }
    void handle(XEvent& event);
    bool done() const { return box_.done(); }
    int result() const { return box_.result(); }

private:
    void redraw();  // draws the box into the image and presents it
    void paint();   // presents the image

    X11Platform& platform_;
    Display* display_;
    box::DrawnBox box_;
    ::Window window_ = 0;
    GC gc_ = nullptr;
    std::unique_ptr<ClientImage> image_;
};

}  // namespace love::platform::x11
