#include "platform/x11/x11_image.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_shm_upload.h"

namespace love::platform::x11 {

PixelFormat::Channel::Channel(unsigned long channelMask) : mask(channelMask) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    while (bits < 16 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
}

PixelFormat::PixelFormat(const Visual* visual)
    : red_(visual != nullptr ? visual->red_mask : 0xFF0000),
      green_(visual != nullptr ? visual->green_mask : 0xFF00),
      blue_(visual != nullptr ? visual->blue_mask : 0xFF) {}

std::unique_ptr<ClientImage> ClientImage::create(Display* display, Visual* visual, int depth, ShmUpload* upload,
                                                 std::int32_t width, std::int32_t height) {
    std::unique_ptr<ClientImage> image(new ClientImage());
    image->display_ = display;
    image->upload_ = upload;
    image->width_ = std::max(width, 0);
    image->height_ = std::max(height, 0);
    // X has no empty images; an empty view keeps a 1 x 1 image behind it.
    const unsigned int allocWidth = static_cast<unsigned int>(std::max(width, 1));
    const unsigned int allocHeight = static_cast<unsigned int>(std::max(height, 1));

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
    if (!sameLayout) {
        const Rect all{0, 0, static_cast<std::int32_t>(allocWidth), static_cast<std::int32_t>(allocHeight)};
        image->convert(all, *image->image_, 0, 0);
    }
    return image;
}

ClientImage::~ClientImage() {
    if (image_ != nullptr) XDestroyImage(image_);  // frees the pixels too
}

void ClientImage::convert(Rect area, XImage& target, std::int32_t toX, std::int32_t toY) const {
    for (std::int32_t y = 0; y < area.height; ++y) {
        const std::uint32_t* from =
            pixels_ + static_cast<std::size_t>(area.y + y) * static_cast<std::size_t>(std::max(width_, 1)) + area.x;
        char* row = target.data + static_cast<std::ptrdiff_t>(toY + y) * target.bytes_per_line;
        if (target.bits_per_pixel == 16 && target.byte_order == LSBFirst) {
            auto* to = reinterpret_cast<std::uint16_t*>(row) + toX;
            for (std::int32_t x = 0; x < area.width; ++x) to[x] = static_cast<std::uint16_t>(format_->pixelOf(from[x]));
        } else if (target.bits_per_pixel == 32 && target.byte_order == LSBFirst) {
            auto* to = reinterpret_cast<std::uint32_t*>(row) + toX;
            for (std::int32_t x = 0; x < area.width; ++x) to[x] = static_cast<std::uint32_t>(format_->pixelOf(from[x]));
        } else {
            for (std::int32_t x = 0; x < area.width; ++x)
                XPutPixel(&target, toX + x, toY + y, format_->pixelOf(from[x]));
        }
    }
}

void ClientImage::copyOut(Rect area, char* to, int bytesPerLine) const {
    if (converts()) {
        // The X image's own format and functions, over the caller's memory.
        XImage target = *image_;
        target.data = to;
        target.width = area.width;
        target.height = area.height;
        target.bytes_per_line = bytesPerLine;
        convert(area, target, 0, 0);
        return;
    }
    for (std::int32_t y = 0; y < area.height; ++y) {
        std::memcpy(to + static_cast<std::ptrdiff_t>(y) * bytesPerLine,
                    pixels_ + static_cast<std::size_t>(area.y + y) * static_cast<std::size_t>(width_) + area.x,
                    static_cast<std::size_t>(area.width) * 4);
    }
}

void ClientImage::put(Drawable drawable, GC gc, Rect area, std::int32_t toX, std::int32_t toY) {
    if (display_ == nullptr || area.width <= 0 || area.height <= 0) return;
    if (upload_ != nullptr && upload_->put(drawable, gc, *this, area, toX, toY)) return;
    // In the request: Xlib has copied the pixels out by the time XPutImage returns.
    if (converts()) convert(area, *image_, area.x, area.y);
    XPutImage(display_, drawable, gc, image_, area.x, area.y, toX, toY, static_cast<unsigned int>(area.width),
              static_cast<unsigned int>(area.height));
}

}  // namespace love::platform::x11
