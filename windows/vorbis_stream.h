// Ogg Vorbis music, decoded a piece at a time: the made programs carry their card's music this
// way, so that a minute of it costs a few hundred kilobytes in the file and is decoded on the
// playback thread rather than before the show opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace love::windows {

class VorbisStream {
public:
    // Nothing when the bytes are not an Ogg Vorbis stream this program plays: headers that do not
    // decode, other than 1 or 2 channels, a rate outside 8,000 to 192,000 Hz, or no sound at all.
    // The stream keeps its own copy of the bytes.
    static std::unique_ptr<VorbisStream> open(std::span<const std::uint8_t> ogg);
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    int channels() const { return channels_; }
    std::uint32_t sampleRate() const { return sampleRate_; }
    std::uint64_t frames() const { return frames_; }  // sample frames in the whole stream

    // Decodes the next samples as interleaved 16-bit PCM into `into` (whole frames); returns the
    // bytes written, 0 at the end of the stream or where it stops decoding.
    std::size_t read(std::span<std::uint8_t> into);
    // Back to the first sample.
    void rewind();

private:
    struct Decoder;
    explicit VorbisStream(std::vector<std::uint8_t> bytes);

    std::vector<std::uint8_t> bytes_;  // the decoder reads from these
    std::vector<std::uint8_t> arena_;  // and works in this
    std::unique_ptr<Decoder> decoder_;
    int channels_ = 0;
    std::uint32_t sampleRate_ = 0;
    std::uint64_t frames_ = 0;
};

// The "fmt " body of 16-bit PCM with this layout, as the audio output takes it.
std::vector<std::uint8_t> pcmFormat(int channels, std::uint32_t sampleRate);

// "OggS" at the start.
bool isOggFile(std::span<const std::uint8_t> bytes);

}  // namespace love::windows
