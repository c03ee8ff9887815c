#include "platform/x11/x11_shm_upload.h"

#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/x11/x11_image.h"
#include "platform/x11/x11_read_arrived.h"

namespace love::platform::x11 {

namespace {

// Attaching can fail on a server that cannot reach our memory (another machine); the default
// error handler would end the program, so the attempt runs under a handler that only notes it.
bool attachFailed = false;
int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

// A completion event has done its work when Xlib reads it (the request number it carries moves
// LastKnownRequestProcessed on), so it never joins the queue: while the show plays nothing takes
// events from there, and every search of a long queue would cost a walk through all of it.
Bool dropCompletion(Display*, XEvent*, xEvent*) { return False; }

}  // namespace

std::unique_ptr<ShmUpload> ShmUpload::create(Display* display, Visual* visual, int depth, std::size_t capacity) {
    std::unique_ptr<ShmUpload> upload(new ShmUpload(display, capacity));
    upload->shape_ =
        XShmCreateImage(display, visual, static_cast<unsigned int>(depth), ZPixmap, nullptr, &upload->segment_, 1, 1);
    if (upload->shape_ == nullptr) return nullptr;
    upload->segment_.shmid = shmget(IPC_PRIVATE, capacity, IPC_CREAT | 0600);
    if (upload->segment_.shmid < 0) return nullptr;
    void* address = shmat(upload->segment_.shmid, nullptr, 0);
    // Marked for removal at once, so the segment goes away with the process whatever happens.
    shmctl(upload->segment_.shmid, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) return nullptr;
    upload->segment_.shmaddr = static_cast<char*>(address);
    upload->segment_.readOnly = True;
    // Once per connection, the only wait for the server here.
    XSync(display, False);
    attachFailed = false;
    auto previous = XSetErrorHandler(noteAttachError);
    XShmAttach(display, &upload->segment_);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (attachFailed) {
        upload->display_ = nullptr;  // nothing to detach
        return nullptr;
    }
    // After the extension has set up its own handling of the event, which this replaces.
    upload->completionEvent_ = XShmGetEventBase(display) + ShmCompletion;
    upload->previousCompletion_ = XESetWireToEvent(display, upload->completionEvent_, dropCompletion);
    return upload;
}

ShmUpload::~ShmUpload() {
    if (display_ != nullptr && segment_.shmaddr != nullptr) {
        XESetWireToEvent(display_, completionEvent_, previousCompletion_);
        XShmDetach(display_, &segment_);
    }
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    if (shape_ != nullptr) {
        shape_->data = nullptr;
        shape_->obdata = nullptr;  // points at segment_, which Xlib must not free
        XDestroyImage(shape_);
    }
}

void ShmUpload::makeRoom(std::size_t bytes) {
    space_.handledUpTo(LastKnownRequestProcessed(display_));
    if (space_.fits(bytes)) return;
    XFlush(display_);
    for (;;) {
        readArrived(display_);
        space_.handledUpTo(LastKnownRequestProcessed(display_));
        if (space_.fits(bytes)) return;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        if (::poll(&connection, 1, 1000) == 0) {
            // A second without a word from the server: a round trip settles what it has handled.
            XSync(display_, False);
        }
    }
}

template <typename Fill>
bool ShmUpload::send(Drawable drawable, GC gc, const XImage& header, std::int32_t width, std::int32_t height,
                     std::int32_t toX, std::int32_t toY, Fill&& fill) {
    if (display_ == nullptr) return false;
    XImage part = header;          // its depth and layout: a tile's may differ from the windows'
    part.obdata = shape_->obdata;  // the segment
    part.width = width;
    part.height = height;
    part.bytes_per_line = (width * part.bits_per_pixel + part.bitmap_pad - 1) / part.bitmap_pad * (part.bitmap_pad / 8);
    const std::size_t bytes = static_cast<std::size_t>(part.bytes_per_line) * static_cast<std::size_t>(height);
    if (bytes > space_.capacity() / 4) return false;
    makeRoom(bytes);
    // Changes to the GC go out first, so that the next request number is the put's own.
    XFlushGC(display_, gc);
    const std::optional<std::size_t> offset = space_.lend(bytes, NextRequest(display_));
    if (!offset) return false;  // cannot be: there was room a moment ago
    part.data = segment_.shmaddr + *offset;
    fill(part.data, part.bytes_per_line);
    XShmPutImage(display_, drawable, gc, &part, 0, 0, toX, toY, static_cast<unsigned int>(width),
                 static_cast<unsigned int>(height), True);
    return true;
}

bool ShmUpload::put(Drawable drawable, GC gc, const ClientImage& image, Rect area, std::int32_t toX, std::int32_t toY) {
    return send(drawable, gc, image.header(), area.width, area.height, toX, toY,
                [&](char* to, int bytesPerLine) { image.copyOut(area, to, bytesPerLine); });
}

bool ShmUpload::put(Drawable drawable, GC gc, const XImage& header, const std::uint32_t* first, std::size_t stride,
                    std::int32_t width, std::int32_t height, std::int32_t toX, std::int32_t toY, bool opaque) {
    return send(drawable, gc, header, width, height, toX, toY, [&](char* to, int bytesPerLine) {
        for (std::int32_t y = 0; y < height; ++y) {
            tileRow(first + static_cast<std::size_t>(y) * stride,
                    reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(y) * bytesPerLine), width,
                    opaque);
        }
    });
}

}  // namespace love::platform::x11
