// The card's music on its way into a made program and out again: encoded by the tool, decoded
// by the program's own decoder, it is still the same music, it fits, and its loop starts again
// at its first sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <thread>
#include <variant>
#include <vector>

#include "platform/headless/simulated_audio.h"
#include "tools/make/vorbis_encoder.h"
#include "windows/music_player.h"
#include "windows/vorbis_stream.h"

namespace {

constexpr int kRate = 44100;

// A chord that changes every half second, different on the left and the right.
std::vector<std::int16_t> testMusic(double seconds) {
    const std::size_t frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double step = std::floor(t * 2);
        const double left = std::sin(2 * std::numbers::pi * (220 + 55 * std::fmod(step, 5)) * t);
        const double right = std::sin(2 * std::numbers::pi * (330 + 40 * std::fmod(step, 3)) * t);
        samples[2 * i] = static_cast<std::int16_t>(9000 * left);
        samples[2 * i + 1] = static_cast<std::int16_t>(9000 * right);
    }
    return samples;
}

std::vector<std::int16_t> decodeAll(love::windows::VorbisStream& stream) {
    std::vector<std::int16_t> out;
    std::vector<std::uint8_t> buffer(15360);
    while (const std::size_t bytes = stream.read(buffer)) {
        const std::size_t at = out.size();
        out.resize(at + bytes / 2);
        std::memcpy(out.data() + at, buffer.data(), bytes);
    }
    return out;
}

double correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

TEST(VorbisRoundTrip, TheDecodedMusicIsTheEncodedOneAndItsLoopStartsAgain) {
    const std::vector<std::int16_t> music = testMusic(3.0);
    auto encoded = love::make::encodeVorbis(music, 2, kRate);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(encoded))
        << std::get<love::make::EncodeFailure>(encoded).message;
    const auto& ogg = std::get<std::vector<std::uint8_t>>(encoded);

    const auto stream = love::windows::VorbisStream::open(ogg);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->channels(), 2);
    EXPECT_EQ(stream->sampleRate(), static_cast<std::uint32_t>(kRate));
    EXPECT_EQ(stream->frames(), music.size() / 2);

    const std::vector<std::int16_t> first = decodeAll(*stream);
    EXPECT_EQ(first.size(), music.size());
    EXPECT_GT(correlation(first, music), 0.95);

    stream->rewind();
    const std::vector<std::int16_t> again = decodeAll(*stream);
    EXPECT_EQ(again, first);
}

TEST(VorbisRoundTrip, SeventySecondsFitAndMonoPlaysToo) {
    const std::vector<std::int16_t> music = testMusic(70.0);
    auto encoded = love::make::encodeVorbis(music, 2, kRate);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(encoded));
    EXPECT_LE(std::get<std::vector<std::uint8_t>>(encoded).size(), love::make::kMaxMusicBytes);

    std::vector<std::int16_t> mono(music.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = music[2 * i];
    mono.resize(kRate / 2);
    auto encodedMono = love::make::encodeVorbis(mono, 1, kRate);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(encodedMono));
    const auto stream = love::windows::VorbisStream::open(std::get<std::vector<std::uint8_t>>(encodedMono));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->channels(), 1);
    EXPECT_GT(correlation(decodeAll(*stream), mono), 0.95);
}

TEST(VorbisRoundTrip, ThePlayerPlaysTheDecodedSamplesAndLoopsFromTheFirst) {
    using namespace std::chrono_literals;
    const std::vector<std::int16_t> music = testMusic(1.0);
    auto encoded = love::make::encodeVorbis(music, 2, kRate);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(encoded));
    const auto& ogg = std::get<std::vector<std::uint8_t>>(encoded);
    const auto stream = love::windows::VorbisStream::open(ogg);
    ASSERT_NE(stream, nullptr);
    const std::vector<std::int16_t> decoded = decodeAll(*stream);
    std::vector<std::uint8_t> pass(decoded.size() * 2);
    std::memcpy(pass.data(), decoded.data(), pass.size());

    love::platform::headless::SimulatedAudio audio;
    love::windows::MusicPlayerList players(1h);
    const love::windows::AudioAccess access{
        [&] { return audio.present(); },
        [&](std::span<const std::uint8_t> format, love::platform::AudioDoneCallback done) {
            return audio.open(format, std::move(done));
        }};
    ASSERT_TRUE(players.startVorbis(ogg, true, access));
    // A second of sound is 12 buffers; play a little over two passes, a buffer's time at a step.
    for (int step = 0; step < 30; ++step) {
        ASSERT_TRUE(audio.waitForQueued(1, 5000ms));
        std::this_thread::sleep_for(2ms);  // let the player fill what came back
        audio.advance(90ms);
    }
    const std::vector<std::uint8_t> played = audio.played();
    ASSERT_GT(played.size(), 2 * pass.size());
    EXPECT_TRUE(std::equal(pass.begin(), pass.end(), played.begin()));
    EXPECT_TRUE(std::equal(pass.begin(), pass.end(), played.begin() + static_cast<std::ptrdiff_t>(pass.size())));
    players.stopAll(true);
}

}  // namespace
