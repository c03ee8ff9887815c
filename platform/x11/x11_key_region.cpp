#include "platform/x11/x11_key_region.h"

#include <algorithm>
#include <cstring>

namespace love::platform::x11 {

void KeyRegion::reset(std::int32_t width, std::int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    bytes_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    from_.assign(static_cast<std::size_t>(height_), 0);
    to_.assign(static_cast<std::size_t>(height_), 0);
}

void KeyRegion::noteInside(std::int32_t y, std::int32_t left, std::int32_t right) {
    if (left >= right) return;
    std::int32_t& from = from_[static_cast<std::size_t>(y)];
    std::int32_t& to = to_[static_cast<std::size_t>(y)];
    if (from >= to) {
        from = left;
        to = right;
    } else {
        from = std::min(from, left);
        to = std::max(to, right);
    }
}

Rect KeyRegion::empty(Rect area) {
    std::int32_t left = area.x + area.width, right = area.x, top = -1, bottom = -1;
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        std::int32_t& from = from_[static_cast<std::size_t>(y)];
        std::int32_t& to = to_[static_cast<std::size_t>(y)];
        const std::int32_t start = std::max(area.x, from), end = std::min(area.x + area.width, to);
        if (start >= end) continue;
        std::uint8_t* bytes = row(y);
        const std::uint8_t* first = std::find(bytes + start, bytes + end, std::uint8_t{1});
        if (first != bytes + end) {
            const std::int32_t firstX = static_cast<std::int32_t>(first - bytes);
            std::int32_t lastX = end - 1;
            while (bytes[lastX] == 0) --lastX;
            std::memset(bytes + firstX, 0, static_cast<std::size_t>(lastX + 1 - firstX));
            left = std::min(left, firstX);
            right = std::max(right, lastX + 1);
            if (top < 0) top = y;
            bottom = y + 1;
        }
        // The bounds shrink by what the area covers at either end.
        if (area.x <= from && area.x + area.width >= to) {
            from = to = 0;
        } else if (area.x <= from) {
            from = area.x + area.width;
        } else if (area.x + area.width >= to) {
            to = area.x;
        }
    }
    if (top < 0) return {};
    return {left, top, right - left, bottom - top};
}

bool KeyRegion::fill(Rect area) {
    bool changed = false;
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        std::uint8_t* bytes = row(y) + area.x;
        if (!changed) changed = std::find(bytes, bytes + area.width, std::uint8_t{0}) != bytes + area.width;
        std::memset(bytes, 1, static_cast<std::size_t>(area.width));
        noteInside(y, area.x, area.x + area.width);
    }
    return changed;
}

}  // namespace love::platform::x11
