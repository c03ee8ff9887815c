// The parts of the X11 backend that need no display: how a colour-keyed window's region changes,
// the tiles it is shown through, how colours are encoded for visuals other than 24-bit, which
// bytes of the shared segment a put may write while the server reads earlier ones, and which
// exposures a later paint has already covered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/region/corner_bands.h"
#include "platform/x11/x11_image.h"
#include "platform/x11/x11_key_region.h"
#include "platform/x11/x11_paint_log.h"
#include "platform/x11/x11_shm_space.h"

namespace love::platform::x11 {
namespace {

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

TEST(CornerBands, ArmsOfEachBandInOrder) {
    EXPECT_EQ(region::cornerBands(4, 2, 2), (std::vector<Rect>{{0, 0, 2, 1}, {2, 0, 2, 2}, {0, 1, 2, 1}}));
    EXPECT_EQ(region::cornerBands(5, 3, 1), (std::vector<Rect>{{0, 0, 5, 3}}));
    EXPECT_EQ(region::cornerBands(5, 3, 0), (std::vector<Rect>{{0, 0, 5, 3}}));  // below 1 counts as 1
    EXPECT_TRUE(region::cornerBands(0, 3, 10).empty());
    EXPECT_TRUE(region::cornerBands(5, -1, 10).empty());
}

// The arms cover the rectangle once, also with more bands than pixels; a step of the wipe (the
// rectangle {0, 0, l, height * l / width}) adds pixels to the arms of one band, or of two where
// it passes from one band into the next: two arms a step on the whole, not a row and a column.
TEST(CornerBands, ArmsCoverOnceAndAWipeStepTouchesOneBand) {
    struct Case {
        std::int32_t width, height, count;
    };
    for (const Case c : {Case{160, 90, 10}, Case{37, 23, 4}, Case{3, 2, 10}, Case{90, 160, 7}}) {
        const std::vector<Rect> arms = region::cornerBands(c.width, c.height, c.count);
        std::vector<int> cover(static_cast<std::size_t>(c.width * c.height), 0);
        for (const Rect& arm : arms) {
            for (std::int32_t y = arm.y; y < arm.y + arm.height; ++y) {
                for (std::int32_t x = arm.x; x < arm.x + arm.width; ++x)
                    ++cover[static_cast<std::size_t>(y * c.width + x)];
            }
        }
        EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), c.width * c.height) << c.width << "x" << c.height;
        const auto inWipe = [&](std::int32_t l, std::int32_t x, std::int32_t y) {
            return x < l && y < c.height * l / c.width;
        };
        int allTouched = 0;
        for (std::int32_t l = 1; l <= c.width; ++l) {
            int touched = 0;
            for (const Rect& arm : arms) {
                bool grows = false;
                for (std::int32_t y = arm.y; y < arm.y + arm.height && !grows; ++y) {
                    for (std::int32_t x = arm.x; x < arm.x + arm.width && !grows; ++x)
                        grows = inWipe(l, x, y) && !inWipe(l - 1, x, y);
                }
                touched += grows ? 1 : 0;
            }
            EXPECT_LE(touched, 4) << c.width << "x" << c.height << " step " << l;
            allTouched += touched;
        }
        EXPECT_LE(allTouched, 2 * c.width) << c.width << "x" << c.height;
    }
}

// Space comes back oldest first and only once the server has handled the put that reads it; a
// loan never overlaps one still out, across the end of the segment too.
TEST(ShmSpace, LendsOnlyWhatTheServerHasDoneWith) {
    using Offset = std::optional<std::size_t>;
    ShmSpace space(1024);
    EXPECT_EQ(space.lend(300, 1), Offset{0});  // whole cache lines: 320 bytes
    EXPECT_EQ(space.lend(300, 2), Offset{320});
    EXPECT_EQ(space.lend(300, 3), Offset{640});
    EXPECT_FALSE(space.fits(100));  // 64 bytes left at the end, and the start still out
    EXPECT_EQ(space.lend(100, 4), std::nullopt);

    space.handledUpTo(1);
    EXPECT_EQ(space.lend(100, 4), Offset{0});     // past the end, into what request 1 gave back
    EXPECT_EQ(space.lend(200, 5), std::nullopt);  // 256 bytes would reach into request 2's
    EXPECT_EQ(space.lend(150, 5), Offset{128});   // up to request 2's exactly

    space.handledUpTo(4);  // 2 and 3 too; 5 is not done yet
    EXPECT_FALSE(space.idle());
    EXPECT_EQ(space.lend(800, 6), std::nullopt);  // after 5: 704 bytes to the end
    EXPECT_EQ(space.lend(700, 6), Offset{320});
    EXPECT_TRUE(space.fits(128));  // where request 4's was
    EXPECT_FALSE(space.fits(129));

    space.handledUpTo(6);
    EXPECT_TRUE(space.idle());
    EXPECT_EQ(space.lend(0, 7), std::nullopt);
    EXPECT_EQ(space.lend(1025, 7), std::nullopt);  // more than the segment holds
    EXPECT_EQ(space.lend(1024, 7), Offset{0});
}

// An exposure is dropped only when a paint the server handled after making it covers all of it;
// one made after every paint, or only partly painted over, is still repainted.
TEST(PaintLog, DropsOnlyExposuresALaterPaintCovers) {
    PaintLog log;
    log.painted(10, {0, 0, 40, 40});    // a sprite after the shape request 9 that grew the region
    log.painted(20, {100, 0, 30, 30});  // another one, further on
    struct Case {
        unsigned long madeAt;
        Rect exposed;
        bool dropped;
    };
    const Case cases[] = {
        {9, {5, 5, 10, 10}, true},      // inside the first paint, made before it
        {9, {30, 30, 20, 20}, false},   // reaches out of it
        {9, {110, 5, 5, 5}, true},      // inside the second
        {10, {5, 5, 10, 10}, false},    // made once the first paint was handled: it was not repainted
        {15, {110, 5, 20, 25}, true},   // the second still comes after it
        {20, {110, 5, 20, 25}, false},  // and now it does not
    };
    for (const Case& c : cases) {
        EXPECT_EQ(log.paintedOver(c.madeAt, c.exposed), c.dropped)
            << c.madeAt << ": " << c.exposed.x << "," << c.exposed.y << " " << c.exposed.width << "x"
            << c.exposed.height;
    }
    EXPECT_EQ(log.size(), 0u);  // nothing left that a later exposure could need
}

TEST(PaintLog, KeepsABoundedNumberOfPaints) {
    PaintLog log;
    for (unsigned long request = 1; request <= 3 * PaintLog::kLimit; ++request) log.painted(request, {0, 0, 1, 1});
    EXPECT_EQ(log.size(), PaintLog::kLimit);
    EXPECT_FALSE(log.paintedOver(0, {0, 0, 2, 1}));
    EXPECT_TRUE(log.paintedOver(3 * PaintLog::kLimit - 1, {0, 0, 1, 1}));  // the newest stays
}

}  // namespace
}  // namespace love::platform::x11
