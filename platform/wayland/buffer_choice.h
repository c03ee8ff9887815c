// Which buffer of a surface's pool the next commit is written into. A drawing call never waits
// while the compositor is merely slow: it takes a buffer the compositor has given back, else a
// new one while the pool is below its cap. Only when the compositor holds every buffer at the
// cap does it wait, once and for at most a frame; after that the damage stays for the next
// commit, and no buffer the compositor holds is ever written.
#pragma once

#include <cstddef>
#include <span>

namespace love::platform::wayland {

struct BufferChoice {
    enum class Kind {
        Use,         // the buffer at index
        Add,         // a new buffer, appended to the pool
        WaitFrame,   // wait up to a frame for a release, then choose again with waited set
        KeepDamage,  // commit nothing now; the next commit carries this damage too
    } kind;
    std::size_t index = 0;
    friend bool operator==(const BufferChoice&, const BufferChoice&) = default;
};

// held[i]: the compositor holds buffer i (attached, not released yet).
BufferChoice chooseBuffer(std::span<const bool> held, std::size_t cap, bool waited);

}  // namespace love::platform::wayland
