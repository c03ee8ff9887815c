// The paints sent to a tiled window, by request number, so that an Expose the server made
// before a paint that covers it can be dropped as Xlib reads it: the area is already painted.
// Growing a tile's region exposes what it adds, and the backend paints that area right after
// the shape request; kept, each sprite and each step of a wipe left an Expose in Xlib's queue
// (thousands over a show), walked through on every read and repainted again when the loop
// turned. An Expose no later paint covers (a window moved off the show where the server keeps
// no backing store) stays and is repainted as before.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/platform.h"

namespace love::platform::x11 {

class PaintLog {
public:
    // A paint of area (client coordinates) sent as this request or a later one.
    void painted(unsigned long request, Rect area);
    // Whether a paint the server handled after it made this exposure (while handling request)
    // covers it whole. Paints sent up to that request are forgotten: every exposure read after
    // this one was made later still.
    bool paintedOver(unsigned long request, Rect exposed);

    std::size_t size() const { return paints_.size(); }

    // Paints kept at most; past that the oldest go, which only lets through an Expose too many.
    static constexpr std::size_t kLimit = 512;

private:
    struct Paint {
        unsigned long request;
        Rect area;
    };
    std::deque<Paint> paints_;  // oldest first
};

}  // namespace love::platform::x11
