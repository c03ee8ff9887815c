#include "platform/x11/x11_shm_space.h"

namespace love::platform::x11 {

namespace {

// Each loan starts on a cache line.
constexpr std::size_t kAlign = 64;

std::size_t rounded(std::size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

}  // namespace

std::optional<std::size_t> ShmSpace::lend(std::size_t bytes, unsigned long request) {
    bytes = rounded(bytes);
    const std::optional<std::size_t> offset = find(bytes);
    if (offset) loans_.push_back({*offset, bytes, request});
    return offset;
}

bool ShmSpace::fits(std::size_t bytes) const { return find(rounded(bytes)).has_value(); }

std::optional<std::size_t> ShmSpace::find(std::size_t bytes) const {
    if (bytes == 0 || bytes > capacity_) return std::nullopt;
    std::optional<std::size_t> offset;
    if (loans_.empty()) {
        offset = 0;
    } else {
        const std::size_t oldest = loans_.front().offset, end = loans_.back().offset + loans_.back().bytes;
        if (loans_.back().offset >= oldest) {
            // In use: [oldest, end). Free: the tail, then the head up to the oldest loan.
            if (end + bytes <= capacity_) {
                offset = end;
            } else if (bytes <= oldest) {
                offset = 0;
            }
        } else if (end + bytes <= oldest) {
            // Wrapped: in use [oldest, capacity) and [0, end); free only between them.
            offset = end;
        }
    }
    return offset;
}

void ShmSpace::handledUpTo(unsigned long request) {
    while (!loans_.empty() && loans_.front().request <= request) loans_.pop_front();
}

}  // namespace love::platform::x11
