#include "platform/wayland/colour_key.h"

#include <algorithm>

namespace love::platform::wayland {

namespace {

constexpr std::size_t kBlock = 16;  // pixels

// Blocks of a fixed length, so that the compiler vectorises them; then the rest.
template <typename Convert>
void convertRow(const std::uint32_t* __restrict in, std::uint32_t* __restrict out, std::size_t count, Convert convert) {
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (std::size_t k = 0; k < kBlock; ++k) out[i + k] = convert(in[i + k]);
    }
    for (; i < count; ++i) out[i] = convert(in[i]);
}

}  // namespace

void argbRow(const std::uint32_t* in, std::uint32_t* out, std::size_t count, bool keyed, std::uint32_t keyRgb) {
    if (keyed) {
        convertRow(in, out, count, [keyRgb](std::uint32_t rgb) { return keyedArgb(rgb, keyRgb); });
    } else {
        convertRow(in, out, count, opaqueArgb);
    }
}

void coverSpans(std::span<const Rect> spans, std::span<const std::uint8_t> mask, std::int32_t maskWidth,
                std::uint8_t target, Rect limit, std::vector<Rect>& out) {
    out.clear();
    const auto rowIs = [&](std::int32_t y, std::int32_t x, std::int32_t width) {
        const auto* row = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(maskWidth) + x;
        return std::all_of(row, row + width, [target](std::uint8_t value) { return value == target; });
    };
    for (const Rect& band : spans) {
        for (std::int32_t y = band.y; y < band.y + band.height; ++y) {
            const bool covered = std::any_of(out.begin(), out.end(), [&](const Rect& r) {
                return r.y <= y && y < r.y + r.height && r.x <= band.x && band.x + band.width <= r.x + r.width;
            });
            if (covered) continue;
            std::int32_t bottom = band.y + band.height;  // the band's rows are all `target` now
            while (bottom < limit.y + limit.height && rowIs(bottom, band.x, band.width)) ++bottom;
            out.push_back({band.x, y, band.width, bottom - y});
        }
    }
}

ColumnRange opaqueColumns(std::span<const std::uint8_t> mask) {
    const auto first = std::find(mask.begin(), mask.end(), std::uint8_t{1});
    if (first == mask.end()) return {};
    const auto last = std::find(mask.rbegin(), mask.rend(), std::uint8_t{1});
    return {static_cast<std::int32_t>(first - mask.begin()), static_cast<std::int32_t>(mask.rend() - last)};
}

}  // namespace love::platform::wayland
