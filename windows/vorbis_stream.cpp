#include "windows/vorbis_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace love::windows {

namespace {

constexpr std::uint32_t kLowestRate = 8000;
constexpr std::uint32_t kHighestRate = 192000;

}  // namespace

// stb_vorbis's handle, named here so that the header needs no C declarations.
struct VorbisStream::Decoder {
    explicit Decoder(stb_vorbis* opened) : handle(opened) {}
    ~Decoder() { stb_vorbis_close(handle); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    stb_vorbis* handle;
};

std::unique_ptr<VorbisStream> VorbisStream::open(std::span<const std::uint8_t> ogg) {
    if (!isOggFile(ogg) || ogg.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
    std::unique_ptr<VorbisStream> stream(new VorbisStream({ogg.begin(), ogg.end()}));
    int error = 0;
    stb_vorbis* handle =
        stb_vorbis_open_memory(stream->bytes_.data(), static_cast<int>(stream->bytes_.size()), &error, nullptr);
    if (handle == nullptr) return nullptr;
    stream->decoder_ = std::make_unique<Decoder>(handle);
    const stb_vorbis_info info = stb_vorbis_get_info(handle);
    stream->channels_ = info.channels;
    stream->sampleRate_ = info.sample_rate;
    stream->frames_ = stb_vorbis_stream_length_in_samples(handle);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate < kLowestRate || info.sample_rate > kHighestRate ||
        stream->frames_ == 0) {
        return nullptr;
    }
    // Finding the length moved the decoder to the last page.
    stream->rewind();
    return stream;
}

VorbisStream::VorbisStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

VorbisStream::~VorbisStream() = default;

std::size_t VorbisStream::read(std::span<std::uint8_t> into) {
    const std::size_t frameBytes = static_cast<std::size_t>(channels_) * sizeof(std::int16_t);
    std::size_t written = 0;
    std::int16_t pcm[4096];
    while (into.size() - written >= frameBytes) {
        const std::size_t wantFrames = std::min((into.size() - written) / frameBytes, std::size(pcm) / channels_);
        const int got = stb_vorbis_get_samples_short_interleaved(decoder_->handle, channels_, pcm,
                                                                 static_cast<int>(wantFrames) * channels_);
        if (got <= 0) break;
        const std::size_t bytes = static_cast<std::size_t>(got) * frameBytes;
        // The samples are little-endian on every machine this runs on, as the output takes them.
        std::memcpy(into.data() + written, pcm, bytes);
        written += bytes;
    }
    return written;
}

void VorbisStream::rewind() { stb_vorbis_seek_start(decoder_->handle); }

std::vector<std::uint8_t> pcmFormat(int channels, std::uint32_t sampleRate) {
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * 2;
    const std::uint32_t byteRate = sampleRate * blockAlign;
    std::vector<std::uint8_t> format(16);
    const auto put = [&format](std::size_t at, std::uint32_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) format[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, 1, 2);  // PCM
    put(2, static_cast<std::uint32_t>(channels), 2);
    put(4, sampleRate, 4);
    put(8, byteRate, 4);
    put(12, blockAlign, 2);
    put(14, 16, 2);
    return format;
}

bool isOggFile(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

}  // namespace love::windows
