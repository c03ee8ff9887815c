#include "platform/x11/x11_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace love::platform::x11 {

namespace {

// Attaching can fail on a server that cannot reach our memory (another machine); the default
// error handler would end the program, so the attempt runs under a handler that only notes it.
bool attachFailed = false;
int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

}  // namespace

PixelFormat::Channel::Channel(unsigned long channelMask) : mask(channelMask) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    while (bits < 16 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
}

PixelFormat::PixelFormat(const Visual* visual)
    : red_(visual != nullptr ? visual->red_mask : 0xFF0000),
      green_(visual != nullptr ? visual->green_mask : 0xFF00),
      blue_(visual != nullptr ? visual->blue_mask : 0xFF) {}

std::unique_ptr<ClientImage> ClientImage::create(Display* display, Visual* visual, int depth, bool useShm,
                                                 std::int32_t width, std::int32_t height) {
    std::unique_ptr<ClientImage> image(new ClientImage());
    image->display_ = display;
    image->width_ = std::max(width, 0);
    image->height_ = std::max(height, 0);
    // X has no empty images; an empty view keeps a 1 x 1 image behind it.
    const unsigned int allocWidth = static_cast<unsigned int>(std::max(width, 1));
    const unsigned int allocHeight = static_cast<unsigned int>(std::max(height, 1));

    if (useShm) {
        XImage* shmImage = XShmCreateImage(display, visual, static_cast<unsigned int>(depth), ZPixmap, nullptr,
                                           &image->segment_, allocWidth, allocHeight);
        if (shmImage != nullptr) {
            const std::size_t bytes = static_cast<std::size_t>(shmImage->bytes_per_line) * allocHeight;
            image->segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* address =
                image->segment_.shmid >= 0 ? shmat(image->segment_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (address != reinterpret_cast<void*>(-1)) {
                image->segment_.shmaddr = shmImage->data = static_cast<char*>(address);
                image->segment_.readOnly = False;
                XSync(display, False);
                attachFailed = false;
                auto previous = XSetErrorHandler(noteAttachError);
                XShmAttach(display, &image->segment_);
                XSync(display, False);
                XSetErrorHandler(previous);
                // Marked for removal now, so the segment goes away with the process whatever happens.
                shmctl(image->segment_.shmid, IPC_RMID, nullptr);
                if (!attachFailed) {
                    image->image_ = shmImage;
                    image->shared_ = true;
                } else {
                    shmdt(address);
                }
            } else if (image->segment_.shmid >= 0) {
                shmctl(image->segment_.shmid, IPC_RMID, nullptr);
            }
            if (!image->shared_) {
                shmImage->data = nullptr;
                shmImage->obdata = nullptr;  // points at our segment record, which Xlib must not free
                XDestroyImage(shmImage);
            }
        }
    }
    if (image->image_ == nullptr) {
        image->image_ = XCreateImage(display, visual, static_cast<unsigned int>(depth), ZPixmap, 0, nullptr, allocWidth,
                                     allocHeight, 32, 0);
        if (image->image_ == nullptr) return nullptr;
        image->image_->data =
            static_cast<char*>(std::malloc(static_cast<std::size_t>(image->image_->bytes_per_line) * allocHeight));
        if (image->image_->data == nullptr) {
            XDestroyImage(image->image_);
            image->image_ = nullptr;
            return nullptr;
        }
    }
    image->format_ = std::make_unique<PixelFormat>(visual);
    const bool sameLayout = image->image_->bits_per_pixel == 32 && image->image_->byte_order == LSBFirst &&
                            image->image_->bytes_per_line == static_cast<int>(allocWidth * 4) &&
                            image->format_->isRgb888();
    if (sameLayout) {
        image->pixels_ = reinterpret_cast<std::uint32_t*>(image->image_->data);
    } else {
        image->clientPixels_.resize(static_cast<std::size_t>(allocWidth) * allocHeight);
        image->pixels_ = image->clientPixels_.data();
    }
    std::fill_n(image->pixels_, static_cast<std::size_t>(allocWidth) * allocHeight, 0x00FFFFFFu);
    if (!sameLayout)
        image->convert(Rect{0, 0, static_cast<std::int32_t>(allocWidth), static_cast<std::int32_t>(allocHeight)});
    return image;
}

ClientImage::~ClientImage() {
    if (image_ == nullptr) return;
    if (shared_) {
        if (display_ != nullptr) XShmDetach(display_, &segment_);
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
        image_->obdata = nullptr;
    }
    XDestroyImage(image_);  // frees the ordinary memory, only the descriptor for a segment
}

void ClientImage::convert(Rect area) {
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        const std::uint32_t* from =
            pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(std::max(width_, 1)) + area.x;
        char* row = image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line;
        if (image_->bits_per_pixel == 16 && image_->byte_order == LSBFirst) {
            auto* to = reinterpret_cast<std::uint16_t*>(row) + area.x;
            for (std::int32_t x = 0; x < area.width; ++x) to[x] = static_cast<std::uint16_t>(format_->pixelOf(from[x]));
        } else if (image_->bits_per_pixel == 32 && image_->byte_order == LSBFirst) {
            auto* to = reinterpret_cast<std::uint32_t*>(row) + area.x;
            for (std::int32_t x = 0; x < area.width; ++x) to[x] = static_cast<std::uint32_t>(format_->pixelOf(from[x]));
        } else {
            for (std::int32_t x = 0; x < area.width; ++x) XPutPixel(image_, area.x + x, y, format_->pixelOf(from[x]));
        }
    }
}

void ClientImage::put(Drawable drawable, GC gc, Rect area, std::int32_t toX, std::int32_t toY) {
    if (display_ == nullptr || area.width <= 0 || area.height <= 0) return;
    if (converts()) convert(area);
    if (shared_) {
        XShmPutImage(display_, drawable, gc, image_, area.x, area.y, toX, toY, static_cast<unsigned int>(area.width),
                     static_cast<unsigned int>(area.height), False);
    } else {
        XPutImage(display_, drawable, gc, image_, area.x, area.y, toX, toY, static_cast<unsigned int>(area.width),
                  static_cast<unsigned int>(area.height));
    }
}

}  // namespace love::platform::x11
