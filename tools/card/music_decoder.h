// A card's music as the show carries it: any audio file FFmpeg's libraries decode, from the
// card's start, at most 70 seconds, faded in and out so that its loop does not click.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace love::card {

// 16-bit stereo samples at 44.1 kHz, interleaved left, right.
struct MusicPcm {
    static constexpr std::int32_t kSampleRate = 44100;
    static constexpr std::int32_t kChannels = 2;
    std::vector<std::int16_t> samples;
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size()) / kChannels; }
};

// The longest music a card carries, and the fade at each of its ends.
inline constexpr std::int64_t kCarriedMusicMs = 70'000;
inline constexpr std::int64_t kMusicFadeMs = 40;

// The music from `startMs` on; the error says why there is none (no such file, not audio that
// decodes, a start past the music's end), naming the file.
std::variant<MusicPcm, std::string> decodeMusic(const std::filesystem::path& file, std::int64_t startMs);

// The same from bytes in memory, named `name` in errors (for the fuzz target).
std::variant<MusicPcm, std::string> decodeMusicBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                                     std::int64_t startMs);

// The samples as a PCM WAV file, the form the show's music player and the video tool play.
std::vector<std::uint8_t> waveFileOf(const MusicPcm& music);

}  // namespace love::card
