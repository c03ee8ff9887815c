// A colour-keyed window's region as the server has it, one byte per client pixel (1 inside), so
// that only what changes is sent. Each row also keeps bounds around its inside pixels, so that
// emptying an area looks only where something is inside: a wipe empties ever larger rectangles
// of which only the newest strip still holds anything.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace love::platform::x11 {

class KeyRegion {
public:
    // Everything outside.
    void reset(std::int32_t width, std::int32_t height);
    bool fits(std::int32_t width, std::int32_t height) const { return width == width_ && height == height_; }

    // Row y's bytes, for comparing and setting; a pixel set inside must be reported with
    // noteInside, or emptying may overlook it.
    std::uint8_t* row(std::int32_t y) { return bytes_.data() + static_cast<std::size_t>(y) * width_; }
    void noteInside(std::int32_t y, std::int32_t left, std::int32_t right);

    // Takes the area (inside the window) out and returns the smallest rectangle that holds
    // everything of it that was inside (empty when nothing was).
    Rect empty(Rect area);
    // Puts the area (inside the window) in; true when something of it was outside.
    bool fill(Rect area);

private:
    std::int32_t width_ = 0, height_ = 0;
    std::vector<std::uint8_t> bytes_;
    // Per row: every inside pixel lies in [from, to); from >= to when none does.
    std::vector<std::int32_t> from_, to_;
};

}  // namespace love::platform::x11
