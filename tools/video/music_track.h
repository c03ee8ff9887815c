// The video's sound: the carried music as the player plays it, from the show window's creation
// (the video's time 0), each pass straight after the last, and after the show a fade to silence.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace love::video {

class MusicTrack {
public:
    // A PCM wave file with 16-bit samples; nothing when it is not one (then the video is silent).
    static std::optional<MusicTrack> fromWave(std::span<const std::uint8_t> wave);
    // The show window's music.
    static std::optional<MusicTrack> carried();

    std::int32_t channels() const { return channels_; }
    std::int32_t sampleRate() const { return sampleRate_; }
    std::int64_t passFrames() const { return passFrames_; }  // sample frames in one pass

    // From the sample frame `fadeFrom` on, the music fades out and is silent from `silentFrom` on.
    void setFade(std::int64_t fadeFrom, std::int64_t silentFrom);
    // The show ended at this video time (µs): the music fades out over the held last picture.
    void fadeOutAfter(std::int64_t showEndMicros);
    // The sample frames that last as long as this many video frames.
    std::int64_t sampleFramesFor(std::int64_t videoFrames, std::int32_t fps) const;

    // Sample frames [first, first + count) of the video's sound, interleaved 16-bit.
    void render(std::int64_t first, std::int64_t count, std::vector<std::int16_t>& out) const;

private:
    MusicTrack(std::span<const std::uint8_t> samples, std::int32_t channels, std::int32_t sampleRate);

    std::span<const std::uint8_t> samples_;  // little-endian 16-bit, interleaved; lives with the program
    std::int32_t channels_;
    std::int32_t sampleRate_;
    std::int64_t passFrames_;
    std::optional<std::int64_t> fadeFrom_;
    std::int64_t silentFrom_ = 0;
};

}  // namespace love::video
