// The colour key as a SHAPE region: built once from the whole composed window, then kept current
// one presented area at a time (see the overview in x11_platform.h).
#include <X11/extensions/shape.h>

#include <algorithm>

#include "platform/prefetch_rows.h"
#include "platform/region/keyed_row_diff.h"
#include "platform/window_table/composed_area.h"
#include "platform/x11/x11_geometry.h"
#include "platform/x11/x11_platform.h"

namespace love::platform::x11 {

namespace {

// Spans are sent as rectangles rather than as a 1-bit pixmap: the server turns a pixmap into a
// region by scanning all of it, and for the whole window spans are faster.
std::vector<XRectangle> xRectangles(const std::vector<Rect>& rects) {
    std::vector<XRectangle> out;
    out.reserve(rects.size());
    for (const Rect& r : rects) {
        out.push_back({static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.width),
                       static_cast<unsigned short>(r.height)});
    }
    return out;
}

Rect clientBounds(const WindowRecord& record) {
    return record.image ? Rect{0, 0, record.image->width(), record.image->height()} : Rect{};
}

window_table::LayerPixels layerPixels(const WindowRecord& record) {
    if (!record.image) return window_table::LayerPixels{};
    const PixelView view = record.image->view();
    return window_table::LayerPixels{view.pixels, view.width, view.height};
}

// origin: where the target window lies in the top-level's client area.
void sendSpans(Display* display, ::Window target, Rect origin, const std::vector<Rect>& spans, int operation) {
    if (spans.empty()) return;
    std::vector<XRectangle> rects = xRectangles(spans);
    XShapeCombineRectangles(display, target, ShapeBounding, -origin.x, -origin.y, rects.data(),
                            static_cast<int>(rects.size()), operation, YXBanded);
}

// Calls piece(target, part, origin) for each window that carries part of the area's region: the
// top-level itself, or the tiles the area touches.
template <typename Piece>
void forEachPiece(const WindowRecord& topLevel, Rect area, Piece piece) {
    if (!topLevel.tiled()) {
        piece(topLevel.xid, area, Rect{0, 0, 0, 0});
        return;
    }
    for (const TileWindow& tile : topLevel.tiles) {
        const Rect part = intersect(area, tile.area());
        if (!isEmpty(part)) piece(tile.xid(), part, tile.area());
    }
}

}  // namespace

window_table::AreaPixels X11Platform::composedArea(WindowRecord& topLevel, Rect area) {
    // Under a sprite only the board shows: its pixels are read where they lie, not copied first.
    if (const auto sole = window_table::soleLayer(windows_, topLevel, area, layerPixels)) return *sole;
    // In one go rather than row by row: each call finds the layers over the area afresh.
    if (topLevel.composed) {
        const PixelView view = topLevel.composed->view();
        std::uint32_t* first = &view.at(area.x, area.y);
        window_table::composeArea(windows_, topLevel, area, layerPixels, first, static_cast<std::size_t>(view.width));
        return {first, static_cast<std::size_t>(view.width)};
    }
    scratch_.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    window_table::composeArea(windows_, topLevel, area, layerPixels, scratch_.data(),
                              static_cast<std::size_t>(area.width));
    return {scratch_.data(), static_cast<std::size_t>(area.width)};
}

void X11Platform::buildShapePiece(WindowRecord& topLevel, ::Window target, Rect piece, Rect origin) {
    // The key region was just reset to all outside, so what the comparison finds turned opaque
    // is the whole opaque area.
    change_.added.clear();
    change_.removed.clear();
    for (std::int32_t y = piece.y; y < piece.y + piece.height; ++y) {
        // Row by row: the whole window at once would take a second window's worth of scratch.
        const std::span<const std::uint32_t> row(composedArea(topLevel, Rect{piece.x, y, piece.width, 1}).first,
                                                 static_cast<std::size_t>(piece.width));
        const region::Columns opaque =
            region::diffKeyedRow(row, topLevel.keyRgb, piece.x, y,
                                 std::span<std::uint8_t>(topLevel.keyRegion.row(y) + piece.x, row.size()), change_);
        topLevel.keyRegion.noteInside(y, opaque.begin, opaque.end);
    }
    // Set even when empty: an empty region is a window with nothing to show.
    std::vector<XRectangle> rects = xRectangles(change_.added.rects());
    XShapeCombineRectangles(display_, target, ShapeBounding, -origin.x, -origin.y, rects.data(),
                            static_cast<int>(rects.size()), ShapeSet, YXBanded);
}

void X11Platform::rebuildShape(WindowRecord& topLevel) {
    if (!live() || !topLevel.image) return;
    arrangeTiles(topLevel);
    const Rect whole = clientBounds(topLevel);
    topLevel.keyRegion.reset(whole.width, whole.height);
    if (topLevel.tiled()) {
        // The window itself shows nothing and takes no input: its tiles do.
        XShapeCombineRectangles(display_, topLevel.xid, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    }
    forEachPiece(topLevel, whole,
                 [&](::Window target, Rect piece, Rect origin) { buildShapePiece(topLevel, target, piece, origin); });
    if (topLevel.tiled()) {
        putComposed(topLevel, whole, composedArea(topLevel, whole));
        return;
    }
    // What a changed key lets in must be on the server.
    const auto sendUnsent = [this](WindowRecord& layer) {
        if (isEmpty(layer.unsent)) return;
        layer.image->put(layer.xid, gc_, intersect(layer.unsent, clientBounds(layer)));
        layer.unsent = {};
    };
    sendUnsent(topLevel);
    for (NativeHandle surface : topLevel.surfaces) sendUnsent(windows_.at(surface));
}

void X11Platform::updateShapeArea(WindowRecord& topLevel, Rect area, const std::function<void()>& putPixels) {
    if (!live() || !topLevel.image) return;
    const Rect whole = clientBounds(topLevel);
    area = intersect(area, whole);
    if (isEmpty(area) || !topLevel.keyRegion.fits(whole.width, whole.height)) {
        if (putPixels && !topLevel.tiled()) putPixels();
        return;
    }
    const window_table::AreaPixels composed = composedArea(topLevel, area);
    forEachPiece(topLevel, area, [&](::Window target, Rect piece, Rect origin) {
        change_.added.clear();
        change_.removed.clear();
        for (std::int32_t y = piece.y; y < piece.y + piece.height; ++y) {
            if (y + kRowsAhead < piece.y + piece.height) {
                prefetchForWrite(topLevel.keyRegion.row(y + kRowsAhead) + piece.x,
                                 static_cast<std::size_t>(piece.width));
            }
            const std::span<const std::uint32_t> row(composed.at(piece.x - area.x, y - area.y),
                                                     static_cast<std::size_t>(piece.width));
            const region::Columns opaque =
                region::diffKeyedRow(row, topLevel.keyRgb, piece.x, y,
                                     std::span<std::uint8_t>(topLevel.keyRegion.row(y) + piece.x, row.size()), change_);
            topLevel.keyRegion.noteInside(y, opaque.begin, opaque.end);
        }
        sendSpans(display_, target, origin, change_.removed.rects(), ShapeSubtract);
        sendSpans(display_, target, origin, change_.added.rects(), ShapeUnion);
    });
    // A tiled window's tiles show the composed pixels.
    if (topLevel.tiled()) {
        putComposed(topLevel, area, composed);
    } else if (putPixels) {
        putPixels();
    }
}

void X11Platform::shapeAreaFilled(WindowRecord& topLevel, Rect area, bool opaque) {
    if (!live() || !topLevel.image) return;
    const Rect whole = clientBounds(topLevel);
    area = intersect(area, whole);
    if (isEmpty(area) || !topLevel.keyRegion.fits(whole.width, whole.height)) return;
    forEachPiece(topLevel, area, [&](::Window target, Rect piece, Rect origin) {
        // Only what changes is sent: refilling what is already see-through (most of each pass of
        // a wipe) sends nothing, and emptying sends the rectangle around what was still inside.
        Rect changed = piece;
        if (opaque) {
            if (!topLevel.keyRegion.fill(piece)) return;
        } else {
            changed = topLevel.keyRegion.empty(piece);
            if (isEmpty(changed)) return;
        }
        XRectangle rect{static_cast<short>(changed.x), static_cast<short>(changed.y),
                        static_cast<unsigned short>(changed.width), static_cast<unsigned short>(changed.height)};
        XShapeCombineRectangles(display_, target, ShapeBounding, -origin.x, -origin.y, &rect, 1,
                                opaque ? ShapeUnion : ShapeSubtract, Unsorted);
    });
}

void X11Platform::composeArea(WindowRecord& topLevel, Rect area) {
    if (!topLevel.composed) return;
    area = intersect(area, clientBounds(topLevel));
    if (isEmpty(area)) return;
    putComposed(topLevel, area, composedArea(topLevel, area));
}

void X11Platform::putComposed(WindowRecord& topLevel, Rect area, window_table::AreaPixels pixels) {
    if (!topLevel.composed) return;
    ClientImage& image = *topLevel.composed;
    // The ARGB tiles' pixels are all opaque.
    const bool opaque = tileVisual_ != nullptr;
    GC const gc = opaque ? tileGc_ : gc_;
    // Straight from the pixels into the shared segment where the tiles' format is theirs;
    // otherwise (another format, no segment, a put too large for it) through the composed image.
    const bool direct = upload_ != nullptr && !image.converts();
    bool inImage = false;
    const auto intoImage = [&] {
        const PixelView view = image.view();
        for (std::int32_t y = 0; y < area.height; ++y) {
            tileRow(pixels.at(0, y), &view.at(area.x, area.y + y), area.width, opaque);
        }
        inImage = true;
    };
    topLevel.paints.painted(NextRequest(display_), area);
    for (const TileWindow& tile : topLevel.tiles) {
        const Rect part = intersect(area, tile.area());
        if (isEmpty(part)) continue;
        const std::int32_t toX = part.x - tile.area().x, toY = part.y - tile.area().y;
        if (direct && upload_->put(tile.xid(), gc, image.header(), pixels.at(part.x - area.x, part.y - area.y),
                                   pixels.stride, part.width, part.height, toX, toY, opaque))
            continue;
        if (!inImage) intoImage();
        image.put(tile.xid(), gc, part, toX, toY);
    }
}

bool X11Platform::topmostOver(const WindowRecord& topLevel, NativeHandle layer, Rect area) const {
    for (NativeHandle surface : topLevel.surfaces) {
        if (surface == layer) return true;  // everything after it lies below
        const WindowRecord& above = windows_.at(surface);
        if (above.visible && !isEmpty(intersect(above.rect, area))) return false;
    }
    return true;
}

}  // namespace love::platform::x11
