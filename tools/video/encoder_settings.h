// How the video is encoded, in one place: the writer sets these on FFmpeg's encoders, and the
// benchmark hands the same values to the ffmpeg command line it compares against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/video/video_options.h"

namespace love::video {

struct VideoFormat {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t fps = 0;
    Container container = Container::Mp4;
};

struct EncoderSettings {
    const char* videoEncoder;
    const char* audioEncoder;
    const char* muxer;
    std::int32_t audioRate;
    std::int64_t audioBitRate;
    // Encoder options, name then value, as both the library and the command line take them.
    std::vector<std::pair<std::string, std::string>> videoOptions;
};

EncoderSettings encoderSettings(Container container);

// A keyframe every this many seconds, so that a player can seek.
inline constexpr std::int32_t kKeyframeSeconds = 5;

// The ffmpeg command-line options that encode raw frames the same way (after its inputs and
// before the output name).
std::vector<std::string> ffmpegOutputArguments(const VideoFormat& format);

}  // namespace love::video
