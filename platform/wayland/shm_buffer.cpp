#include "platform/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

namespace love::platform::wayland {

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, std::int32_t width, std::int32_t height) {
    if (shm == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    std::unique_ptr<ShmBuffer> buffer(new ShmBuffer());
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->bytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    buffer->fd_ = memfd_create("love-show-buffer", MFD_CLOEXEC);
    if (buffer->fd_ < 0 || ftruncate(buffer->fd_, static_cast<off_t>(buffer->bytes_)) != 0) return nullptr;
    void* memory = mmap(nullptr, buffer->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, buffer->fd_, 0);
    if (memory == MAP_FAILED) return nullptr;
    buffer->pixels_ = static_cast<std::uint32_t*>(memory);  // a new memory file reads as zero: transparent
    wl_shm_pool* pool = wl_shm_create_pool(shm, buffer->fd_, static_cast<std::int32_t>(buffer->bytes_));
    if (pool == nullptr) return nullptr;
    buffer->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory mapped on the compositor's side
    // The request took a copy of the descriptor, and the mapping stays without it: a window of
    // many tiles with a pool each would otherwise hold hundreds of descriptors.
    close(buffer->fd_);
    buffer->fd_ = -1;
    if (buffer->buffer_ == nullptr) return nullptr;
    static const wl_buffer_listener listener = {onRelease};
    wl_buffer_add_listener(buffer->buffer_, &listener, buffer.get());
    buffer->missing_.add({0, 0, width, height});
    return buffer;
}

ShmBuffer::~ShmBuffer() {
    if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
    if (pixels_ != nullptr) munmap(pixels_, bytes_);
    if (fd_ >= 0) close(fd_);
}

void ShmBuffer::onRelease(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; }

}  // namespace love::platform::wayland
