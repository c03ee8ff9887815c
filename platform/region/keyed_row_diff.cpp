#include "platform/region/keyed_row_diff.h"

#include <algorithm>

namespace love::platform::region {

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

Columns diffKeyedRow(std::span<const std::uint32_t> row, std::uint32_t keyRgb, std::int32_t x, std::int32_t y,
                     std::span<std::uint8_t> mask, RegionChange& change) {
    Columns opaque{x, x};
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
            if (wanted != 0) {
                if (opaque.begin >= opaque.end) opaque.begin = x + start;
                opaque.end = x + i;
            }
        }
    }
    change.added.endRow();
    change.removed.endRow();
    return opaque;
}

}  // namespace love::platform::region
