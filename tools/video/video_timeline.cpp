#include "tools/video/video_timeline.h"

#include <algorithm>

namespace love::video {

VideoTimeline::VideoTimeline(std::int32_t fps, std::int32_t screenWidth)
    : fps_(std::max(fps, 1)), screenWidth_(std::max(screenWidth, 1)) {}

void VideoTimeline::addClear() { ++clears_; }

std::int64_t VideoTimeline::micros(std::uint64_t programMs) const {
    const std::int64_t sinceOrigin =
        (static_cast<std::int64_t>(programMs) - static_cast<std::int64_t>(originMs_)) * 1000;
    // Taken from the count rather than summed, so the clears of one wipe add up to exactly kWipeMicros.
    return sinceOrigin + clears_ * kWipeMicros / screenWidth_;
}

std::int64_t VideoTimeline::framesBefore(std::int64_t micros) const {
    if (micros <= 0) return 0;
    // The smallest k with k / fps >= micros, i.e. the count of k with k * 1e6 < micros * fps.
    const std::int64_t scaled = micros * fps_;
    return (scaled + 999'999) / 1'000'000;
}

}  // namespace love::video
