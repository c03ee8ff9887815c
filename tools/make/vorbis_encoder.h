// The card's music as the made program carries it: PCM encoded to Ogg Vorbis through FFmpeg's
// libraries (libvorbis), small enough to travel inside the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace love::make {

// The most music a made program carries.
inline constexpr std::size_t kMaxMusicBytes = 2u << 20;

struct EncodeFailure {
    std::string message;
};

// Interleaved 16-bit samples, 1 or 2 channels. Encodes at a good quality and, should that not fit
// in kMaxMusicBytes, at lower ones until it does.
std::variant<std::vector<std::uint8_t>, EncodeFailure> encodeVorbis(std::span<const std::int16_t> samples, int channels,
                                                                    int sampleRate);

}  // namespace love::make
