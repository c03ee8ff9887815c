// Putting client pixels on screen through wl_shm buffers, and keeping a colour-keyed window's
// input region current with them (see the overview in wayland_platform.h).
#include <algorithm>
#include <cstring>
#include <span>

#include "platform/wayland/colour_key.h"
#include "platform/wayland/wayland_platform.h"

namespace love::platform::wayland {

namespace {

// How long a present waits for the compositor to give a buffer back before it makes another.
constexpr int kBufferWaitMs = 50;
// More buffers than this and the oldest is written anyway: a stalled compositor may tear a
// frame, but never stops the show.
constexpr std::size_t kMaxBuffers = 4;
// The side of a colour-keyed window's tiles.
constexpr std::int32_t kTileSize = 256;

Rect intersect(Rect a, Rect b) {
    const std::int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

bool isEmpty(Rect r) { return r.width <= 0 || r.height <= 0; }

Rect offset(Rect r, std::int32_t dx, std::int32_t dy) { return {r.x + dx, r.y + dy, r.width, r.height}; }

Rect clientBounds(const WindowRecord& record) {
    return {0, 0, std::max(record.rect.width, 0), std::max(record.rect.height, 0)};
}

}  // namespace

void WaylandPlatform::composeRow(const WindowRecord& topLevel, std::int32_t y, std::int32_t left, std::int32_t width) {
    row_.resize(static_cast<std::size_t>(width));
    std::memcpy(row_.data(),
                &topLevel.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(topLevel.rect.width) +
                                 static_cast<std::size_t>(left)],
                static_cast<std::size_t>(width) * 4);
    // Bottom surface first, so the topmost one ends up in the row.
    for (auto it = topLevel.surfaces.rbegin(); it != topLevel.surfaces.rend(); ++it) {
        const WindowRecord& surface = windows_.at(*it);
        if (!surface.visible || surface.pixels.empty()) continue;
        const Rect onParent = intersect(surface.rect, Rect{left, y, width, 1});
        if (isEmpty(onParent)) continue;
        std::memcpy(
            row_.data() + (onParent.x - left),
            &surface
                 .pixels[static_cast<std::size_t>(y - surface.rect.y) * static_cast<std::size_t>(surface.rect.width) +
                         static_cast<std::size_t>(onParent.x - surface.rect.x)],
            static_cast<std::size_t>(onParent.width) * 4);
    }
}

void WaylandPlatform::updateInputRegion(WindowRecord& topLevel, Rect area) {
    const Rect whole = clientBounds(topLevel);
    area = intersect(area, whole);
    if (isEmpty(area) ||
        topLevel.opaque.size() != static_cast<std::size_t>(whole.width) * static_cast<std::size_t>(whole.height))
        return;
    RegionChange change;
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        composeRow(topLevel, y, area.x, area.width);
        std::span<std::uint8_t> mask(
            topLevel.opaque.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(whole.width) + area.x,
            static_cast<std::size_t>(area.width));
        diffKeyedRow(row_, topLevel.keyRgb, area.x, y, mask, change);
    }
    if (!change.any()) return;
    for (Plane& plane : topLevel.planes) {
        if (!plane.inputRegion) continue;
        const auto apply = [&](const std::vector<Rect>& rects, bool add) {
            for (const Rect& r : rects) {
                const Rect on = intersect(r, plane.area);
                if (isEmpty(on)) continue;
                (add ? wl_region_add : wl_region_subtract)(plane.inputRegion.get(), on.x - plane.area.x,
                                                           on.y - plane.area.y, on.width, on.height);
                plane.inputRegionChanged = true;
            }
        };
        apply(change.removed.rects(), false);
        apply(change.added.rects(), true);
    }
}

void WaylandPlatform::rebuildInputRegion(WindowRecord& topLevel) {
    const Rect whole = clientBounds(topLevel);
    for (Plane& plane : topLevel.planes) {
        plane.inputRegion.reset(wl_compositor_create_region(compositor_));
        plane.inputRegionChanged = true;
    }
    topLevel.opaque.assign(static_cast<std::size_t>(whole.width) * static_cast<std::size_t>(whole.height), 0);
    updateInputRegion(topLevel, whole);
}

void WaylandPlatform::makePlanes(WindowRecord& topLevel) {
    topLevel.planes.clear();
    topLevel.blank.reset();
    const Rect whole = clientBounds(topLevel);
    if (!topLevel.colourKeyed || isEmpty(whole) || subcompositor_ == nullptr) {
        Plane& own = topLevel.planes.emplace_back();
        own.area = {0, 0, std::max(whole.width, 1), std::max(whole.height, 1)};
        if (isEmpty(whole) || topLevel.colourKeyed) own.inputRegion.reset(wl_compositor_create_region(compositor_));
        own.inputRegionChanged = true;
        if (topLevel.colourKeyed) rebuildInputRegion(topLevel);
        return;
    }
    // The window's own surface shows nothing and takes no input; the tiles lie over it.
    topLevel.blank = ShmBuffer::create(shm_, whole.width, whole.height);
    for (std::int32_t y = 0; y < whole.height; y += kTileSize) {
        for (std::int32_t x = 0; x < whole.width; x += kTileSize) {
            Plane& tile = topLevel.planes.emplace_back();
            tile.area = intersect({x, y, kTileSize, kTileSize}, whole);
            tile.surface.reset(wl_compositor_create_surface(compositor_));
            tile.subsurface.reset(
                wl_subcompositor_get_subsurface(subcompositor_, tile.surface.get(), topLevel.surface.get()));
            wl_subsurface_set_position(tile.subsurface.get(), x, y);
            wl_subsurface_set_desync(tile.subsurface.get());
        }
    }
    rebuildInputRegion(topLevel);
}

void WaylandPlatform::drawInto(const WindowRecord& topLevel, const Plane& plane, ShmBuffer& buffer, Rect area) {
    area = intersect(area, {0, 0, buffer.width(), buffer.height()});
    const Rect content = intersect(offset(area, plane.area.x, plane.area.y), clientBounds(topLevel));
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        std::uint32_t* out = buffer.row(y) + area.x;
        if (isEmpty(content)) {
            std::fill_n(out, area.width, 0u);  // the empty window's stand-in pixel
            continue;
        }
        composeRow(topLevel, y + plane.area.y, area.x + plane.area.x, area.width);
        if (topLevel.colourKeyed) {
            for (std::int32_t x = 0; x < area.width; ++x)
                out[x] = keyedArgb(row_[static_cast<std::size_t>(x)], topLevel.keyRgb);
        } else {
            for (std::int32_t x = 0; x < area.width; ++x) out[x] = opaqueArgb(row_[static_cast<std::size_t>(x)]);
        }
    }
}

ShmBuffer* WaylandPlatform::freeBuffer(Plane& plane) {
    const auto idle = [&]() -> ShmBuffer* {
        for (auto& buffer : plane.buffers) {
            if (!buffer->busy()) return buffer.get();
        }
        return nullptr;
    };
    const auto add = [&]() -> ShmBuffer* {
        auto buffer = ShmBuffer::create(shm_, plane.area.width, plane.area.height);
        if (!buffer) return nullptr;
        plane.buffers.push_back(std::move(buffer));
        return plane.buffers.back().get();
    };
    if (plane.buffers.size() < 2) add();
    if (ShmBuffer* buffer = idle()) return buffer;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBufferWaitMs);
    while (Clock::now() < deadline) {
        pump(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        if (ShmBuffer* buffer = idle()) return buffer;
    }
    if (plane.buffers.size() < kMaxBuffers) {
        if (ShmBuffer* buffer = add()) return buffer;
    }
    return plane.buffers.empty() ? nullptr : plane.buffers.front().get();
}

void WaylandPlatform::commitPlanes(WindowRecord& topLevel) {
    if (!live() || !topLevel.configured) return;
    bool committed = false;
    for (Plane& plane : topLevel.planes) {
        if (plane.damage.empty()) continue;
        ShmBuffer* buffer = freeBuffer(plane);
        if (buffer == nullptr) continue;
        for (const Rect& stale : buffer->stale()) drawInto(topLevel, plane, *buffer, stale);
        buffer->clearStale();
        wl_surface* surface = plane.surface ? plane.surface.get() : topLevel.surface.get();
        if (plane.inputRegionChanged) {
            wl_surface_set_input_region(surface, plane.inputRegion.get());
            plane.inputRegionChanged = false;
        }
        wl_surface_attach(surface, buffer->buffer(), 0, 0);
        for (const Rect& area : plane.damage)
            wl_surface_damage_buffer(surface, area.x, area.y, area.width, area.height);
        plane.damage.clear();
        wl_surface_commit(surface);
        buffer->attached();
        committed = true;
    }
    // The compositor has the commits when the round trip returns, and shows them at its next repaint.
    if (committed) roundtrip();
}

void WaylandPlatform::presentTopLevelAreas(WindowRecord& topLevel, std::span<const Rect> areas) {
    if (!live()) return;
    for (const Rect& area : areas) {
        const Rect on = intersect(area, clientBounds(topLevel));
        if (isEmpty(on)) continue;
        if (topLevel.colourKeyed) updateInputRegion(topLevel, on);
        for (Plane& plane : topLevel.planes) {
            const Rect part = intersect(on, plane.area);
            if (isEmpty(part)) continue;
            const Rect local = offset(part, -plane.area.x, -plane.area.y);
            for (auto& buffer : plane.buffers) buffer->addStale(local);
            plane.damage.push_back(local);
            if (plane.damage.size() > 64) plane.damage.assign(1, {0, 0, plane.area.width, plane.area.height});
        }
    }
    if (topLevel.configured && topLevel.visible) commitPlanes(topLevel);
}

void WaylandPlatform::presentTopLevelArea(WindowRecord& topLevel, Rect area) {
    presentTopLevelAreas(topLevel, std::span<const Rect>(&area, 1));
}

void WaylandPlatform::present(NativeHandle handle, Rect area) {
    WindowRecord* record = find(handle);
    if (!live() || record == nullptr) return;
    if (!record->isSurface) {
        presentTopLevelArea(*record, area);
        return;
    }
    WindowRecord* topLevel = find(record->parent);
    if (topLevel == nullptr || !record->visible) return;
    const Rect onSurface = intersect(area, {0, 0, record->rect.width, record->rect.height});
    if (isEmpty(onSurface)) return;
    presentTopLevelArea(
        *topLevel, {onSurface.x + record->rect.x, onSurface.y + record->rect.y, onSurface.width, onSurface.height});
}

void WaylandPlatform::presentFill(NativeHandle handle, Rect area, std::uint32_t rgb) {
    WindowRecord* record = find(handle);
    if (!live() || record == nullptr) return;
    WindowRecord* topLevel = record->isSurface ? find(record->parent) : record;
    if (topLevel == nullptr || (record->isSurface && !record->visible)) return;
    Rect onTop =
        record->isSurface ? Rect{area.x + record->rect.x, area.y + record->rect.y, area.width, area.height} : area;
    onTop = intersect(intersect(onTop, clientBounds(*topLevel)),
                      record->isSurface ? record->rect : clientBounds(*topLevel));
    if (isEmpty(onTop)) return;
    bool topmost = true;
    for (NativeHandle surface : topLevel->surfaces) {
        if (surface == handle) break;  // everything after it lies below
        const WindowRecord& above = windows_.at(surface);
        if (above.visible && !isEmpty(intersect(above.rect, onTop))) topmost = false;
    }
    if (!topLevel->colourKeyed || !topmost || (rgb & 0x00FFFFFFu) != topLevel->keyRgb ||
        topLevel->opaque.size() != static_cast<std::size_t>(topLevel->rect.width) * topLevel->rect.height) {
        presentTopLevelArea(*topLevel, onTop);
        return;
    }
    // Filled with the key on the topmost layer: only what was opaque changes, and refilling what
    // is already see-through (most of each pass of a wipe) sends nothing at all.
    BandedSpans changed;
    for (std::int32_t y = onTop.y; y < onTop.y + onTop.height; ++y) {
        const ColumnRange columns = opaqueColumns(std::span<const std::uint8_t>(
            topLevel->opaque.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(topLevel->rect.width) +
                onTop.x,
            static_cast<std::size_t>(onTop.width)));
        changed.beginRow(y);
        if (columns.begin != columns.end) changed.add(onTop.x + columns.begin, columns.end - columns.begin);
        changed.endRow();
    }
    if (!changed.rects().empty()) presentTopLevelAreas(*topLevel, changed.rects());
}

}  // namespace love::platform::wayland
