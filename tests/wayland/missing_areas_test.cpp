// What a Wayland buffer lacks of its window between two attaches.
#include "platform/wayland/missing_areas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace love::platform::wayland {
namespace {

using ::testing::ElementsAre;

TEST(MissingAreas, AnAreaInsideAKnownOneOrEmptyAddsNothing) {
    MissingAreas missing;
    missing.add({10, 10, 20, 20});
    missing.add({15, 15, 5, 5});    // inside
    missing.add({10, 10, 20, 20});  // the same again
    missing.add({40, 40, 0, 7});    // empty
    missing.add({25, 25, 20, 20});  // overlaps, sticks out: kept as it is
    EXPECT_THAT(missing.rects(), ElementsAre(Rect{10, 10, 20, 20}, Rect{25, 25, 20, 20}));
    missing.clear();
    EXPECT_TRUE(missing.rects().empty());
}

TEST(MissingAreas, ManyThinStripsBecomeTheirBoundingBox) {
    MissingAreas missing;
    // The strips a wipe leaves: one column each, more than are kept apart.
    for (std::int32_t x = 0; x < 300; ++x) missing.add({x, 0, 1, x + 1});
    ASSERT_EQ(missing.rects().size(), 300u - 256u);
    EXPECT_EQ(missing.rects().front(), (Rect{0, 0, 257, 257}));  // all that came before, and the 257th
    EXPECT_EQ(missing.rects().back(), (Rect{299, 0, 1, 300}));
}

}  // namespace
}  // namespace love::platform::wayland
