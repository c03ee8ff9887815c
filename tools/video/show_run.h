// One run of the whole program on the headless backend, recorded as video frames.
#pragma once

#include <cstdint>
#include <string>

#include "show/card.h"
#include "tools/video/frame_painter.h"
#include "tools/video/frame_sink.h"

namespace love::video {

struct ShowRunSettings {
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::int32_t fps = 30;
    std::uint32_t startTick = 0;
    show::Card card = show::defaultCard();  // whose texts the show writes
};

struct ShowRunResult {
    bool ok = false;          // the show ran to its end with exit code 0
    std::string problem;      // otherwise, why not
    std::int64_t frames = 0;  // the video's frames, the held last picture included
    std::int64_t showEndMicros = 0;
};

// Plays the program through. Without a painter and a sink it only counts the frames.
ShowRunResult runShow(const ShowRunSettings& settings, FramePainter* painter, FrameSink* sink);

}  // namespace love::video
