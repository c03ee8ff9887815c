#include "platform/region/corner_bands.h"

#include <algorithm>

namespace love::platform::region {

std::vector<Rect> cornerBands(std::int32_t width, std::int32_t height, std::int32_t count) {
    std::vector<Rect> arms;
    if (width <= 0 || height <= 0) return arms;
    count = std::max(count, 1);
    const auto edge = [count](std::int32_t size, std::int32_t i) {
        return static_cast<std::int32_t>(std::int64_t{size} * i / count);
    };
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t left = edge(width, i), right = edge(width, i + 1);
        const std::int32_t top = edge(height, i), bottom = edge(height, i + 1);
        if (right > left && bottom > 0) arms.push_back({left, 0, right - left, bottom});
        if (left > 0 && bottom > top) arms.push_back({0, top, left, bottom - top});
    }
    return arms;
}

}  // namespace love::platform::region
