// One wl_shm ARGB8888 buffer in a memory file of its own, and what of the window it still lacks.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/wayland/missing_areas.h"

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

    // What it lacks of the window (see MissingAreas).
    MissingAreas& missing() { return missing_; }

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
    MissingAreas missing_;
};

}  // namespace love::platform::wayland
