// One tile of a colour-keyed window (see the overview in x11_platform.h): an override-redirect
// top-level X window of its own, destroyed with this object.
#pragma once

#include <X11/Xlib.h>

#include <utility>

#include "platform/platform.h"

namespace love::platform::x11 {

class TileWindow {
public:
    // area: where the tile lies in its window's client area.
    TileWindow(Display* display, ::Window xid, Rect area) : display_(display), xid_(xid), area_(area) {}
    ~TileWindow() {
        if (display_ != nullptr) XDestroyWindow(display_, xid_);
    }
    TileWindow(TileWindow&& other) noexcept
        : display_(std::exchange(other.display_, nullptr)), xid_(other.xid_), area_(other.area_) {}
    TileWindow& operator=(TileWindow&& other) noexcept {
        if (this != &other) {
            if (display_ != nullptr) XDestroyWindow(display_, xid_);
            display_ = std::exchange(other.display_, nullptr);
            xid_ = other.xid_;
            area_ = other.area_;
        }
        return *this;
    }
    TileWindow(const TileWindow&) = delete;
    TileWindow& operator=(const TileWindow&) = delete;

    ::Window xid() const { return xid_; }
    Rect area() const { return area_; }
    // After the connection is gone no request may be made.
    void forgetDisplay() { display_ = nullptr; }

private:
    Display* display_;
    ::Window xid_;
    Rect area_;
};

}  // namespace love::platform::x11
