// Presented pixels on their way to the server through one MIT-SHM segment of the connection.
// Each put copies its area into free space of the segment and asks for a completion event;
// space comes back once the server has handled the put (its completion, or any later reply,
// event or error, has been read), so a drawing operation never waits for the server while it
// keeps up. Only when the puts not yet known to be handled fill the segment does a put read
// what has come, and wait if that is not enough. Without the segment (no MIT-SHM, a server on
// another machine) there is nothing to wait for: XPutImage carries the pixels in the request.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/x11/x11_shm_space.h"

namespace love::platform::x11 {

class ClientImage;

class ShmUpload {
public:
    // Null when the server offers no MIT-SHM or cannot attach our segment.
    static std::unique_ptr<ShmUpload> create(Display* display, Visual* visual, int depth, std::size_t capacity);
    ~ShmUpload();
    ShmUpload(const ShmUpload&) = delete;
    ShmUpload& operator=(const ShmUpload&) = delete;

    // Sends the area of the image (already clipped to it) to the drawable with its corner at
    // (toX, toY); false, having sent nothing, when the area would take more than a quarter of
    // the segment: such rare large puts go through XPutImage rather than wait for space.
    bool put(Drawable drawable, GC gc, const ClientImage& image, Rect area, std::int32_t toX, std::int32_t toY);
    // The same for pixels kept elsewhere: width x height of 0x00RRGGBB, rows stride pixels apart
    // from first, sent in the layout of header, which must be one of 32 bits a pixel that needs
    // no conversion. With opaque, each pixel goes with alpha 0xFF (the ARGB tiles).
    bool put(Drawable drawable, GC gc, const XImage& header, const std::uint32_t* first, std::size_t stride,
             std::int32_t width, std::int32_t height, std::int32_t toX, std::int32_t toY, bool opaque);
    // After the connection is gone no request may be made; the memory is still released.
    void forgetDisplay() { display_ = nullptr; }

private:
    ShmUpload(Display* display, std::size_t capacity) : display_(display), space_(capacity) {}
    // Frees what the server is known to have handled; when that leaves too little room, reads
    // what it has sent since, and only then waits for it.
    void makeRoom(std::size_t bytes);
    // Lends the segment's space for an image of the header's layout and size, has fill write it
    // there (rows bytesPerLine apart), and sends it; false as put.
    template <typename Fill>
    bool send(Drawable drawable, GC gc, const XImage& header, std::int32_t width, std::int32_t height, std::int32_t toX,
              std::int32_t toY, Fill&& fill);

    Display* display_;
    XShmSegmentInfo segment_{};
    XImage* shape_ = nullptr;  // the visual's image format; each put uses a copy sized to its area
    int completionEvent_ = 0;
    Bool (*previousCompletion_)(Display*, XEvent*, xEvent*) = nullptr;
    ShmSpace space_;
};

}  // namespace love::platform::x11
