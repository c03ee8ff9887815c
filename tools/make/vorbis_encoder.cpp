#include "tools/make/vorbis_encoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tools/ffmpeg/ffmpeg_handles.h"

namespace love::make {

namespace {

// Vorbis quality steps (libvorbis's -q): about 128, 96 and 64 kbit/s for stereo.
constexpr std::array<double, 3> kQualities = {4.0, 2.0, 0.0};

// The Ogg file is written to memory; this gives its bytes back, and frees them on any way out.
class MemoryOutput {
public:
    explicit MemoryOutput(AVFormatContext* format) : format_(format) {}
    ~MemoryOutput() {
        if (format_->pb == nullptr) return;
        std::uint8_t* bytes = nullptr;
        avio_close_dyn_buf(format_->pb, &bytes);
        av_free(bytes);
        format_->pb = nullptr;
    }
    MemoryOutput(const MemoryOutput&) = delete;
    MemoryOutput& operator=(const MemoryOutput&) = delete;

    bool open() { return avio_open_dyn_buf(&format_->pb) >= 0; }
    std::vector<std::uint8_t> take() {
        std::uint8_t* bytes = nullptr;
        const int size = avio_close_dyn_buf(format_->pb, &bytes);
        format_->pb = nullptr;
        std::vector<std::uint8_t> out(bytes, bytes + std::max(size, 0));
        av_free(bytes);
        return out;
    }

private:
    AVFormatContext* format_;
};

std::variant<std::vector<std::uint8_t>, EncodeFailure> encodeAt(std::span<const std::int16_t> samples, int channels,
                                                                int sampleRate, double quality) {
    const auto fail = [](const std::string& what, int code = 0) {
        return EncodeFailure{code == 0 ? what : what + ": " + ffmpeg::errorText(code)};
    };
    const AVCodec* codec = avcodec_find_encoder_by_name("libvorbis");
    if (codec == nullptr) return fail("this FFmpeg has no libvorbis encoder");

    AVFormatContext* rawFormat = nullptr;
    if (const int code = avformat_alloc_output_context2(&rawFormat, nullptr, "ogg", nullptr); code < 0) {
        return fail("cannot set up an Ogg file", code);
    }
    const ffmpeg::FormatContextPtr format(rawFormat);
    MemoryOutput output(format.get());

    ffmpeg::CodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder) return fail("out of memory");
    encoder->sample_rate = sampleRate;
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&encoder->ch_layout, channels);
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = static_cast<int>(quality * FF_QP2LAMBDA);
    encoder->time_base = {1, sampleRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int code = avcodec_open2(encoder.get(), codec, nullptr); code < 0) {
        return fail("the Vorbis encoder does not open", code);
    }

    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    if (stream == nullptr) return fail("out of memory");
    stream->time_base = encoder->time_base;
    if (const int code = avcodec_parameters_from_context(stream->codecpar, encoder.get()); code < 0) {
        return fail("cannot describe the Vorbis stream", code);
    }
    if (!output.open()) return fail("out of memory");
    if (const int code = avformat_write_header(format.get(), nullptr); code < 0) {
        return fail("cannot start the Ogg file", code);
    }

    ffmpeg::PacketPtr packet(av_packet_alloc());
    ffmpeg::FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return fail("out of memory");
    const auto drain = [&]() -> std::optional<EncodeFailure> {
        for (;;) {
            const int code = avcodec_receive_packet(encoder.get(), packet.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return std::nullopt;
            if (code < 0) return fail("Vorbis encoding failed", code);
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (const int written = av_interleaved_write_frame(format.get(), packet.get()); written < 0) {
                return fail("cannot write the Ogg file", written);
            }
        }
    };

    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    const std::size_t totalFrames = samples.size() / static_cast<std::size_t>(channels);
    for (std::size_t at = 0; at < totalFrames; at += static_cast<std::size_t>(frameSize)) {
        const int count = static_cast<int>(std::min<std::size_t>(frameSize, totalFrames - at));
        av_frame_unref(frame.get());
        frame->nb_samples = count;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = sampleRate;
        if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 ||
            av_frame_get_buffer(frame.get(), 0) < 0) {
            return fail("out of memory");
        }
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < count; ++i) {
                plane[i] = static_cast<float>(samples[(at + static_cast<std::size_t>(i)) * channels + c]) / 32768.0f;
            }
        }
        frame->pts = static_cast<std::int64_t>(at);
        if (const int code = avcodec_send_frame(encoder.get(), frame.get()); code < 0) {
            return fail("Vorbis encoding failed", code);
        }
        if (auto failure = drain()) return *failure;
    }
    if (const int code = avcodec_send_frame(encoder.get(), nullptr); code < 0)
        return fail("Vorbis encoding failed", code);
    if (auto failure = drain()) return *failure;
    if (const int code = av_write_trailer(format.get()); code < 0) return fail("cannot end the Ogg file", code);
    return output.take();
}

}  // namespace

std::variant<std::vector<std::uint8_t>, EncodeFailure> encodeVorbis(std::span<const std::int16_t> samples, int channels,
                                                                    int sampleRate) {
    if (channels < 1 || channels > 2 || sampleRate <= 0 || samples.size() < static_cast<std::size_t>(channels)) {
        return EncodeFailure{"no music to encode"};
    }
    for (const double quality : kQualities) {
        auto encoded = encodeAt(samples, channels, sampleRate, quality);
        if (std::holds_alternative<EncodeFailure>(encoded)) return encoded;
        if (std::get<std::vector<std::uint8_t>>(encoded).size() <= kMaxMusicBytes) return encoded;
    }
    return EncodeFailure{"the music does not fit in 2 MB even at the lowest quality"};
}

}  // namespace love::make
