// Putting client pixels on screen through wl_shm buffers, and keeping a colour-keyed window's
// input region current with them (see the overview in wayland_platform.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/prefetch_rows.h"
#include "platform/wayland/buffer_choice.h"
#include "platform/wayland/colour_key.h"
#include "platform/wayland/wayland_platform.h"
#include "platform/window_table/composed_area.h"

namespace love::platform::wayland {

namespace {

// How long a present waits, at most, for the compositor to give back one of a full pool's
// buffers: a frame at 60 Hz.
constexpr int kFrameMs = 17;
// Buffers per tile: enough for a compositor some frames behind while one tile is drawn on again
// and again (the wipe), and a bound on memory: 64 KiB each for a tile.
constexpr std::size_t kMaxBuffers = 4;
// The side of a colour-keyed window's tiles: the compositor's cost of a change of an input
// region grows with the rectangles the region holds; smaller tiles, more surfaces to commit.
constexpr std::int32_t kTileSize = 128;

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

void WaylandPlatform::composeArea(const WindowRecord& topLevel, Rect area) {
    const auto width = static_cast<std::size_t>(area.width);
    area_.resize(width * static_cast<std::size_t>(area.height));
    const auto pixelsOf = [](const WindowRecord& record) {
        if (record.pixels.empty()) return window_table::LayerPixels{};
        return window_table::LayerPixels{record.pixels.data(), std::max(record.rect.width, 0),
                                         std::max(record.rect.height, 0)};
    };
    window_table::composeArea(windows_, topLevel, area, pixelsOf, area_.data(), width);
}

void WaylandPlatform::diffArea(WindowRecord& topLevel, Plane& plane, Rect area) {
    const Rect whole = clientBounds(topLevel);
    if (!plane.inputRegion ||
        topLevel.opaque.size() != static_cast<std::size_t>(whole.width) * static_cast<std::size_t>(whole.height))
        return;
    change_.added.clear();
    change_.removed.clear();
    const auto width = static_cast<std::size_t>(area.width);
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        if (y + kRowsAhead < area.y + area.height) {
            prefetchForWrite(topLevel.opaque.data() +
                                 static_cast<std::size_t>(y + kRowsAhead) * static_cast<std::size_t>(whole.width) +
                                 area.x,
                             width);
        }
        std::span<std::uint8_t> mask(
            topLevel.opaque.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(whole.width) + area.x,
            width);
        diffKeyedRow(std::span<const std::uint32_t>(&area_[static_cast<std::size_t>(y - area.y) * width], width),
                     topLevel.keyRgb, area.x, y, mask, change_);
    }
    const auto apply = [&](const std::vector<Rect>& spans, std::uint8_t target) {
        if (spans.empty()) return;
        coverSpans(spans, topLevel.opaque, whole.width, target, plane.area, cover_);
        for (const Rect& r : cover_) {
            (target != 0 ? wl_region_add : wl_region_subtract)(plane.inputRegion.get(), r.x - plane.area.x,
                                                               r.y - plane.area.y, r.width, r.height);
        }
        plane.inputRegionChanged = true;
    };
    apply(change_.removed.rects(), 0);
    apply(change_.added.rects(), 1);
}

void WaylandPlatform::rebuildInputRegion(WindowRecord& topLevel) {
    const Rect whole = clientBounds(topLevel);
    topLevel.opaque.assign(static_cast<std::size_t>(whole.width) * static_cast<std::size_t>(whole.height), 0);
    for (Plane& plane : topLevel.planes) {
        plane.inputRegion.reset(wl_compositor_create_region(compositor_));
        plane.inputRegionChanged = true;
        const Rect area = intersect(plane.area, whole);
        if (isEmpty(area)) continue;
        composeArea(topLevel, area);
        diffArea(topLevel, plane, area);
    }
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
    // The window's own surface shows nothing and takes no input; the tiles lie over it. It is a
    // single pixel: the compositor blends what a surface covers at every repaint, and a
    // transparent surface of the window's size would double the blending under each tile.
    topLevel.blank = ShmBuffer::create(shm_, 1, 1);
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

void WaylandPlatform::writeArea(const WindowRecord& topLevel, ShmBuffer& buffer, Rect local, Rect area) {
    const auto width = static_cast<std::size_t>(area.width);
    for (std::int32_t y = 0; y < local.height; ++y) {
        std::uint32_t* out = buffer.row(local.y + y) + local.x;
        if (isEmpty(area)) {
            std::fill_n(out, local.width, 0u);  // the empty window's stand-in pixel
            continue;
        }
        argbRow(&area_[static_cast<std::size_t>(y) * width], out, width, topLevel.colourKeyed, topLevel.keyRgb);
    }
}

ShmBuffer* WaylandPlatform::freeBuffer(Plane& plane, bool mayWait) {
    bool held[kMaxBuffers + 1] = {};
    bool waited = !mayWait;
    for (;;) {
        const std::size_t count = std::min(plane.buffers.size(), kMaxBuffers + 1);
        for (std::size_t i = 0; i < count; ++i) held[i] = plane.buffers[i]->busy();
        const BufferChoice choice = chooseBuffer(std::span<const bool>(held, count), kMaxBuffers, waited);
        switch (choice.kind) {
            case BufferChoice::Kind::Use:
                return plane.buffers[choice.index].get();
            case BufferChoice::Kind::Add: {
                auto buffer = ShmBuffer::create(shm_, plane.area.width, plane.area.height);
                if (!buffer) return nullptr;
                plane.buffers.push_back(std::move(buffer));
                return plane.buffers.back().get();
            }
            case BufferChoice::Kind::WaitFrame: {
                const auto started = Clock::now();
                const auto deadline = started + std::chrono::milliseconds(kFrameMs);
                const auto anyFree = [&] {
                    return std::any_of(plane.buffers.begin(), plane.buffers.end(),
                                       [](const auto& buffer) { return !buffer->busy(); });
                };
                while (!anyFree() && Clock::now() < deadline) {
                    pump(static_cast<int>(
                        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
                }
                waited = true;
                ++frameWaits_;
                if (std::getenv("LOVE_SHOW_TRACE_WAYLAND") != nullptr) {
                    frameWaitedUs_ +=
                        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
                    std::fprintf(
                        stderr, "wayland: a full pool at %lld ms, %s; %zu waits, %.1f ms in all\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(started.time_since_epoch()).count()),
                        anyFree() ? "released" : "damage kept", frameWaits_, frameWaitedUs_ / 1000.0);
                }
                break;
            }
            case BufferChoice::Kind::KeepDamage:
                return nullptr;
        }
    }
}

void WaylandPlatform::catchUp(const WindowRecord& topLevel, Plane& plane, ShmBuffer& buffer) {
    for (const Rect& missing : buffer.missing().rects()) {
        const bool redrawn = std::any_of(plane.damage.begin(), plane.damage.end(),
                                         [&](const Rect& damage) { return intersect(damage, missing) == missing; });
        if (redrawn) continue;
        if (plane.current != nullptr && plane.current != &buffer) {
            // The buffer attached last has everything: a copy, nothing composed.
            for (std::int32_t y = missing.y; y < missing.y + missing.height; ++y) {
                std::memcpy(buffer.row(y) + missing.x, plane.current->row(y) + missing.x,
                            static_cast<std::size_t>(missing.width) * 4);
            }
            continue;
        }
        const Rect area = intersect(offset(missing, plane.area.x, plane.area.y), clientBounds(topLevel));
        if (!isEmpty(area)) composeArea(topLevel, area);
        writeArea(topLevel, buffer, missing, area);
    }
    buffer.missing().clear();
}

void WaylandPlatform::commitPlanes(WindowRecord& topLevel, bool mayWait) {
    if (!live()) return;
    const bool outer = !committing_;
    committing_ = true;
    const bool drawable = topLevel.configured && topLevel.visible;
    // Releases that came meanwhile, without waiting for any.
    if (drawable) pump(0);
    bool tileCommitted = false;
    for (Plane& plane : topLevel.planes) {
        if (plane.damage.empty()) continue;
        // A wait for a release only where one is due: not again while the compositor has given
        // nothing back since the last wait, not for a tile committed within the last frame (drawn
        // on faster than any compositor shows: more drawing only adds to the damage kept), and
        // once per operation at most, whatever the tiles it touches.
        const auto now = Clock::now();
        const bool due = !plane.starved && now - plane.committed >= std::chrono::milliseconds(kFrameMs);
        const std::size_t waitsBefore = frameWaits_;
        ShmBuffer* buffer = drawable ? freeBuffer(plane, mayWait && due) : nullptr;
        if (frameWaits_ != waitsBefore) mayWait = false;
        plane.starved = drawable && buffer == nullptr;
        if (plane.starved) {
            // The compositor holds every buffer: nothing is written into one it holds. The
            // damage stays, and the plane's next commit carries all of it, at the next release.
            damageKept_ = true;
            continue;
        }
        if (buffer != nullptr) catchUp(topLevel, plane, *buffer);
        for (const Rect& local : plane.damage) {
            // Composed once, for the input region and the buffer alike.
            const Rect area = intersect(offset(local, plane.area.x, plane.area.y), clientBounds(topLevel));
            if (!isEmpty(area)) {
                composeArea(topLevel, area);
                if (topLevel.colourKeyed) diffArea(topLevel, plane, area);
            }
            if (buffer != nullptr) writeArea(topLevel, *buffer, local, area);
            for (auto& other : plane.buffers) {
                if (other.get() != buffer) other->missing().add(local);
            }
        }
        if (buffer == nullptr) {
            plane.current = nullptr;  // no buffer has it all now
            plane.damage.clear();
            continue;
        }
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
        plane.current = buffer;
        plane.committed = now;
        tileCommitted = tileCommitted || plane.surface != nullptr;
    }
    if (tileCommitted && topLevel.layerSurface) {
        // Sway 1.7 repaints a layer surface's subsurfaces only when the layer surface itself
        // commits: an empty commit of it brings their damage along.
        wl_surface_commit(topLevel.surface.get());
    }
    if (outer) committing_ = false;
    // Handed over: the compositor shows it at its next repaint. Nothing waits for that.
    flush();
}

void WaylandPlatform::commitKeptDamage() {
    if (!damageKept_ || committing_ || !live()) return;
    damageKept_ = false;
    for (auto& [handle, record] : windows_) {
        if (record.isSurface) continue;
        const bool kept = std::any_of(record.planes.begin(), record.planes.end(),
                                      [](const Plane& plane) { return !plane.damage.empty(); });
        if (kept) commitPlanes(record, false);
    }
}

void WaylandPlatform::presentTopLevelAreas(WindowRecord& topLevel, std::span<const Rect> areas) {
    if (!live()) return;
    for (const Rect& area : areas) {
        const Rect on = intersect(area, clientBounds(topLevel));
        if (isEmpty(on)) continue;
        for (Plane& plane : topLevel.planes) {
            const Rect part = intersect(on, plane.area);
            if (isEmpty(part)) continue;
            plane.damage.push_back(offset(part, -plane.area.x, -plane.area.y));
            if (plane.damage.size() > 64) plane.damage.assign(1, {0, 0, plane.area.width, plane.area.height});
        }
    }
    commitPlanes(topLevel);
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
