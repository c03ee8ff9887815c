// Turns the music's 16-bit samples into the sound encoder's frames: converted (sample format,
// rate, channels) by libswresample, cut into the encoder's frame size, and stamped with the count
// of samples before them, so that sound and picture cannot drift apart.
#pragma once

#include <cstdint>
#include <functional>

#include "tools/ffmpeg/ffmpeg_handles.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace love::video {

class SoundFrames {
public:
    // Receives each frame; returns 0 or an FFmpeg error code, which stops the work.
    using Send = std::function<int(AVFrame&)>;

    SoundFrames() = default;
    ~SoundFrames() { av_channel_layout_uninit(&layout_); }
    SoundFrames(const SoundFrames&) = delete;
    SoundFrames& operator=(const SoundFrames&) = delete;

    // For music of this many channels at this rate, into frames the encoder takes. 0 or an error code.
    int open(const AVCodecContext& encoder, std::int32_t musicChannels, std::int32_t musicRate);

    // Converts `count` interleaved sample frames and sends every whole encoder frame.
    int push(const std::int16_t* pcm, std::int64_t count, const Send& send);
    // Sends what the converter still holds, the short last frame included.
    int flush(const Send& send);

private:
    int convert(const std::int16_t* pcm, std::int64_t count);
    int sendFrames(bool all, const Send& send);

    AVSampleFormat format_ = AV_SAMPLE_FMT_NONE;
    std::int32_t rate_ = 0;
    AVChannelLayout layout_{};
    int frameSize_ = 1024;
    ffmpeg::ResampleContextPtr resampler_;
    ffmpeg::AudioFifoPtr fifo_;
    ffmpeg::FramePtr frame_;
    std::int64_t samplesSent_ = 0;
};

}  // namespace love::video
