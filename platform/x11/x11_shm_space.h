// The bookkeeping of the shared memory segment that presented pixels pass through: space is
// handed out in the order the puts are made and comes back once the server has handled the put
// that reads it, so the segment is never written where the server may still be reading.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace love::platform::x11 {

class ShmSpace {
public:
    explicit ShmSpace(std::size_t capacity) : capacity_(capacity) {}
    std::size_t capacity() const { return capacity_; }

    // Whether bytes are free, one piece, now.
    bool fits(std::size_t bytes) const;
    // Lends bytes to the request with this sequence number and returns their offset, or nothing
    // while the server may still read too much of the segment (or it is smaller than that).
    std::optional<std::size_t> lend(std::size_t bytes, unsigned long request);
    // The server has handled every request up to this one.
    void handledUpTo(unsigned long request);
    bool idle() const { return loans_.empty(); }

private:
    std::optional<std::size_t> find(std::size_t bytes) const;  // bytes already rounded up
    struct Loan {
        std::size_t offset, bytes;
        unsigned long request;
    };
    std::size_t capacity_;
    std::deque<Loan> loans_;  // oldest first; they lie one after another, wrapping at the end
};

}  // namespace love::platform::x11
