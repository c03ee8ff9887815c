#include "platform/wayland/missing_areas.h"

#include <algorithm>

namespace love::platform::wayland {

namespace {

constexpr std::size_t kMaxAreas = 256;

Rect bounds(Rect a, Rect b) {
    const std::int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const std::int32_t right = std::max(a.x + a.width, b.x + b.width);
    const std::int32_t bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

void MissingAreas::add(Rect area) {
    if (area.width <= 0 || area.height <= 0) return;
    for (const Rect& known : rects_) {
        if (bounds(known, area) == known) return;
    }
    if (rects_.size() < kMaxAreas) {
        rects_.push_back(area);
        return;
    }
    Rect all = area;
    for (const Rect& known : rects_) all = bounds(all, known);
    rects_.assign(1, all);
}

}  // namespace love::platform::wayland
