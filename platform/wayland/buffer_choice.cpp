#include "platform/wayland/buffer_choice.h"

namespace love::platform::wayland {

BufferChoice chooseBuffer(std::span<const bool> held, std::size_t cap, bool waited) {
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (!held[i]) return {BufferChoice::Kind::Use, i};
    }
    if (held.size() < cap) return {BufferChoice::Kind::Add};
    return {waited ? BufferChoice::Kind::KeepDamage : BufferChoice::Kind::WaitFrame};
}

}  // namespace love::platform::wayland
