// A window as it shows: its own pixels with its visible surfaces over them, the first surface on
// top. Backends that hand the server one image per window (X11 tiles, Wayland buffers) compose it
// with this one rule.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/window_table/window_table.h"

namespace love::platform::window_table {

// A record's pixels as the backend keeps them: width x height, rows packed. Null: none yet.
struct LayerPixels {
    const std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Writes the window's area (inside its own pixels) to out, rows outStride pixels apart.
// pixelsOf(record) gives a record's LayerPixels. What lies under a surface covering the whole
// area is not read: the show's board covers its window, so most areas copy one layer.
template <typename Record, typename PixelsOf>
void composeArea(const WindowTable<Record>& table, const Record& window, Rect area, PixelsOf&& pixelsOf,
                 std::uint32_t* out, std::size_t outStride) {
    if (area.width <= 0 || area.height <= 0) return;
    const auto copy = [&](const LayerPixels& layer, std::int32_t layerX, std::int32_t layerY) {
        const std::int32_t left = std::max(area.x, layerX), top = std::max(area.y, layerY);
        const std::int32_t right = std::min(area.x + area.width, layerX + layer.width);
        const std::int32_t bottom = std::min(area.y + area.height, layerY + layer.height);
        if (right <= left || bottom <= top) return;
        for (std::int32_t y = top; y < bottom; ++y) {
            std::memcpy(
                out + static_cast<std::size_t>(y - area.y) * outStride + static_cast<std::size_t>(left - area.x),
                layer.pixels + static_cast<std::size_t>(y - layerY) * static_cast<std::size_t>(layer.width) +
                    static_cast<std::size_t>(left - layerX),
                static_cast<std::size_t>(right - left) * 4);
        }
    };
    const auto shown = [&](NativeHandle handle) {
        const Record& surface = table.at(handle);
        return surface.visible ? pixelsOf(surface) : LayerPixels{};
    };
    const auto covers = [&](const Record& surface, const LayerPixels& layer) {
        return surface.rect.x <= area.x && surface.rect.y <= area.y &&
               std::int64_t{surface.rect.x} + layer.width >= std::int64_t{area.x} + area.width &&
               std::int64_t{surface.rect.y} + layer.height >= std::int64_t{area.y} + area.height;
    };
    // The topmost surface that covers all of the area is the bottom layer; else the window itself.
    std::size_t bottom = window.surfaces.size();
    for (std::size_t i = 0; i < window.surfaces.size(); ++i) {
        const LayerPixels layer = shown(window.surfaces[i]);
        if (layer.pixels != nullptr && covers(table.at(window.surfaces[i]), layer)) {
            bottom = i;
            break;
        }
    }
    if (bottom == window.surfaces.size()) {
        copy(pixelsOf(window), 0, 0);
    } else {
        const Record& surface = table.at(window.surfaces[bottom]);
        copy(shown(window.surfaces[bottom]), surface.rect.x, surface.rect.y);
    }
    // Then the surfaces above it, bottom first, so that the topmost one ends up in the area.
    for (std::size_t i = bottom; i-- > 0;) {
        const LayerPixels layer = shown(window.surfaces[i]);
        if (layer.pixels == nullptr) continue;
        const Record& surface = table.at(window.surfaces[i]);
        copy(layer, surface.rect.x, surface.rect.y);
    }
}

}  // namespace love::platform::window_table
