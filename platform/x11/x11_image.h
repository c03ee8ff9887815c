// A window's client pixels, in ordinary memory, with an X image of the visual's format over
// them. The pixel layout is the interface's own (0x00RRGGBB, stride = width), which is what a
// 24-bit TrueColor ZPixmap is on little-endian machines, so presenting there never converts.
// Other TrueColor visuals (16-bit 5-6-5, say) get an X image of their own format, and each
// presented area is converted into it first; the client pixels, and so the colour key, stay
// exact. Areas go to the server through the connection's shared segment where there is one
// (x11_shm_upload.h), so the pixels can be drawn on again as soon as put returns.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace love::platform::x11 {

// How a TrueColor visual encodes 0x00RRGGBB: each channel's top bits at its mask, so that white
// is all ones on every visual.
class PixelFormat {
public:
    explicit PixelFormat(const Visual* visual);
    unsigned long pixelOf(std::uint32_t rgb) const {
        return red_.encode(rgb >> 16) | green_.encode(rgb >> 8) | blue_.encode(rgb);
    }
    bool isRgb888() const { return red_.mask == 0xFF0000 && green_.mask == 0xFF00 && blue_.mask == 0xFF; }

private:
    struct Channel {
        unsigned long mask = 0;
        int shift = 0, bits = 0;
        explicit Channel(unsigned long channelMask);
        unsigned long encode(std::uint32_t value) const {
            const unsigned long byte = value & 0xFFu;
            const unsigned long scaled = bits <= 8 ? byte >> (8 - bits) : (byte << (bits - 8)) | (byte >> (16 - bits));
            return (scaled << shift) & mask;
        }
    };
    Channel red_, green_, blue_;
};

// A row of client pixels as a tile takes them: as they are, or with the alpha all ones for the
// ARGB tiles, whose pixels are all opaque. `to` may be `from` itself.
inline void tileRow(const std::uint32_t* from, std::uint32_t* to, std::int32_t width, bool opaque) {
    if (opaque) {
        for (std::int32_t x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
    } else if (to != from) {
        std::memcpy(to, from, static_cast<std::size_t>(width) * 4);
    }
}

class ShmUpload;

class ClientImage {
public:
    // Width or height 0 is allowed: the view is then empty, and nothing is ever sent.
    // White is the starting content: on a colour-keyed window it stays see-through until painted.
    // upload: the connection's shared segment, or null to send every area in its request.
    static std::unique_ptr<ClientImage> create(Display* display, Visual* visual, int depth, ShmUpload* upload,
                                               std::int32_t width, std::int32_t height);
    ~ClientImage();
    ClientImage(const ClientImage&) = delete;
    ClientImage& operator=(const ClientImage&) = delete;

    PixelView view() const { return {pixels_, width_, height_}; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // Whether presenting converts each area into the visual's own format.
    bool converts() const { return !clientPixels_.empty(); }
    // Queues the area (already clipped to the image) for drawable at the same coordinates; the
    // pixels may change as soon as it returns.
    void put(Drawable drawable, GC gc, Rect area) { put(drawable, gc, area, area.x, area.y); }
    // The same, with the area's corner at (toX, toY) of the drawable.
    void put(Drawable drawable, GC gc, Rect area, std::int32_t toX, std::int32_t toY);
    // The area in the X image's format, rows bytesPerLine apart from to.
    void copyOut(Rect area, char* to, int bytesPerLine) const;
    // The X image's own depth and layout, which a put of its pixels must name (the tiles may be
    // of another depth than the windows).
    const XImage& header() const { return *image_; }
    // After the connection is gone no request may be made; the memory is still released.
    void forgetDisplay() { display_ = nullptr; }

private:
    ClientImage() = default;
    // Client pixels of the area into target (an image of the X format), its corner at (toX, toY).
    void convert(Rect area, XImage& target, std::int32_t toX, std::int32_t toY) const;
    Display* display_ = nullptr;
    ShmUpload* upload_ = nullptr;
    XImage* image_ = nullptr;
    std::uint32_t* pixels_ = nullptr;          // the X image's own data, or clientPixels_
    std::vector<std::uint32_t> clientPixels_;  // when the X image has another format
    std::unique_ptr<PixelFormat> format_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace love::platform::x11
