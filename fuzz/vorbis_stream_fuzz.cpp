// The music decoder of made programs on arbitrary bytes: a stream that opens has a layout the
// player can take, decodes whole frames into its buffer and starts again from its first sample.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "windows/vorbis_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<love::windows::VorbisStream> stream =
        love::windows::VorbisStream::open(std::span<const std::uint8_t>(data, size));
    if (!stream) return 0;
    FUZZ_CHECK(stream->channels() == 1 || stream->channels() == 2);
    FUZZ_CHECK(stream->sampleRate() >= 8000 && stream->sampleRate() <= 192000);
    FUZZ_CHECK(stream->frames() > 0);
    // A buffer the size of the player's, an odd number of bytes too many: only whole frames land.
    std::vector<std::uint8_t> buffer(15360 + 1);
    const std::size_t frameBytes = static_cast<std::size_t>(stream->channels()) * 2;
    std::vector<std::uint8_t> first;
    // A corrupt stream may claim a great many frames: a few buffers are enough to follow it.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint8_t> decoded;
        for (int i = 0; i < 8; ++i) {
            const std::size_t bytes = stream->read(buffer);
            FUZZ_CHECK(bytes <= buffer.size() && bytes % frameBytes == 0);
            if (bytes == 0) break;
            decoded.insert(decoded.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(bytes));
        }
        if (pass == 0) first = decoded;
        if (pass == 1) FUZZ_CHECK(decoded == first);
        stream->rewind();
    }
    return 0;
}
