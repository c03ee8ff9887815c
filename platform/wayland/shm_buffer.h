// One wl_shm ARGB8888 buffer in a memory file of its own, and what of the window it still lacks.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace love::platform::wayland {

class ShmBuffer {
public:
    // Null when the memory or the compositor's buffer cannot be had.
    static std::unique_ptr<ShmBuffer> create(wl_shm* shm, std::int32_t width, std::int32_t height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    std::uint32_t* row(std::int32_t y) const {
        return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // Held by the compositor from attach until it sends release: not to be written meanwhile.
    bool busy() const { return busy_; }
    void attached() { busy_ = true; }

    // Areas presented through another buffer since this one was last attached: they must be
    // brought up to date before it is attached again. Kept short: many become their bounding box.
    const std::vector<Rect>& stale() const { return stale_; }
    void addStale(Rect area);
    void clearStale() { stale_.clear(); }

private:
    ShmBuffer() = default;
    static void onRelease(void* data, wl_buffer*);

    int fd_ = -1;
    std::uint32_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    wl_buffer* buffer_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool busy_ = false;
    std::vector<Rect> stale_;
};

}  // namespace love::platform::wayland
