#include "tools/card/music_decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "tools/card/music_start.h"
#include "tools/ffmpeg/ffmpeg_handles.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace love::card {
namespace {

using ffmpeg::errorText;

struct IoContextFree {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;

// Opened input: closed with avformat_close_input, which also frees a custom I/O's context only
// when told to; the memory reader below keeps its own.
struct InputFree {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputFree>;

// Bytes in memory as an FFmpeg input.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    static int read(void* opaque, std::uint8_t* buffer, int size) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const std::size_t left = self->bytes.size() - self->at;
        const std::size_t count = std::min(left, static_cast<std::size_t>(std::max(size, 0)));
        if (count == 0) return AVERROR_EOF;
        std::memcpy(buffer, self->bytes.data() + self->at, count);
        self->at += count;
        return static_cast<int>(count);
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const auto size = static_cast<std::int64_t>(self->bytes.size());
        if (whence == AVSEEK_SIZE) return size;
        std::int64_t target = offset;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET:
                break;
            case SEEK_CUR:
                target += static_cast<std::int64_t>(self->at);
                break;
            case SEEK_END:
                target += size;
                break;
            default:
                return AVERROR(EINVAL);
        }
        if (target < 0 || target > size) return AVERROR(EINVAL);
        self->at = static_cast<std::size_t>(target);
        return target;
    }
};

constexpr std::int64_t framesOf(std::int64_t ms) { return ms * MusicPcm::kSampleRate / 1000; }

// FFmpeg's libraries take a damaged header's sizes at their word: a 4 KB WAV whose tag claims a
// gigabyte has them allocate and zero a gigabyte before they find the bytes are not there. No
// piece of a music file needs more than this; while music is decoded, larger ones fail instead.
// Afterwards the libraries' own limit (INT_MAX) is back, for the tools' video encoding.
class AllocationLimit {
public:
    AllocationLimit() { av_max_alloc(std::size_t{128} << 20); }
    ~AllocationLimit() { av_max_alloc(INT_MAX); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

// The sample rates recorded music comes at. A damaged header can claim any rate, and converting
// from one far outside these takes the resampler gigabytes and many seconds.
constexpr int kLowestMusicRate = 1'000;
constexpr int kHighestMusicRate = 768'000;

// Decodes the opened input's best audio stream, keeping frames [skip, skip + keep) of its sound
// at 44.1 kHz stereo.
std::variant<MusicPcm, std::string> decodeOpened(AVFormatContext* input, const std::string& name,
                                                 std::int64_t startMs) {
    const std::string what = "'" + name + "'";
    if (const int failure = avformat_find_stream_info(input, nullptr); failure < 0) {
        return what + " is not music that can be read (" + errorText(failure) + ")";
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || codec == nullptr) return what + " has no sound that can be decoded";

    ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder) return "out of memory decoding " + what;
    decoder->pkt_timebase = input->streams[stream]->time_base;
    if (avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return "the sound in " + what + " cannot be decoded";
    }

    const std::int64_t skip = framesOf(startMs);
    const std::int64_t keep = framesOf(kCarriedMusicMs);
    MusicPcm music;
    music.samples.reserve(static_cast<std::size_t>(keep * MusicPcm::kChannels));
    std::int64_t converted = 0;  // frames out of the resampler so far, the skipped ones included

    // The form the resampler was made for.
    int inRate = 0;
    int inFormat = -1;
    AVChannelLayout inLayout{};
    const std::unique_ptr<AVChannelLayout, decltype(&av_channel_layout_uninit)> layoutKept(&inLayout,
                                                                                           &av_channel_layout_uninit);
    ffmpeg::ResampleContextPtr resampler;
    std::vector<std::int16_t> block;
    bool decodedAny = false;
    auto take = [&](const std::uint8_t** in, int inFrames) -> bool {
        const int room = swr_get_out_samples(resampler.get(), inFrames);
        if (room < 0) return false;
        block.resize(static_cast<std::size_t>(room + 32) * MusicPcm::kChannels);
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(block.data());
        const int made = swr_convert(resampler.get(), &out, room + 32, in, inFrames);
        if (made < 0) return false;
        for (int f = 0; f < made; ++f, ++converted) {
            if (converted < skip || converted >= skip + keep) continue;
            music.samples.push_back(block[static_cast<std::size_t>(f) * 2]);
            music.samples.push_back(block[static_cast<std::size_t>(f) * 2 + 1]);
        }
        return true;
    };
    auto enough = [&] { return converted >= skip + keep; };

    ffmpeg::PacketPtr packet(av_packet_alloc());
    ffmpeg::FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return "out of memory decoding " + what;
    bool draining = false;
    while (!enough()) {
        if (!draining) {
            const int read = av_read_frame(input, packet.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(decoder.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == stream;
                // A damaged packet is left out, as a player would; the rest still plays.
                if (ours) avcodec_send_packet(decoder.get(), packet.get());
                av_packet_unref(packet.get());
                if (!ours) continue;
            }
        }
        int received = 0;
        while ((received = avcodec_receive_frame(decoder.get(), frame.get())) == 0) {
            // A stream that changes its form midway (chained Ogg) gets a resampler for the new form.
            if (resampler && (frame->sample_rate != inRate || frame->format != inFormat ||
                              av_channel_layout_compare(&frame->ch_layout, &inLayout) != 0)) {
                take(nullptr, 0);
                resampler.reset();
            }
            if (!resampler) {
                if (frame->sample_rate < kLowestMusicRate || frame->sample_rate > kHighestMusicRate) {
                    return "the sound in " + what + " claims a sample rate of " + std::to_string(frame->sample_rate) +
                           " Hz, which no music has (it is " + std::to_string(kLowestMusicRate) + " to " +
                           std::to_string(kHighestMusicRate) + " Hz)";
                }
                inRate = frame->sample_rate;
                inFormat = frame->format;
                av_channel_layout_uninit(&inLayout);
                if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0) return "out of memory decoding " + what;
                AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
                SwrContext* made = nullptr;
                if (swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_S16, MusicPcm::kSampleRate, &frame->ch_layout,
                                        static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                        nullptr) < 0 ||
                    swr_init(made) < 0) {
                    swr_free(&made);
                    return "the sound in " + what + " cannot be converted (" +
                           std::to_string(frame->ch_layout.nb_channels) + " channels at " +
                           std::to_string(frame->sample_rate) + " Hz)";
                }
                resampler.reset(made);
            }
            decodedAny = true;
            const bool taken = take(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame.get());
            if (!taken) return "the sound in " + what + " cannot be converted";
            if (enough()) break;
        }
        // Once drained, the decoder has given all it had.
        if (draining && received != 0) break;
    }
    if (resampler && !enough()) take(nullptr, 0);  // what the resampler still holds

    if (!decodedAny) return "the sound in " + what + " does not decode";
    if (music.samples.empty()) {
        const std::int64_t lengthMs = converted * 1000 / MusicPcm::kSampleRate;
        return "music_start " + musicTimeText(startMs) + " is past the end of " + what + " (" +
               musicTimeText(lengthMs) + " long)";
    }

    // Short fades at both ends, each at most half the music.
    const std::int64_t fade = std::min(framesOf(kMusicFadeMs), music.frames() / 2);
    for (std::int64_t f = 0; f < fade; ++f) {
        const double gain = static_cast<double>(f) / static_cast<double>(fade);
        for (std::int64_t end : {f, music.frames() - 1 - f}) {
            for (std::int64_t c = 0; c < MusicPcm::kChannels; ++c) {
                std::int16_t& sample = music.samples[static_cast<std::size_t>(end * MusicPcm::kChannels + c)];
                sample = static_cast<std::int16_t>(static_cast<double>(sample) * gain);
            }
        }
    }
    return music;
}

}  // namespace

std::variant<MusicPcm, std::string> decodeMusic(const std::filesystem::path& file, std::int64_t startMs) {
    const AllocationLimit limit;
    std::error_code failure;
    if (!std::filesystem::is_regular_file(file, failure)) return "'" + file.string() + "' is not a file";
    AVFormatContext* opened = nullptr;
    if (const int code = avformat_open_input(&opened, file.c_str(), nullptr, nullptr); code < 0) {
        return "'" + file.string() + "' is not music that can be read (" + errorText(code) + ")";
    }
    const InputPtr input(opened);
    return decodeOpened(input.get(), file.string(), startMs);
}

std::variant<MusicPcm, std::string> decodeMusicBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                                     std::int64_t startMs) {
    const AllocationLimit limit;
    constexpr int kBufferSize = 16384;
    MemoryReader reader{bytes};
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    if (buffer == nullptr) return "out of memory reading '" + name + "'";
    IoContextPtr io(
        avio_alloc_context(buffer, kBufferSize, 0, &reader, &MemoryReader::read, nullptr, &MemoryReader::seek));
    if (!io) {
        av_free(buffer);
        return "out of memory reading '" + name + "'";
    }
    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr) return "out of memory reading '" + name + "'";
    opened->pb = io.get();
    opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    // avformat_open_input frees the context itself when it fails.
    if (const int code = avformat_open_input(&opened, nullptr, nullptr, nullptr); code < 0) {
        return "'" + name + "' is not music that can be read (" + errorText(code) + ")";
    }
    const InputPtr input(opened);
    return decodeOpened(input.get(), name, startMs);
}

std::vector<std::uint8_t> waveFileOf(const MusicPcm& music) {
    const auto dataBytes = static_cast<std::uint32_t>(music.samples.size() * 2);
    std::vector<std::uint8_t> wave;
    wave.reserve(44 + dataBytes);
    auto text = [&](std::string_view four) {
        for (char c : four) wave.push_back(static_cast<std::uint8_t>(c));
    };
    auto le = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wave.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const std::uint32_t blockAlign = MusicPcm::kChannels * 2;
    text("RIFF");
    le(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);  // PCM
    le(MusicPcm::kChannels, 2);
    le(MusicPcm::kSampleRate, 4);
    le(MusicPcm::kSampleRate * blockAlign, 4);
    le(blockAlign, 2);
    le(16, 2);
    text("data");
    le(dataBytes, 4);
    for (std::int16_t sample : music.samples) le(static_cast<std::uint16_t>(sample), 2);
    return wave;
}

}  // namespace love::card
