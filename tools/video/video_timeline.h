// The video's clock: where each moment of the program's virtual clock lands in the video, and
// which frames fall before it.
//
// Time 0 is the show window's creation, when its music starts. The program's waits map one to
// one. Drawing is free on the virtual clock, but on a desktop it is not, and one operation shows
// it: the diagonal wipe's clears, which run back to back without a wait. On a 1920-wide desktop
// those 1,920 clears take about a second; free, they would vanish within one frame. So each clear
// is given video time: the screen's width in clears adds up to exactly one second, whatever the
// width. Sprites and text lines take about a millisecond on a desktop, well under a frame, so
// they stay free: the video keeps the script's own pace, and the program's clock, which the
// random draws read, is never touched.
#pragma once

#include <cstdint>

namespace love::video {

class VideoTimeline {
public:
    static constexpr std::int64_t kWipeMicros = 1'000'000;  // all of a wipe's clears together
    // A desktop show vanishes at its end; the video holds its last picture this long while the
    // music fades out, then ends.
    static constexpr std::int64_t kHoldMicros = 3'000'000;

    VideoTimeline(std::int32_t fps, std::int32_t screenWidth);

    // The program time (ms) that is the video's time 0.
    void setOrigin(std::uint64_t programMs) { originMs_ = programMs; }
    // One more clear has been drawn: the video's time runs on by its cost.
    void addClear();

    // The video time (µs) of a program time; negative before the origin.
    std::int64_t micros(std::uint64_t programMs) const;
    // How many frames lie before this video time: frame k shows time k / fps.
    std::int64_t framesBefore(std::int64_t micros) const;
    std::int32_t fps() const { return fps_; }

private:
    std::int32_t fps_;
    std::int32_t screenWidth_;
    std::uint64_t originMs_ = 0;
    std::int64_t clears_ = 0;
};

}  // namespace love::video
