#include "tools/video/sound_frames.h"

#include <algorithm>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace love::video {
namespace {

struct SampleBuffers {
    std::uint8_t** planes = nullptr;
    ~SampleBuffers() {
        if (planes != nullptr) av_freep(&planes[0]);
        av_freep(&planes);
    }
};

}  // namespace

int SoundFrames::open(const AVCodecContext& encoder, std::int32_t musicChannels, std::int32_t musicRate) {
    format_ = encoder.sample_fmt;
    rate_ = encoder.sample_rate;
    int result = av_channel_layout_copy(&layout_, &encoder.ch_layout);
    if (result < 0) return result;
    frameSize_ = encoder.frame_size > 0 ? encoder.frame_size : 1024;

    AVChannelLayout musicLayout{};
    av_channel_layout_default(&musicLayout, musicChannels);
    SwrContext* resampler = nullptr;
    result = swr_alloc_set_opts2(&resampler, &layout_, format_, rate_, &musicLayout, AV_SAMPLE_FMT_S16, musicRate, 0,
                                 nullptr);
    resampler_.reset(resampler);
    if (result < 0) return result;
    result = swr_init(resampler);
    if (result < 0) return result;
    fifo_.reset(av_audio_fifo_alloc(format_, layout_.nb_channels, frameSize_));
    frame_.reset(av_frame_alloc());
    return fifo_ && frame_ ? 0 : AVERROR(ENOMEM);
}

int SoundFrames::convert(const std::int16_t* pcm, std::int64_t count) {
    if (count > std::numeric_limits<int>::max() / 4) return AVERROR(EINVAL);
    const int room = swr_get_out_samples(resampler_.get(), static_cast<int>(count));
    if (room < 0) return room;
    if (room == 0) return 0;
    SampleBuffers converted;
    int result = av_samples_alloc_array_and_samples(&converted.planes, nullptr, layout_.nb_channels, room, format_, 0);
    if (result < 0) return result;
    const auto* in = reinterpret_cast<const std::uint8_t*>(pcm);
    result =
        swr_convert(resampler_.get(), converted.planes, room, pcm != nullptr ? &in : nullptr, static_cast<int>(count));
    if (result <= 0) return result;
    return av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(converted.planes), result) < result
               ? AVERROR(ENOMEM)
               : 0;
}

int SoundFrames::sendFrames(bool all, const Send& send) {
    while (av_audio_fifo_size(fifo_.get()) >= frameSize_ || (all && av_audio_fifo_size(fifo_.get()) > 0)) {
        const int samples = std::min(frameSize_, av_audio_fifo_size(fifo_.get()));
        AVFrame& frame = *frame_;
        av_frame_unref(&frame);
        frame.nb_samples = samples;
        frame.format = format_;
        frame.sample_rate = rate_;
        int result = av_channel_layout_copy(&frame.ch_layout, &layout_);
        if (result < 0) return result;
        result = av_frame_get_buffer(&frame, 0);
        if (result < 0) return result;
        if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame.data), samples) != samples) {
            return AVERROR_BUG;
        }
        frame.pts = samplesSent_;
        samplesSent_ += samples;
        result = send(frame);
        if (result < 0) return result;
    }
    return 0;
}

int SoundFrames::push(const std::int16_t* pcm, std::int64_t count, const Send& send) {
    const int result = convert(pcm, count);
    return result < 0 ? result : sendFrames(false, send);
}

int SoundFrames::flush(const Send& send) {
    const int result = convert(nullptr, 0);
    return result < 0 ? result : sendFrames(true, send);
}

}  // namespace love::video
