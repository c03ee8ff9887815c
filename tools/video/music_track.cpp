#include "tools/video/music_track.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/video/video_timeline.h"
#include "windows/media.h"
#include "windows/music_player.h"

namespace love::video {
namespace {

std::uint32_t readLe(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

}  // namespace

MusicTrack::MusicTrack(std::span<const std::uint8_t> samples, std::int32_t channels, std::int32_t sampleRate)
    : samples_(samples),
      channels_(channels),
      sampleRate_(sampleRate),
      passFrames_(static_cast<std::int64_t>(samples.size() / (2 * static_cast<std::size_t>(channels)))) {}

std::optional<MusicTrack> MusicTrack::fromWave(std::span<const std::uint8_t> wave) {
    const std::optional<windows::WaveChunks> chunks = windows::findWaveChunks(wave);
    if (!chunks || chunks->format.size() < 16) return std::nullopt;
    const std::uint32_t formatTag = readLe(chunks->format, 0, 2);
    const std::uint32_t channels = readLe(chunks->format, 2, 2);
    const std::uint32_t rate = readLe(chunks->format, 4, 4);
    const std::uint32_t bits = readLe(chunks->format, 14, 2);
    if (formatTag != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 8000 || rate > 192000) {
        return std::nullopt;
    }
    MusicTrack track(chunks->samples, static_cast<std::int32_t>(channels), static_cast<std::int32_t>(rate));
    if (track.passFrames_ == 0) return std::nullopt;
    return track;
}

std::optional<MusicTrack> MusicTrack::carried() { return fromWave(windows::showMusicWav()); }

void MusicTrack::setFade(std::int64_t fadeFrom, std::int64_t silentFrom) {
    fadeFrom_ = fadeFrom;
    silentFrom_ = std::max(silentFrom, fadeFrom);
}

void MusicTrack::fadeOutAfter(std::int64_t showEndMicros) {
    const std::int64_t end = showEndMicros * sampleRate_ / 1'000'000;
    setFade(end, end + VideoTimeline::kHoldMicros * sampleRate_ / 1'000'000);
}

std::int64_t MusicTrack::sampleFramesFor(std::int64_t videoFrames, std::int32_t fps) const {
    return videoFrames * sampleRate_ / fps;
}

void MusicTrack::render(std::int64_t first, std::int64_t count, std::vector<std::int16_t>& out) const {
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(count, 0) * channels_));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t frame = first + i;
        // The player starts each pass right after the last one has played: no gap, no overlap.
        const std::int64_t inPass = frame % passFrames_;
        double gain = 1.0;
        if (fadeFrom_ && frame >= *fadeFrom_) {
            const std::int64_t length = silentFrom_ - *fadeFrom_;
            const double progress =
                length <= 0 ? 1.0
                            : std::min(1.0, static_cast<double>(frame - *fadeFrom_) / static_cast<double>(length));
            gain = 0.5 * (1.0 + std::cos(std::numbers::pi * progress));  // a smooth fade, silent at its end
        }
        for (std::int32_t c = 0; c < channels_; ++c) {
            const std::size_t at =
                (static_cast<std::size_t>(inPass) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)) *
                2;
            const auto sample = static_cast<std::int16_t>(readLe(samples_, at, 2));
            out[static_cast<std::size_t>(i * channels_ + c)] =
                gain == 1.0 ? sample : static_cast<std::int16_t>(std::lround(sample * gain));
        }
    }
}

}  // namespace love::video
