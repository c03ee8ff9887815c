// What a buffer lacks of its window: the areas presented through other buffers since it was
// last attached, to be brought up to date before it is attached again.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace love::platform::wayland {

class MissingAreas {
public:
    // An area inside one already known adds nothing. Kept short: past a limit (the thin strips
    // of a wipe) they become their bounding box.
    void add(Rect area);
    const std::vector<Rect>& rects() const { return rects_; }
    void clear() { rects_.clear(); }

private:
    std::vector<Rect> rects_;
};

}  // namespace love::platform::wayland
