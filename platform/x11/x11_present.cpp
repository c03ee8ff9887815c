// Putting client pixels on screen, and keeping a colour-keyed window's region current with them.
#include <X11/extensions/shape.h>

#include "platform/x11/x11_geometry.h"
#include "platform/x11/x11_platform.h"

namespace love::platform::x11 {

void X11Platform::finishPresent() {
    // Handed to the server before present returns, which draws it in order with everything
    // else; waiting for its answer as well would make every operation cost a round trip (30 ms
    // to a server far away), and the pixels already sent can change: the shared segment keeps
    // its own copy until the server has read it.
    XFlush(display_);
}

void X11Platform::present(NativeHandle handle, Rect area) {
    WindowRecord* record = find(handle);
    if (!live() || record == nullptr || !record->image) return;
    area = intersect(area, Rect{0, 0, record->image->width(), record->image->height()});
    if (isEmpty(area)) return;
    const auto putPixels = [&] { record->image->put(record->xid, gc_, area); };
    WindowRecord* topLevel = record->isSurface ? find(record->parent) : record;
    if (topLevel != nullptr && topLevel->colourKeyed && (!record->isSurface || record->visible)) {
        updateShapeArea(*topLevel, record->isSurface ? offset(area, record->rect.x, record->rect.y) : area, putPixels);
    } else {
        putPixels();
    }
    finishPresent();
}

void X11Platform::presentFill(NativeHandle handle, Rect area, std::uint32_t rgb) {
    WindowRecord* record = find(handle);
    if (!live() || record == nullptr || !record->image) return;
    area = intersect(area, Rect{0, 0, record->image->width(), record->image->height()});
    if (isEmpty(area)) return;
    rgb &= 0x00FFFFFFu;
    const auto fillPixels = [&] {
        XSetForeground(display_, gc_, pixelFormat_.pixelOf(rgb));
        XFillRectangle(display_, record->xid, gc_, area.x, area.y, static_cast<unsigned int>(area.width),
                       static_cast<unsigned int>(area.height));
    };
    WindowRecord* topLevel = record->isSurface ? find(record->parent) : record;
    // A hidden surface changes nothing of what the window shows.
    const Rect onTop = topLevel != nullptr && topLevel->colourKeyed && (!record->isSurface || record->visible)
                           ? intersect(record->isSurface ? offset(area, record->rect.x, record->rect.y) : area,
                                       Rect{0, 0, topLevel->image->width(), topLevel->image->height()})
                           : Rect{};
    if (isEmpty(onTop)) {
        fillPixels();
    } else if (!topmostOver(*topLevel, handle, onTop)) {
        updateShapeArea(*topLevel, onTop, fillPixels);
    } else if (rgb == topLevel->keyRgb) {
        // Taken out of the region, the area shows nothing of the window, so its pixels are not
        // sent: the server would still paint every pixel of a wipe's ever larger rectangles.
        shapeAreaFilled(*topLevel, onTop, false);
        if (!topLevel->tiled()) record->unsent = enclose(record->unsent, area);
    } else {
        shapeAreaFilled(*topLevel, onTop, true);  // the region first, or the fill would be clipped away
        if (!topLevel->tiled()) {
            fillPixels();
        } else {
            // Tiles of the 32-bit visual take their own GC and an opaque 0xAARRGGBB pixel.
            GC const gc = tileVisual_ != nullptr ? tileGc_ : gc_;
            XSetForeground(display_, gc, tileVisual_ != nullptr ? 0xFF000000u | rgb : pixelFormat_.pixelOf(rgb));
            topLevel->paints.painted(NextRequest(display_), onTop);
            for (const TileWindow& tile : topLevel->tiles) {
                const Rect part = intersect(onTop, tile.area());
                if (isEmpty(part)) continue;
                XFillRectangle(display_, tile.xid(), gc, part.x - tile.area().x, part.y - tile.area().y,
                               static_cast<unsigned int>(part.width), static_cast<unsigned int>(part.height));
            }
        }
    }
    finishPresent();
}

}  // namespace love::platform::x11
