// A card's music decoded for the show: every common format, from its start, at most 70 s, faded.
#include "tools/card/music_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "unit/peak_memory.h"

namespace {

namespace fs = std::filesystem;
using love::card::decodeMusic;
using love::card::MusicPcm;

class MusicFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("music_decoder_test_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A 440 Hz tone of `seconds` made by the ffmpeg command in the file's format.
    fs::path tone(const std::string& name, int seconds, const std::string& extra = "") {
        const fs::path file = folder_ / name;
        const std::string command =
            "ffmpeg -nostdin -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" +
            std::to_string(seconds) + " -ac 2 " + extra + " '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file;
    }

    // Bytes as a file of the folder.
    fs::path written(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path file = folder_ / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    fs::path folder_;
};

// Zero crossings of the left channel in the middle half, as a frequency.
double frequencyOf(const MusicPcm& music) {
    const std::int64_t from = music.frames() / 4, to = music.frames() * 3 / 4;
    int crossings = 0;
    for (std::int64_t f = from + 1; f < to; ++f) {
        const bool before = music.samples[static_cast<std::size_t>((f - 1) * 2)] < 0;
        const bool now = music.samples[static_cast<std::size_t>(f * 2)] < 0;
        crossings += before != now ? 1 : 0;
    }
    return crossings / 2.0 / (static_cast<double>(to - from) / MusicPcm::kSampleRate);
}

MusicPcm decoded(std::variant<MusicPcm, std::string> result) {
    if (const std::string* problem = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *problem;
        return {};
    }
    return std::move(std::get<MusicPcm>(result));
}

TEST_F(MusicFiles, EveryCommonFormatDecodesToTheTone) {
    for (const std::string name : {"tone.mp3", "tone.m4a", "tone.ogg", "tone.opus", "tone.flac", "tone.wav"}) {
        const MusicPcm music = decoded(decodeMusic(tone(name, 3), 0));
        // Lossy formats may add their encoder's delay or padding: a few hundredths of a second.
        EXPECT_NEAR(static_cast<double>(music.frames()) / MusicPcm::kSampleRate, 3.0, 0.1) << name;
        EXPECT_NEAR(frequencyOf(music), 440.0, 5.0) << name;
    }
}

// Exact sample positions with a lossless file: 1.5 s in, the samples are the tone's own from
// there; both ends are faded to silence.
TEST_F(MusicFiles, StartsAtTheCardsStartAndFadesBothEnds) {
    MusicPcm ramp;
    for (std::int64_t f = 0; f < 3 * MusicPcm::kSampleRate; ++f) {
        const auto value = static_cast<std::int16_t>(
            10000 * std::sin(2 * std::numbers::pi * 300 * static_cast<double>(f) / MusicPcm::kSampleRate));
        ramp.samples.push_back(value);
        ramp.samples.push_back(static_cast<std::int16_t>(-value));
    }
    const std::vector<std::uint8_t> wave = love::card::waveFileOf(ramp);
    written("ramp.wav", wave);

    const MusicPcm music = decoded(decodeMusic(folder_ / "ramp.wav", 1500));
    ASSERT_EQ(music.frames(), 3 * MusicPcm::kSampleRate - MusicPcm::kSampleRate * 3 / 2);
    const std::int64_t fade = love::card::kMusicFadeMs * MusicPcm::kSampleRate / 1000;
    const std::int64_t offset = MusicPcm::kSampleRate * 3 / 2;
    for (std::int64_t f = fade; f < music.frames() - fade; f += 997) {
        ASSERT_EQ(music.samples[static_cast<std::size_t>(f * 2)],
                  ramp.samples[static_cast<std::size_t>((f + offset) * 2)]);
        ASSERT_EQ(music.samples[static_cast<std::size_t>(f * 2 + 1)],
                  ramp.samples[static_cast<std::size_t>((f + offset) * 2 + 1)]);
    }
    EXPECT_EQ(music.samples.front(), 0);
    EXPECT_EQ(music.samples.back(), 0);
    // Half way through the fade, about half as loud as the tone there.
    const auto atHalf = static_cast<std::size_t>((fade / 2) * 2);
    EXPECT_NEAR(music.samples[atHalf], ramp.samples[atHalf + static_cast<std::size_t>(offset * 2)] / 2.0, 2.0);
}

TEST_F(MusicFiles, CarriesAtMostSeventySeconds) {
    const MusicPcm music = decoded(decodeMusic(tone("long.flac", 100), 10'000));
    EXPECT_EQ(music.frames(), 70 * MusicPcm::kSampleRate);
}

TEST_F(MusicFiles, RefusesWhatIsNotMusicWithItsReason) {
    std::ofstream(folder_ / "notes.mp3") << "these are words, not sound\n";
    std::ofstream(folder_ / "empty.ogg");
    const fs::path shortTone = tone("short.flac", 2);
    // A WAV whose header claims a sample rate no music has: a damaged header, which must not set
    // the resampler to work for seconds and gigabytes.
    auto claimingRate = [&](const std::string& name, std::uint32_t rate) {
        MusicPcm silence;
        silence.samples.assign(2 * 4096, 0);
        std::vector<std::uint8_t> wave = love::card::waveFileOf(silence);
        for (int i = 0; i < 4; ++i) {
            wave[24 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
            wave[28 + i] = static_cast<std::uint8_t>((rate * 4) >> (8 * i));
        }
        return written(name, wave);
    };
    const fs::path tooFast = claimingRate("fast.wav", 1'275'535'168);
    const fs::path tooSlow = claimingRate("slow.wav", 1);
    struct Case {
        fs::path file;
        std::int64_t startMs;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {folder_ / "missing.mp3", 0, "'" + (folder_ / "missing.mp3").string() + "' is not a file"},
             {folder_, 0, "'" + folder_.string() + "' is not a file"},
             {folder_ / "notes.mp3", 0, "'" + (folder_ / "notes.mp3").string() + "' is not music that can be read"},
             {folder_ / "empty.ogg", 0, "'" + (folder_ / "empty.ogg").string() + "' is not music that can be read"},
             {tooFast, 0,
              "the sound in '" + tooFast.string() + "' claims a sample rate of 1275535168 Hz, which no music has"},
             {tooSlow, 0, "the sound in '" + tooSlow.string() + "' claims a sample rate of 1 Hz, which no music has"},
             {shortTone, 5'000, "music_start 0:05 is past the end of '" + shortTone.string() + "' (0:02 long)"},
         }) {
        const auto result = decodeMusic(c.file, c.startMs);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.file;
        EXPECT_EQ(std::get<std::string>(result).rfind(c.message, 0), 0u) << std::get<std::string>(result);
    }
}

// A tag whose size claims a gigabyte, in a WAV of a few kilobytes: the file is refused without
// the claimed gigabyte ever being allocated.
TEST_F(MusicFiles, ASizeInTheHeaderIsNotMemoryTakenOnTrust) {
    MusicPcm silence;
    silence.samples.assign(2 * 1024, 0);
    std::vector<std::uint8_t> wave = love::card::waveFileOf(silence);
    // After the 36 bytes of RIFF header and "fmt " chunk: a LIST chunk whose INFO tag claims 1 GB.
    const std::vector<std::uint8_t> tag = {'L', 'I', 'S', 'T', 0x00, 0xFF, 0xFF, 0x7F, 'I', 'N', 'F', 'O',
                                           'I', 'S', 'F', 'T', 0x00, 0x00, 0x00, 0x40, 'a', 'b', 'c', 0};
    wave.insert(wave.begin() + 36, tag.begin(), tag.end());
    const fs::path file = written("tag.wav", wave);

    std::variant<MusicPcm, std::string> result;
    const std::optional<long> growth = love::testing::peakMemoryGrowthKiB([&] { result = decodeMusic(file, 0); });
    EXPECT_TRUE(std::holds_alternative<std::string>(result));
    if (growth) {
        EXPECT_LT(*growth, 256 * 1024) << "KiB more at the peak";
    }
}

}  // namespace
