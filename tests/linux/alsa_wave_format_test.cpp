// Which wave formats go to ALSA.
#include <gtest/gtest.h>

#include <vector>

#include "platform/alsa/alsa_audio.h"

namespace love::platform::alsa {
namespace {

std::vector<std::uint8_t> formatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                     std::uint16_t bits) {
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    const std::uint32_t bytesPerSecond = rate * align;
    return {static_cast<std::uint8_t>(tag),
            static_cast<std::uint8_t>(tag >> 8),
            static_cast<std::uint8_t>(channels),
            static_cast<std::uint8_t>(channels >> 8),
            static_cast<std::uint8_t>(rate),
            static_cast<std::uint8_t>(rate >> 8),
            static_cast<std::uint8_t>(rate >> 16),
            static_cast<std::uint8_t>(rate >> 24),
            static_cast<std::uint8_t>(bytesPerSecond),
            static_cast<std::uint8_t>(bytesPerSecond >> 8),
            static_cast<std::uint8_t>(bytesPerSecond >> 16),
            static_cast<std::uint8_t>(bytesPerSecond >> 24),
            static_cast<std::uint8_t>(align),
            static_cast<std::uint8_t>(align >> 8),
            static_cast<std::uint8_t>(bits),
            static_cast<std::uint8_t>(bits >> 8)};
}

TEST(WaveFormat, TakesPcmOfEightOrSixteenBits) {
    const auto stereo = parseWaveFormat(formatBody(1, 2, 44100, 16));
    ASSERT_TRUE(stereo.has_value());
    EXPECT_EQ(stereo->channels, 2u);
    EXPECT_EQ(stereo->rate, 44100u);
    EXPECT_EQ(stereo->bitsPerSample, 16u);
    EXPECT_TRUE(parseWaveFormat(formatBody(1, 1, 8000, 8)).has_value());
    EXPECT_TRUE(parseWaveFormat(formatBody(0xFFFE, 2, 48000, 16)).has_value());  // the extensible form
}

TEST(WaveFormat, RefusesWhatAlsaShouldNotBeAskedFor) {
    EXPECT_FALSE(parseWaveFormat({}).has_value());
    auto shortBody = formatBody(1, 2, 44100, 16);
    shortBody.resize(14);  // no bits-per-sample field
    EXPECT_FALSE(parseWaveFormat(shortBody).has_value());
    EXPECT_FALSE(parseWaveFormat(formatBody(3, 2, 44100, 32)).has_value());  // IEEE float
    EXPECT_FALSE(parseWaveFormat(formatBody(1, 2, 44100, 24)).has_value());
    EXPECT_FALSE(parseWaveFormat(formatBody(1, 0, 44100, 16)).has_value());
    EXPECT_FALSE(parseWaveFormat(formatBody(1, 2, 0, 16)).has_value());
    EXPECT_FALSE(parseWaveFormat(formatBody(1, 2, 5000000, 16)).has_value());
}

}  // namespace
}  // namespace love::platform::alsa
