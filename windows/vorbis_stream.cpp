#include "windows/vorbis_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace love::windows {

namespace {

constexpr std::uint32_t kLowestRate = 8000;
constexpr std::uint32_t kHighestRate = 192000;
// The decoder's working memory: enough for the usual stream in the first, for any sensible one
// in the last.
constexpr std::size_t kArenaSizes[] = {512u << 10, 2u << 20, 8u << 20};

std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The stream's second packet, the comment header, gathered from its Ogg pages; nothing when the
// pages end or break off before it is whole.
std::optional<std::vector<std::uint8_t>> commentPacket(std::span<const std::uint8_t> ogg) {
    constexpr std::size_t kPageHeader = 27;
    std::vector<std::uint8_t> packet;
    std::size_t packetIndex = 0;
    std::size_t at = 0;
    while (at + kPageHeader <= ogg.size() && std::memcmp(ogg.data() + at, "OggS", 4) == 0) {
        const std::size_t segments = ogg[at + 26];
        std::size_t body = at + kPageHeader + segments;
        if (body > ogg.size()) return std::nullopt;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t lacing = ogg[at + kPageHeader + i];
            if (body + lacing > ogg.size()) return std::nullopt;
            if (packetIndex == 1) packet.insert(packet.end(), ogg.begin() + body, ogg.begin() + body + lacing);
            body += lacing;
            if (lacing < 255 && packetIndex++ == 1) return packet;
        }
        at = body;
    }
    return std::nullopt;
}

// stb_vorbis believes the comment header's lengths and writes past what it allocated for one that
// claims more than it holds, so such a stream is refused before it gets there.
bool commentHeaderFits(std::span<const std::uint8_t> ogg) {
    const std::optional<std::vector<std::uint8_t>> packet = commentPacket(ogg);
    if (!packet || packet->size() < 7 + 4 || (*packet)[0] != 3 || std::memcmp(packet->data() + 1, "vorbis", 6) != 0) {
        return false;
    }
    const std::span<const std::uint8_t> header(*packet);
    std::size_t at = 7;
    const auto take = [&](std::size_t count) {
        if (count > header.size() - at) return false;
        at += count;
        return true;
    };
    const std::uint32_t vendor = le32(header, at);
    if (!take(4) || !take(vendor) || !take(4)) return false;
    const std::uint32_t comments = le32(header, at - 4);
    for (std::uint32_t i = 0; i < comments; ++i) {
        if (!take(4) || !take(le32(header, at - 4))) return false;
    }
    return true;
}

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
    if (!isOggFile(ogg) || ogg.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !commentHeaderFits(ogg)) {
        return nullptr;
    }
    std::unique_ptr<VorbisStream> stream(new VorbisStream({ogg.begin(), ogg.end()}));
    // The decoder works in memory of ours, which goes with the stream whatever becomes of the
    // decoder: stb_vorbis leaves some of its own allocations behind when a stream fails to open.
    stb_vorbis* handle = nullptr;
    for (const std::size_t arena : kArenaSizes) {
        stream->arena_.assign(arena, 0);
        const stb_vorbis_alloc memory{reinterpret_cast<char*>(stream->arena_.data()), static_cast<int>(arena)};
        int error = 0;
        handle =
            stb_vorbis_open_memory(stream->bytes_.data(), static_cast<int>(stream->bytes_.size()), &error, &memory);
        if (handle != nullptr || error != VORBIS_outofmem) break;
    }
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
