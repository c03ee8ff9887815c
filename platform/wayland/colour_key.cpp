#include "platform/wayland/colour_key.h"

#include <algorithm>

namespace love::platform::wayland {

namespace {

constexpr std::int32_t kBlock = 16;  // pixels

// Whether any of kBlock pixels is the key where the mask says opaque or the other way round;
// written without an early exit so that it vectorises, as most of an area flips nothing.
bool blockDiffers(const std::uint32_t* row, const std::uint8_t* mask, std::uint32_t keyRgb) {
    unsigned differs = 0;
    for (std::int32_t k = 0; k < kBlock; ++k)
        differs |= static_cast<unsigned>(((row[k] & 0x00FFFFFFu) != keyRgb) != (mask[k] != 0));
    return differs != 0;
}

}  // namespace

namespace {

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

void diffKeyedRow(std::span<const std::uint32_t> row, std::uint32_t keyRgb, std::int32_t x, std::int32_t y,
                  std::span<std::uint8_t> mask, RegionChange& change) {
    change.added.beginRow(y);
    change.removed.beginRow(y);
    const auto width = static_cast<std::int32_t>(std::min(row.size(), mask.size()));
    for (std::int32_t i = 0; i < width;) {
        if (i + kBlock <= width &&
            !blockDiffers(&row[static_cast<std::size_t>(i)], &mask[static_cast<std::size_t>(i)], keyRgb)) {
            i += kBlock;
            continue;
        }
        for (const std::int32_t blockEnd = std::min(width, i + kBlock); i < blockEnd;) {
            const std::uint8_t wanted = (row[static_cast<std::size_t>(i)] & 0x00FFFFFFu) != keyRgb ? 1 : 0;
            if (mask[static_cast<std::size_t>(i)] == wanted) {
                ++i;
                continue;
            }
            const std::int32_t start = i;
            while (i < width && mask[static_cast<std::size_t>(i)] != wanted &&
                   ((row[static_cast<std::size_t>(i)] & 0x00FFFFFFu) != keyRgb) == (wanted == 1)) {
                mask[static_cast<std::size_t>(i++)] = wanted;
            }
            (wanted != 0 ? change.added : change.removed).add(x + start, i - start);
        }
    }
    change.added.endRow();
    change.removed.endRow();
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
