// A rectangle cut into nested L-shaped bands around its top-left corner, each band given as its
// two arms: the Linux X11 backend shows a colour-keyed window through one window per arm.
// A window system's cost per change of a region grows with the rectangles of the whole region,
// so the region is split; and the show's wipe clears ever larger rectangles from that corner,
// whose every step then changes only the arms of one band instead of a row and a column of tiles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace love::platform::region {

// Band i of count reaches from i/count to (i + 1)/count of the width and height: its vertical
// arm (right of the inner bands, from the top) comes before its horizontal arm (below them,
// from the left edge). Arms that come out empty are left out; together the arms cover the
// rectangle once. Empty for an empty size; a count below 1 counts as 1.
std::vector<Rect> cornerBands(std::int32_t width, std::int32_t height, std::int32_t count);

}  // namespace love::platform::region
