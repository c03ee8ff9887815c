// Records one run of the whole program on the headless backend as video frames.
//
// It watches the run through the drawing trace, which the runtime calls after every drawing
// operation and before every wait, and through the backend's log of presented areas. At each
// call, first every frame whose time has come is handed on with the picture as it was, then the
// areas presented since the last call are brought into the picture. So the frame at time t is
// the board after every drawing operation up to t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "runtime/trace.h"
#include "tools/video/frame_painter.h"
#include "tools/video/frame_sink.h"
#include "tools/video/video_timeline.h"

namespace love::video {

class ShowRecorder final : public runtime::DrawingTrace {
public:
    // Without a painter and a sink it only keeps time (a dry run that counts the frames).
    ShowRecorder(platform::headless::HeadlessPlatform& platform, VideoTimeline timeline, FramePainter* painter,
                 FrameSink* sink);

    // Plugs into the backend: the moment the show window's music opens is the video's time 0.
    // The device does not open, so the music player runs silent; the video takes its sound from
    // the carried recording instead.
    void listenForMusic();

    // DrawingTrace
    void pictureDrawn(std::uint32_t handle, std::int32_t x, std::int32_t y) override;
    void writePositionSet(std::int32_t x, std::int32_t y) override;
    void lineWritten(std::int32_t x, std::int32_t y, std::string_view gbkLine) override;
    void cleared(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
    void delayed(std::int32_t milliseconds) override;
    void programEnded(int exitCode) override;

    bool ended() const { return endMicros_.has_value(); }
    std::int64_t showEndMicros() const { return endMicros_.value_or(0); }
    std::int64_t framesRecorded() const { return framesRecorded_; }
    std::optional<std::uint64_t> musicStartMs() const { return musicStartMs_; }

private:
    // Frames up to the present moment with the picture as it was, then the new drawing.
    void catchUp();
    void recordFramesBefore(std::int64_t micros);
    void findBoard();

    platform::headless::HeadlessPlatform& platform_;
    VideoTimeline timeline_;
    FramePainter* painter_;
    FrameSink* sink_;
    platform::NativeHandle board_ = 0;
    std::optional<std::uint32_t> keyRgb_;
    std::size_t presentationsSeen_ = 0;
    std::int64_t framesRecorded_ = 0;
    std::optional<std::int64_t> endMicros_;
    std::optional<std::uint64_t> musicStartMs_;
};

}  // namespace love::video
