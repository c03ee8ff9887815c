// A window as it shows: its own pixels with its visible surfaces over them, the first surface on
// top. Backends that hand the server one image per window (X11 tiles, Wayland buffers) compose it
// with this one rule.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/window_table/window_table.h"

namespace love::platform::window_table {

// A record's pixels as the backend keeps them: width x height, rows packed. Null: none yet.
struct LayerPixels {
    const std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// An area's pixels where they lie: the top-left pixel, and rows stride pixels apart.
struct AreaPixels {
    const std::uint32_t* first = nullptr;
    std::size_t stride = 0;
    const std::uint32_t* at(std::int32_t dx, std::int32_t dy) const {
        return first + static_cast<std::size_t>(dy) * stride + static_cast<std::size_t>(dx);
    }
};

namespace detail {

// The layers that show in the area: the bottom one is the topmost surface covering all of the
// area (surfaces.size() when none does: the window itself), and those above it are the
// surfaces before it in the list. What lies under the bottom one is never read.
template <typename Record, typename PixelsOf>
struct AreaLayers {
    const WindowTable<Record>& table;
    const Record& window;
    Rect area;
    PixelsOf& pixelsOf;
    std::size_t bottom = 0;

    AreaLayers(const WindowTable<Record>& t, const Record& w, Rect a, PixelsOf& p)
        : table(t), window(w), area(a), pixelsOf(p), bottom(w.surfaces.size()) {
        for (std::size_t i = 0; i < window.surfaces.size(); ++i) {
            const LayerPixels layer = shown(i);
            if (layer.pixels != nullptr && covers(surface(i), layer)) {
                bottom = i;
                break;
            }
        }
    }
    const Record& surface(std::size_t i) const { return table.at(window.surfaces[i]); }
    LayerPixels shown(std::size_t i) const { return surface(i).visible ? pixelsOf(surface(i)) : LayerPixels{}; }
    bool covers(const Record& layerRecord, const LayerPixels& layer) const {
        return layerRecord.rect.x <= area.x && layerRecord.rect.y <= area.y &&
               std::int64_t{layerRecord.rect.x} + layer.width >= std::int64_t{area.x} + area.width &&
               std::int64_t{layerRecord.rect.y} + layer.height >= std::int64_t{area.y} + area.height;
    }
    bool touches(std::size_t i) const {
        const LayerPixels layer = shown(i);
        const Record& layerRecord = surface(i);
        return layer.pixels != nullptr && layerRecord.rect.x < area.x + area.width &&
               area.x < std::int64_t{layerRecord.rect.x} + layer.width && layerRecord.rect.y < area.y + area.height &&
               area.y < std::int64_t{layerRecord.rect.y} + layer.height;
    }
    // The bottom layer and where it lies in the window.
    LayerPixels bottomPixels() const { return bottom == window.surfaces.size() ? pixelsOf(window) : shown(bottom); }
    std::int32_t bottomX() const { return bottom == window.surfaces.size() ? 0 : surface(bottom).rect.x; }
    std::int32_t bottomY() const { return bottom == window.surfaces.size() ? 0 : surface(bottom).rect.y; }
};

}  // namespace detail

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
    const detail::AreaLayers<Record, PixelsOf> layers(table, window, area, pixelsOf);
    copy(layers.bottomPixels(), layers.bottomX(), layers.bottomY());
    // Then the surfaces above it, bottom first, so that the topmost one ends up in the area.
    for (std::size_t i = layers.bottom; i-- > 0;) {
        const LayerPixels layer = layers.shown(i);
        if (layer.pixels != nullptr) copy(layer, layers.surface(i).rect.x, layers.surface(i).rect.y);
    }
}

// The area's pixels where one layer alone makes all of it (no visible surface above that layer
// reaches into the area, and the layer covers it), read in place without composing: the show's
// board under every sprite. Nothing when composing is needed.
template <typename Record, typename PixelsOf>
std::optional<AreaPixels> soleLayer(const WindowTable<Record>& table, const Record& window, Rect area,
                                    PixelsOf&& pixelsOf) {
    if (area.width <= 0 || area.height <= 0) return std::nullopt;
    const detail::AreaLayers<Record, PixelsOf> layers(table, window, area, pixelsOf);
    for (std::size_t i = 0; i < layers.bottom; ++i) {
        if (layers.touches(i)) return std::nullopt;
    }
    const LayerPixels layer = layers.bottomPixels();
    const std::int32_t x = area.x - layers.bottomX(), y = area.y - layers.bottomY();
    if (layer.pixels == nullptr || x < 0 || y < 0 || x + area.width > layer.width || y + area.height > layer.height)
        return std::nullopt;
    const auto stride = static_cast<std::size_t>(layer.width);
    return AreaPixels{layer.pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x), stride};
}

}  // namespace love::platform::window_table
