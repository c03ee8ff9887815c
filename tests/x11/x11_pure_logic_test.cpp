// The parts of the X11 backend that need no display: which buttons a message-box style gives,
// which wave formats go to ALSA, how a colour-keyed window's region changes, and how colours
// are encoded for visuals other than 24-bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/alsa_audio.h"
#include "platform/x11/x11_image.h"
#include "platform/x11/x11_key_region.h"
#include "platform/x11/x11_message_box.h"

namespace love::platform::x11 {
namespace {

TEST(MessageBoxButtons, FollowTheStyleWord) {
    struct Case {
        std::uint32_t style;
        std::vector<int> ids;
        std::size_t focused;
        int onClose;
    };
    const Case cases[] = {
        {0x0, {kIdOk}, 0, kIdOk},
        {0x2000, {kIdOk}, 0, kIdOk},  // the task-modal flag changes no button
        {0x10, {kIdOk}, 0, kIdOk},    // the stop icon of the error report
        {0x1, {kIdOk, kIdCancel}, 0, kIdCancel},
        {0x2, {kIdAbort, kIdRetry, kIdIgnore}, 0, 0},
        {0x3, {kIdYes, kIdNo, kIdCancel}, 0, kIdCancel},
        {0x4, {kIdYes, kIdNo}, 0, 0},  // a question cannot be closed without an answer
        {0x2004, {kIdYes, kIdNo}, 0, 0},
        {0x104, {kIdYes, kIdNo}, 1, 0},  // MB_DEFBUTTON2
        {0x300, {kIdOk}, 0, kIdOk},      // a default past the last button stays on the last
        {0x5, {kIdRetry, kIdCancel}, 0, kIdCancel},
        {0xF, {kIdOk}, 0, kIdOk},  // unknown button sets fall back to OK
    };
    for (const Case& c : cases) {
        const ButtonSet set = buttonsForStyle(c.style);
        EXPECT_EQ(set.ids, c.ids) << "style 0x" << std::hex << c.style;
        EXPECT_EQ(set.defaultIndex, c.focused) << "style 0x" << std::hex << c.style;
        EXPECT_EQ(set.closeResult, c.onClose) << "style 0x" << std::hex << c.style;
    }
}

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

// The region's bytes as rows of '#' (inside) and '.', for readable expectations.
std::vector<std::string> picture(KeyRegion& region, std::int32_t width, std::int32_t height) {
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < height; ++y) {
        std::string row;
        for (std::int32_t x = 0; x < width; ++x) row += region.row(y)[x] != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(KeyRegion, EmptyingReportsOnlyWhatWasInside) {
    KeyRegion region;
    region.reset(8, 4);
    EXPECT_TRUE(region.fill({2, 1, 3, 2}));
    EXPECT_FALSE(region.fill({3, 1, 2, 1}));          // already inside: nothing to send
    EXPECT_EQ(region.empty({0, 0, 2, 4}), (Rect{}));  // nothing of it was inside
    EXPECT_EQ(region.empty({0, 0, 4, 4}), (Rect{2, 1, 2, 2}));
    EXPECT_EQ(picture(region, 8, 4), (std::vector<std::string>{"........", "....#...", "....#...", "........"}));
    // A hole in the middle of a row keeps what lies on both sides of it.
    region.fill({0, 3, 8, 1});
    EXPECT_EQ(region.empty({3, 3, 2, 1}), (Rect{3, 3, 2, 1}));
    EXPECT_EQ(region.empty({0, 3, 1, 1}), (Rect{0, 3, 1, 1}));
    EXPECT_EQ(region.empty({6, 3, 2, 1}), (Rect{6, 3, 2, 1}));
    EXPECT_EQ(picture(region, 8, 4)[3], ".##..#..");
}

TEST(KeyRegion, AWipeFindsEachPassesNewStrip) {
    // Inside pixels set one by one, as comparing presented spans does, then a diagonal wipe.
    KeyRegion region;
    region.reset(6, 3);
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = y; x < 6; x += 2) {
            region.row(y)[x] = 1;
            region.noteInside(y, x, x + 1);
        }
    }
    std::vector<Rect> sent;
    for (std::int32_t l = 1; l <= 6; ++l) sent.push_back(region.empty({0, 0, l, 3 * l / 6}));
    EXPECT_EQ(sent, (std::vector<Rect>{{}, {0, 0, 1, 1}, {2, 0, 1, 1}, {1, 1, 3, 1}, {4, 0, 1, 1}, {2, 1, 4, 2}}));
    EXPECT_EQ(picture(region, 6, 3), (std::vector<std::string>(3, "......")));
}

TEST(PixelFormat, WhiteIsAllOnesOnEveryVisual) {
    struct Case {
        unsigned long red, green, blue;
        std::uint32_t rgb;
        unsigned long pixel;
    };
    const Case cases[] = {
        {0xFF0000, 0xFF00, 0xFF, 0x9000FF, 0x9000FF},  // 24-bit: as it is
        {0xF800, 0x7E0, 0x1F, 0xFFFFFF, 0xFFFF},       // 5-6-5
        {0xF800, 0x7E0, 0x1F, 0x9000FF, 0x901F},
        {0xF800, 0x7E0, 0x1F, 0xFFFFFE, 0xFFFF},             // near-white too: the key is compared before this
        {0x7C00, 0x3E0, 0x1F, 0xFFFFFF, 0x7FFF},             // 5-5-5
        {0x3FF00000, 0xFFC00, 0x3FF, 0xFFFFFF, 0x3FFFFFFF},  // 10 bits per channel
        {0x3FF00000, 0xFFC00, 0x3FF, 0x000080, 0x202},
        {0xFF, 0xFF00, 0xFF0000, 0x102030, 0x302010},  // BGR order
    };
    for (const Case& c : cases) {
        Visual visual{};
        visual.red_mask = c.red;
        visual.green_mask = c.green;
        visual.blue_mask = c.blue;
        EXPECT_EQ(PixelFormat(&visual).pixelOf(c.rgb), c.pixel) << std::hex << c.red << " " << c.rgb;
    }
}

}  // namespace
}  // namespace love::platform::x11
