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

Rect intersect(Rect a, Rect b) {
    const std::int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

bool isEmpty(Rect r) { return r.width <= 0 || r.height <= 0; }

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
    if (isEmpty(area) || !topLevel.inputRegion ||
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
    for (const Rect& r : change.removed.rects())
        wl_region_subtract(topLevel.inputRegion.get(), r.x, r.y, r.width, r.height);
    for (const Rect& r : change.added.rects()) wl_region_add(topLevel.inputRegion.get(), r.x, r.y, r.width, r.height);
    if (change.any()) topLevel.inputRegionChanged = true;
}

void WaylandPlatform::rebuildInputRegion(WindowRecord& topLevel) {
    const Rect whole = clientBounds(topLevel);
    topLevel.inputRegion.reset(wl_compositor_create_region(compositor_));
    topLevel.opaque.assign(static_cast<std::size_t>(whole.width) * static_cast<std::size_t>(whole.height), 0);
    topLevel.inputRegionChanged = true;
    updateInputRegion(topLevel, whole);
}

void WaylandPlatform::drawInto(const WindowRecord& topLevel, ShmBuffer& buffer, Rect area) {
    area = intersect(area, {0, 0, buffer.width(), buffer.height()});
    const Rect content = intersect(area, clientBounds(topLevel));
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        std::uint32_t* out = buffer.row(y) + area.x;
        if (isEmpty(content)) {
            std::fill_n(out, area.width, 0u);  // the empty window's stand-in pixel
            continue;
        }
        composeRow(topLevel, y, area.x, area.width);
        if (topLevel.colourKeyed) {
            for (std::int32_t x = 0; x < area.width; ++x)
                out[x] = keyedArgb(row_[static_cast<std::size_t>(x)], topLevel.keyRgb);
        } else {
            for (std::int32_t x = 0; x < area.width; ++x) out[x] = opaqueArgb(row_[static_cast<std::size_t>(x)]);
        }
    }
}

ShmBuffer* WaylandPlatform::freeBuffer(WindowRecord& topLevel) {
    const std::int32_t width = std::max(topLevel.rect.width, 1), height = std::max(topLevel.rect.height, 1);
    const auto idle = [&]() -> ShmBuffer* {
        for (auto& buffer : topLevel.buffers) {
            if (!buffer->busy()) return buffer.get();
        }
        return nullptr;
    };
    if (topLevel.buffers.size() < 2) {
        if (auto buffer = ShmBuffer::create(shm_, width, height)) topLevel.buffers.push_back(std::move(buffer));
    }
    if (ShmBuffer* buffer = idle()) return buffer;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBufferWaitMs);
    while (Clock::now() < deadline) {
        pump(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        if (ShmBuffer* buffer = idle()) return buffer;
    }
    if (topLevel.buffers.size() < kMaxBuffers) {
        if (auto buffer = ShmBuffer::create(shm_, width, height)) {
            topLevel.buffers.push_back(std::move(buffer));
            return topLevel.buffers.back().get();
        }
    }
    return topLevel.buffers.empty() ? nullptr : topLevel.buffers.front().get();
}

void WaylandPlatform::commitAreas(WindowRecord& topLevel, std::span<const Rect> damage) {
    if (!live() || !topLevel.configured) return;
    ShmBuffer* buffer = freeBuffer(topLevel);
    if (buffer == nullptr) return;
    for (const Rect& stale : buffer->stale()) drawInto(topLevel, *buffer, stale);
    buffer->clearStale();
    if (topLevel.inputRegionChanged && topLevel.inputRegion) {
        wl_surface_set_input_region(topLevel.surface.get(), topLevel.inputRegion.get());
        topLevel.inputRegionChanged = false;
    }
    wl_surface_attach(topLevel.surface.get(), buffer->buffer(), 0, 0);
    for (const Rect& area : damage) {
        wl_surface_damage_buffer(topLevel.surface.get(), area.x, area.y, area.width, area.height);
    }
    wl_surface_commit(topLevel.surface.get());
    buffer->attached();
    // The compositor has the commit when the round trip returns, and shows it at its next repaint.
    roundtrip();
}

void WaylandPlatform::presentTopLevelAreas(WindowRecord& topLevel, std::span<const Rect> areas) {
    if (!live()) return;
    std::vector<Rect> clipped;
    for (const Rect& area : areas) {
        const Rect on = intersect(area, clientBounds(topLevel));
        if (isEmpty(on)) continue;
        if (topLevel.colourKeyed) updateInputRegion(topLevel, on);
        for (auto& buffer : topLevel.buffers) buffer->addStale(on);
        clipped.push_back(on);
    }
    if (!clipped.empty() && topLevel.configured && topLevel.visible) commitAreas(topLevel, clipped);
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
