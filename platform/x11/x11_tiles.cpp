// A colour-keyed, unmanaged window shown through tiles (see the overview in x11_platform.h).
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/region/corner_bands.h"
#include "platform/x11/x11_geometry.h"
#include "platform/x11/x11_platform.h"

namespace love::platform::x11 {

namespace {

// Ten bands: at 2560 x 1440 an arm is 256 wide or 144 high, which keeps each region a small part
// of a screen of roses; more bands cut more sprites in two. Measured on the whole show at
// 2560 x 1440: 256 x 256 or 512 x 512 tiles 3.1-3.4 s of drawing, 10 bands 2.1-2.5 s, 16 bands
// 2.7 s, 6 bands 2.7 s.
constexpr std::int32_t kBands = 10;

}  // namespace

void X11Platform::arrangeTiles(WindowRecord& topLevel) {
    const std::int32_t width = topLevel.image ? topLevel.image->width() : 0,
                       height = topLevel.image ? topLevel.image->height() : 0;
    const std::vector<Rect> areas =
        wantsTiles(topLevel) ? region::cornerBands(width, height, kBands) : std::vector<Rect>{};
    const bool same = areas.size() == topLevel.tiles.size() &&
                      std::equal(areas.begin(), areas.end(), topLevel.tiles.begin(),
                                 [](Rect area, const TileWindow& tile) { return area == tile.area(); });
    if (same) return;
    topLevel.tiles.clear();
    topLevel.composed.reset();
    if (areas.empty()) return;
    Visual* const visual = tileVisual_ != nullptr ? tileVisual_ : visual_;
    const int depth = tileVisual_ != nullptr ? 32 : depth_;
    topLevel.composed = ClientImage::create(display_, visual, depth, upload_.get(), width, height);
    if (!topLevel.composed) return;  // without memory for it the window shows itself, untiled
    XWindowAttributes own{};
    XGetWindowAttributes(display_, topLevel.xid, &own);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.backing_store = WhenMapped;
    attributes.event_mask = ExposureMask;
    attributes.colormap = tileVisual_ != nullptr ? tileColormap_ : own.colormap;
    // The window's class, so that tools see whose tiles they are.
    XClassHint classHint{};
    const bool hasClass = XGetClassHint(display_, topLevel.xid, &classHint) != 0;
    for (const Rect& area : areas) {
        const ::Window xid = XCreateWindow(
            display_, root_, topLevel.rect.x + area.x, topLevel.rect.y + area.y, static_cast<unsigned int>(area.width),
            static_cast<unsigned int>(area.height), 0, depth, InputOutput, visual,
            CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWBackingStore | CWEventMask | CWColormap, &attributes);
        if (hasClass) XSetClassHint(display_, xid, &classHint);
        topLevel.tiles.emplace_back(display_, xid, area);
    }
    if (hasClass) {
        XFree(classHint.res_name);
        XFree(classHint.res_class);
    }
    if (topLevel.visible && !topLevel.minimised) {
        for (const TileWindow& tile : topLevel.tiles) XMapRaised(display_, tile.xid());
    }
}

void X11Platform::mapTiles(WindowRecord& topLevel, bool mapped) {
    for (const TileWindow& tile : topLevel.tiles) {
        if (mapped) {
            XMapRaised(display_, tile.xid());
        } else {
            XUnmapWindow(display_, tile.xid());
        }
    }
    // What was put while they were unmapped is not kept.
    if (mapped && topLevel.composed)
        composeArea(topLevel, Rect{0, 0, topLevel.composed->width(), topLevel.composed->height()});
}

void X11Platform::moveTiles(const WindowRecord& topLevel) {
    for (const TileWindow& tile : topLevel.tiles)
        XMoveWindow(display_, tile.xid(), topLevel.rect.x + tile.area().x, topLevel.rect.y + tile.area().y);
}

void X11Platform::raise(WindowRecord& record) {
    XRaiseWindow(display_, record.xid);
    for (const TileWindow& tile : record.tiles) XRaiseWindow(display_, tile.xid());
}

namespace {

// The exposed area in the tile's window's client coordinates.
Rect exposedArea(const XExposeEvent& exposure, const TileWindow& tile) {
    return offset(Rect{exposure.x, exposure.y, exposure.width, exposure.height}, tile.area().x, tile.area().y);
}

}  // namespace

X11Platform::TileOf X11Platform::tileOf(::Window xid) {
    for (auto& [handle, record] : windows_) {
        for (const TileWindow& tile : record.tiles) {
            if (tile.xid() == xid) return {&record, &tile};
        }
    }
    return {};
}

bool X11Platform::exposurePaintedOver(const XExposeEvent& exposure) {
    const TileOf found = tileOf(exposure.window);
    return found.tile != nullptr &&
           found.window->paints.paintedOver(exposure.serial, exposedArea(exposure, *found.tile));
}

void X11Platform::repaintExposedTiles() {
    const auto tileExposure = [](Display*, XEvent* event, XPointer self) -> Bool {
        return event->type == Expose &&
               reinterpret_cast<X11Platform*>(self)->tileOf(event->xexpose.window).tile != nullptr;
    };
    XEvent event;
    while (live() && XCheckIfEvent(display_, &event, tileExposure, reinterpret_cast<XPointer>(this))) {
        repaintTile(event.xexpose);
    }
}

bool X11Platform::repaintTile(const XExposeEvent& exposure) {
    const TileOf found = tileOf(exposure.window);
    if (found.tile == nullptr) return false;
    composeArea(*found.window, exposedArea(exposure, *found.tile));
    return true;
}

}  // namespace love::platform::x11
