// The colour key as the Wayland backend sends it: pixels to ARGB and the input region's spans.
#include "platform/wayland/colour_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace love::platform::wayland {
namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kRose = 0x00F0C0CC;

TEST(KeyedArgb, TheKeyIsAllZeroAndEverythingElseOpaque) {
    EXPECT_EQ(keyedArgb(kWhite, kWhite), 0u);
    EXPECT_EQ(keyedArgb(0x00FFFFFE, kWhite), 0xFFFFFFFEu);  // near-white is not the key
    EXPECT_EQ(keyedArgb(kRose, kWhite), 0xFF000000u | kRose);
    EXPECT_EQ(keyedArgb(0x00000000, 0x00000000), 0u);  // any colour can be the key
    EXPECT_EQ(opaqueArgb(kWhite), 0xFFFFFFFFu);
}

// A window's rows diffed one after another, as a present does.
struct Fixture {
    std::int32_t width;
    std::vector<std::uint8_t> mask;
    explicit Fixture(std::int32_t w, std::int32_t h) : width(w), mask(static_cast<std::size_t>(w * h), 0) {}
    RegionChange diff(const std::vector<std::vector<std::uint32_t>>& rows, std::int32_t x = 0, std::int32_t y = 0) {
        RegionChange change;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::int32_t row = y + static_cast<std::int32_t>(i);
            std::span<std::uint8_t> line(mask.data() + row * width + x, rows[i].size());
            diffKeyedRow(rows[i], kWhite, x, row, line, change);
        }
        return change;
    }
};

TEST(DiffKeyedRow, RowsWithTheSameSpansBecomeOneRectanglePerSpan) {
    Fixture window(6, 4);
    const std::uint32_t W = kWhite, R = kRose;
    const RegionChange change = window.diff({{W, R, R, W, R, W}, {W, R, R, W, R, W}, {W, W, R, W, W, W}});
    EXPECT_THAT(change.added.rects(), ElementsAre(Rect{1, 0, 2, 2}, Rect{4, 0, 1, 2}, Rect{2, 2, 1, 1}));
    EXPECT_TRUE(change.removed.rects().empty());
    EXPECT_THAT(std::vector<std::uint8_t>(window.mask.begin(), window.mask.begin() + 6), ElementsAre(0, 1, 1, 0, 1, 0));
}

TEST(DiffKeyedRow, OnlyWhatFlipsIsSentAndAnAreaOffsetKeepsWindowCoordinates) {
    Fixture window(6, 3);
    const std::uint32_t W = kWhite, R = kRose;
    window.diff({{R, R, R, R, R, R}, {R, R, R, R, R, R}});
    // Drawn again over part of it at (2, 1): a rose over a rose changes nothing, white cuts a hole.
    const RegionChange change = window.diff({{R, W, W}, {R, R, R}}, 2, 1);
    EXPECT_THAT(change.removed.rects(), ElementsAre(Rect{3, 1, 2, 1}));
    EXPECT_THAT(change.added.rects(), ElementsAre(Rect{2, 2, 3, 1}));
    // The same pixels once more: nothing flips, nothing is sent.
    EXPECT_FALSE(window.diff({{R, W, W}, {R, R, R}}, 2, 1).any());
}

TEST(DiffKeyedRow, AnEmptyRowEndsABand) {
    Fixture window(3, 3);
    const std::uint32_t W = kWhite, R = kRose;
    const RegionChange change = window.diff({{R, W, W}, {W, W, W}, {R, W, W}});
    EXPECT_THAT(change.added.rects(), ElementsAre(Rect{0, 0, 1, 1}, Rect{0, 2, 1, 1}));
}

TEST(OpaqueColumns, FirstAndPastLastOpaqueColumn) {
    const std::vector<std::uint8_t> none{0, 0, 0}, middle{0, 1, 0, 1, 0}, all{1, 1};
    EXPECT_EQ(opaqueColumns(none).begin, opaqueColumns(none).end);
    EXPECT_EQ(opaqueColumns(middle).begin, 1);
    EXPECT_EQ(opaqueColumns(middle).end, 4);
    EXPECT_EQ(opaqueColumns(all).begin, 0);
    EXPECT_EQ(opaqueColumns(all).end, 2);
}

}  // namespace
}  // namespace love::platform::wayland
