// One tile of a colour-keyed window (see the overview in x11_platform.h): an override-redirect
// top-level X window of its own, destroyed with this object.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <deque>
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
        : display_(std::exchange(other.display_, nullptr)),
          xid_(other.xid_),
          area_(other.area_),
          inFlight_(std::move(other.inFlight_)) {}
    TileWindow& operator=(TileWindow&& other) noexcept {
        if (this != &other) {
            if (display_ != nullptr) XDestroyWindow(display_, xid_);
            display_ = std::exchange(other.display_, nullptr);
            xid_ = other.xid_;
            area_ = other.area_;
            inFlight_ = std::move(other.inFlight_);
        }
        return *this;
    }
    TileWindow(const TileWindow&) = delete;
    TileWindow& operator=(const TileWindow&) = delete;

    ::Window xid() const { return xid_; }
    Rect area() const { return area_; }
    // After the connection is gone no request may be made.
    void forgetDisplay() { display_ = nullptr; }

    // A put of part (tile coordinates) as the request of this serial. Puts the server has
    // processed (as far as the program knows) are dropped: no Expose read later is older.
    void notePut(unsigned long serial, Rect part, unsigned long processed) {
        while (!inFlight_.empty() && inFlight_.front().serial <= processed) inFlight_.pop_front();
        if (inFlight_.size() == kMaxInFlight) inFlight_.pop_front();  // that area may be painted twice
        inFlight_.push_back({serial, part});
    }
    // Whether a put made after the request of this serial covers the area: an Expose the server
    // sends as a shape grows is answered by the put that follows the growth.
    bool paintedAfter(unsigned long serial, Rect area) const {
        for (const RecentPut& put : inFlight_) {
            if (put.serial > serial && put.part.x <= area.x && put.part.y <= area.y &&
                put.part.x + put.part.width >= area.x + area.width &&
                put.part.y + put.part.height >= area.y + area.height)
                return true;
        }
        return false;
    }

private:
    struct RecentPut {
        unsigned long serial = 0;
        Rect part;
    };

    Display* display_;
    ::Window xid_;
    Rect area_;
    static constexpr std::size_t kMaxInFlight = 4096;
    std::deque<RecentPut> inFlight_;
};

}  // namespace love::platform::x11
