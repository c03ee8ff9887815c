// Spans of a region gathered row by row into rectangles, in the y-x banded order window systems
// take without sorting: rows in a run with exactly the same spans become one rectangle per span,
// so a sprite's region is a few rectangles rather than one per row.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace love::platform::region {

class BandedSpans {
public:
    void beginRow(std::int32_t y);
    void add(std::int32_t x, std::int32_t width);
    void endRow();
    // The rectangles so far, with the band of the last row closed.
    const std::vector<Rect>& rects() const { return rects_; }
    void clear();

private:
    std::vector<Rect> rects_;
    std::vector<std::pair<std::int32_t, std::int32_t>> row_;
    std::int32_t y_ = 0;
    std::size_t bandStart_ = 0, bandCount_ = 0;
};

}  // namespace love::platform::region
