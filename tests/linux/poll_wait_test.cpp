// A wait of the Linux backends hands poll() what is left of it: never less (the show's pauses
// would end early and the show run short of its length), never more than a second.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/posix/posix_platform.h"

namespace {

using love::platform::posix::pollMilliseconds;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(PollMilliseconds, RoundsWhatIsLeftUpToAWholeMillisecond) {
    struct Case {
        std::chrono::steady_clock::duration left;
        int expected;
    };
    const Case cases[] = {
        {microseconds(-2500), 0},                        // past the deadline
        {microseconds(0), 0},     {microseconds(1), 1},  // a wait cut down to 0 here would end too early
        {microseconds(300), 1},   {microseconds(1000), 1},    {microseconds(1001), 2},    {milliseconds(90), 90},
        {milliseconds(999), 999}, {milliseconds(1000), 1000}, {milliseconds(2000), 1000},  // long waits look round
                                                                                           // every second
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pollMilliseconds(c.left), c.expected)
            << std::chrono::duration_cast<microseconds>(c.left).count() << " us left";
    }
}

}  // namespace
