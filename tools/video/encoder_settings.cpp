#include "tools/video/encoder_settings.h"

namespace love::video {

EncoderSettings encoderSettings(Container container) {
    switch (container) {
        case Container::WebM:
            // Constant quality; the real-time deadline keeps VP9 within reach of the show's own length.
            return {.videoEncoder = "libvpx-vp9",
                    .audioEncoder = "libopus",
                    .muxer = "webm",
                    .audioRate = 48000,  // the rate Opus codes at
                    .audioBitRate = 128000,
                    .videoOptions = {
                        {"crf", "32"}, {"b", "0"}, {"deadline", "realtime"}, {"cpu-used", "8"}, {"row-mt", "1"}}};
        case Container::Mp4:
            break;
    }
    return {.videoEncoder = "libx264",
            .audioEncoder = "aac",
            .muxer = "mp4",
            .audioRate = 44100,
            .audioBitRate = 160000,
            .videoOptions = {{"preset", "veryfast"}, {"crf", "20"}, {"profile", "high"}}};
}

std::vector<std::string> ffmpegOutputArguments(const VideoFormat& format) {
    const EncoderSettings settings = encoderSettings(format.container);
    std::vector<std::string> arguments = {"-c:v", settings.videoEncoder, "-pix_fmt", "yuv420p"};
    for (const auto& [name, value] : settings.videoOptions) {
        arguments.push_back("-" + name + ":v");
        arguments.push_back(value);
    }
    const std::vector<std::string> rest = {
        "-g",
        std::to_string(format.fps * kKeyframeSeconds),
        "-colorspace",
        "bt709",
        "-color_primaries",
        "bt709",
        "-color_trc",
        "iec61966-2-1",
        "-color_range",
        "tv",
        "-c:a",
        settings.audioEncoder,
        "-ar",
        std::to_string(settings.audioRate),
        "-ac",
        "2",
        "-b:a",
        std::to_string(settings.audioBitRate),
    };
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    if (format.container == Container::Mp4) {
        arguments.push_back("-movflags");
        arguments.push_back("+faststart");
    }
    return arguments;
}

}  // namespace love::video
