// The colour key as the Wayland backend sends it: pixels to ARGB and the input region's spans.
#include "platform/wayland/colour_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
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

TEST(KeyedArgb, ARowIsConvertedPixelByPixelPastWholeBlocks) {
    std::vector<std::uint32_t> row;
    for (std::uint32_t i = 0; i < 37; ++i) row.push_back(i % 3 == 0 ? kWhite : kRose + i);
    std::vector<std::uint32_t> keyed(row.size()), opaque(row.size());
    argbRow(row.data(), keyed.data(), row.size(), true, kWhite);
    argbRow(row.data(), opaque.data(), row.size(), false, kWhite);
    for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(keyed[i], keyedArgb(row[i], kWhite)) << i;
        EXPECT_EQ(opaque[i], opaqueArgb(row[i])) << i;
    }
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

TEST(DiffKeyedRow, RunsAcrossAndAfterWholeBlocksOfALongRow) {
    Fixture window(40, 1);
    std::vector<std::uint32_t> row(40, kWhite);
    std::fill(row.begin() + 14, row.begin() + 20, kRose);  // across the first block's end
    std::fill(row.begin() + 38, row.end(), kRose);         // in the part after whole blocks
    EXPECT_THAT(window.diff({row}).added.rects(), ElementsAre(Rect{14, 0, 6, 1}, Rect{38, 0, 2, 1}));
    EXPECT_FALSE(window.diff({row}).any());
    row[15] = row[16] = kWhite;
    const RegionChange change = window.diff({row});
    EXPECT_THAT(change.removed.rects(), ElementsAre(Rect{15, 0, 2, 1}));
    EXPECT_TRUE(change.added.rects().empty());
}

// The columns around what turned opaque bound the pixels X11's region may have to empty later:
// too narrow, and a wipe would leave them on screen.
TEST(DiffKeyedRow, GivesTheColumnsAroundWhatTurnedOpaqueInWindowCoordinates) {
    std::vector<std::uint8_t> mask(48, 0);
    std::vector<std::uint32_t> row(40, kWhite);
    std::fill(row.begin() + 14, row.begin() + 20, kRose);
    std::fill(row.begin() + 38, row.end(), kRose);
    RegionChange change;
    const std::span<std::uint8_t> part(mask.data() + 8, row.size());
    const region::Columns first = diffKeyedRow(row, kWhite, 8, 0, part, change);
    EXPECT_EQ(first.begin, 22);
    EXPECT_EQ(first.end, 48);
    row[14] = kWhite;  // only turns see-through: nothing turns opaque
    const region::Columns second = diffKeyedRow(row, kWhite, 8, 0, part, change);
    EXPECT_GE(second.begin, second.end);
}

TEST(DiffKeyedRow, AnEmptyRowEndsABand) {
    Fixture window(3, 3);
    const std::uint32_t W = kWhite, R = kRose;
    const RegionChange change = window.diff({{R, W, W}, {W, W, W}, {R, W, W}});
    EXPECT_THAT(change.added.rects(), ElementsAre(Rect{0, 0, 1, 1}, Rect{0, 2, 1, 1}));
}

// A mask from rows of text: '#' is 1, anything else 0.
std::vector<std::uint8_t> maskOf(const std::vector<std::string>& rows) {
    std::vector<std::uint8_t> mask;
    for (const auto& row : rows)
        for (char c : row) mask.push_back(c == '#' ? 1 : 0);
    return mask;
}

TEST(CoverSpans, NestedRowsBecomeOneRectanglePerWidthAndReachOverWhatWasSetAlready) {
    const auto mask = maskOf({"..#..",  //
                              ".###.",  //
                              "#####",  //
                              ".###.",  //
                              "..#..",  //
                              "..#.."});
    // The first five rows turned opaque; the last was opaque before.
    const std::vector<Rect> spans{{2, 0, 1, 1}, {1, 1, 3, 1}, {0, 2, 5, 1}, {1, 3, 3, 1}, {2, 4, 1, 1}};
    std::vector<Rect> cover;
    coverSpans(spans, mask, 5, 1, {0, 0, 5, 6}, cover);
    EXPECT_THAT(cover, ElementsAre(Rect{2, 0, 1, 6}, Rect{1, 1, 3, 3}, Rect{0, 2, 5, 1}));
    // Within a limit the first reaches its bottom only; to see-through, the same rule.
    coverSpans(spans, mask, 5, 1, {0, 0, 5, 5}, cover);
    EXPECT_EQ(cover.front(), (Rect{2, 0, 1, 5}));
    coverSpans(std::vector<Rect>{{0, 0, 1, 1}}, mask, 5, 0, {0, 0, 5, 6}, cover);
    EXPECT_THAT(cover, ElementsAre(Rect{0, 0, 1, 2}));
}

TEST(CoverSpans, CoversEveryChangedPixelAndNothingElseOnRandomMasks) {
    constexpr std::int32_t kWidth = 24, kHeight = 20;
    const Rect limit{3, 2, 18, 15};
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> mask(kWidth * kHeight);
        for (auto& value : mask) value = random() % 3 != 0 ? 1 : 0;
        const std::uint8_t target = round % 2;
        // Some of the target pixels inside the limit are the ones that changed.
        std::vector<std::uint8_t> changed(mask.size());
        BandedSpans spans;
        for (std::int32_t y = limit.y; y < limit.y + limit.height; ++y) {
            spans.beginRow(y);
            for (std::int32_t x = limit.x; x < limit.x + limit.width;) {
                if (mask[y * kWidth + x] != target || random() % 2 == 0) {
                    ++x;
                    continue;
                }
                const std::int32_t start = x;
                while (x < limit.x + limit.width && mask[y * kWidth + x] == target) changed[y * kWidth + x++] = 1;
                spans.add(start, x - start);
            }
            spans.endRow();
        }
        std::vector<Rect> cover;
        coverSpans(spans.rects(), mask, kWidth, target, limit, cover);
        std::vector<std::uint8_t> covered(mask.size());
        for (const Rect& r : cover) {
            for (std::int32_t y = r.y; y < r.y + r.height; ++y) {
                for (std::int32_t x = r.x; x < r.x + r.width; ++x) {
                    ASSERT_TRUE(x >= limit.x && x < limit.x + limit.width && y >= limit.y &&
                                y < limit.y + limit.height);
                    ASSERT_EQ(mask[y * kWidth + x], target) << "round " << round << " at " << x << "," << y;
                    covered[y * kWidth + x] = 1;
                }
            }
        }
        for (std::size_t i = 0; i < mask.size(); ++i) ASSERT_TRUE(!changed[i] || covered[i]) << "round " << round;
        ASSERT_LE(cover.size(), spans.rects().size());
    }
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
