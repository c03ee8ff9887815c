// A card's music file from arbitrary bytes through FFmpeg's libraries: never a crash, and music it
// gives is at most 70 s of stereo, silent at both ends.
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "tools/card/music_decoder.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    av_log_set_level(AV_LOG_QUIET);
    // The first byte chooses where the music starts, in tenths of a second.
    const std::int64_t startMs = size > 0 ? data[0] * 100 : 0;
    const std::span<const std::uint8_t> bytes(data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    const std::variant<love::card::MusicPcm, std::string> result =
        love::card::decodeMusicBytes(bytes, "fuzz.music", startMs);
    if (const std::string* problem = std::get_if<std::string>(&result)) {
        FUZZ_CHECK(!problem->empty());
        return 0;
    }
    const love::card::MusicPcm& music = std::get<love::card::MusicPcm>(result);
    FUZZ_CHECK(music.frames() > 0);
    FUZZ_CHECK(music.frames() <= love::card::kCarriedMusicMs * love::card::MusicPcm::kSampleRate / 1000);
    FUZZ_CHECK(music.samples.size() % love::card::MusicPcm::kChannels == 0);
    FUZZ_CHECK(music.samples.front() == 0 && music.samples.back() == 0);
    return 0;
}
