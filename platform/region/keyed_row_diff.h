// A colour-keyed row compared with the region a window system holds for it: the rule both Linux
// backends keep their regions current with (X11's SHAPE region, Wayland's input region).
#pragma once

#include <cstdint>
#include <span>

#include "platform/region/banded_spans.h"

namespace love::platform::region {

// What one row of a keyed area changed in the region.
struct RegionChange {
    BandedSpans added;    // turned opaque
    BandedSpans removed;  // turned see-through
    bool any() const { return !added.rects().empty() || !removed.rects().empty(); }
};

// Compares a composed row (0x00RRGGBB; the top byte is ignored) at (x, y) with the window's mask
// (1 where opaque, as the window system has it), records the spans that flip and brings the mask
// up to date. Returns the columns [begin, end) around what turned opaque (begin >= end: nothing).
struct Columns {
    std::int32_t begin = 0;
    std::int32_t end = 0;
};
Columns diffKeyedRow(std::span<const std::uint32_t> row, std::uint32_t keyRgb, std::int32_t x, std::int32_t y,
                     std::span<std::uint8_t> mask, RegionChange& change);

}  // namespace love::platform::region
