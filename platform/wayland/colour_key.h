// The colour key on Wayland, as pure functions over rows of pixels: a window's pixels become
// premultiplied ARGB8888 (the key colour fully transparent, every other pixel opaque), and the
// pixels that are not the key form the surface's input region, so see-through is click-through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "platform/region/banded_spans.h"
#include "platform/region/keyed_row_diff.h"

namespace love::platform::wayland {

using region::BandedSpans;
using region::diffKeyedRow;
using region::RegionChange;

// One pixel for a wl_shm ARGB8888 buffer. Wayland's alpha is premultiplied, so the transparent
// key is all zero, whatever its colour.
constexpr std::uint32_t keyedArgb(std::uint32_t rgb, std::uint32_t keyRgb) {
    return (rgb & 0x00FFFFFFu) == keyRgb ? 0u : (0xFF000000u | rgb);
}
constexpr std::uint32_t opaqueArgb(std::uint32_t rgb) { return 0xFF000000u | rgb; }
// The same for a row of `in` into `out` (not overlapping); keyed false: all opaque.
void argbRow(const std::uint32_t* in, std::uint32_t* out, std::size_t count, bool keyed, std::uint32_t keyRgb);

// The rectangles that bring a region to the mask for spans that turned to `target` (1 opaque, 0
// see-through), given in banded order: each span reaches down as far as the mask is `target`
// under it, within `limit`, and a span inside a rectangle made already needs none. Rectangles
// overlap and reach over pixels that were `target` before, which changes nothing in the region
// and saves the compositor requests: a rose's rows nest into about two thirds as many.
void coverSpans(std::span<const Rect> spans, std::span<const std::uint8_t> mask, std::int32_t maskWidth,
                std::uint8_t target, Rect limit, std::vector<Rect>& out);

// The columns of mask[0..width) that are 1, as [first, last + 1); {0, 0} when none is.
struct ColumnRange {
    std::int32_t begin = 0;
    std::int32_t end = 0;
};
ColumnRange opaqueColumns(std::span<const std::uint8_t> mask);

}  // namespace love::platform::wayland
