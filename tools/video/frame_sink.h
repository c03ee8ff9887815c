// Where the recorded frames go: the encoder, or a raw file for the benchmark.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

namespace love::video {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Frame `index` of the video, shown from index / fps s on. The picture stays the caller's:
    // a sink that keeps it takes a reference of its own.
    virtual void frame(AVFrame& picture, std::int64_t index) = 0;
    // The show ended at this video time (µs); the frames after this call hold its last picture.
    virtual void showEnded(std::int64_t micros) = 0;
};

}  // namespace love::video
