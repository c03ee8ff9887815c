// A pause woken again and again by input still lasts its whole time: a show's pauses are woken by
// the display server's events, and each one ending early would hide drawing time.
#include "platform/posix/poll_until.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

#include "platform/posix/wake_margin.h"

namespace love::platform::posix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

class PollUntilOnReadablePipe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(fds_), 0);
        ASSERT_EQ(::write(fds_[1], "x", 1), 1);  // never read: readable all the time
    }
    void TearDown() override {
        for (int fd : fds_) ::close(fd);
    }
    int readEnd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

TEST_F(PollUntilOnReadablePipe, WakesOnInputButEndsOnlyOnceTheDeadlineHasPassed) {
    // Lengths off whole milliseconds and under one: rounding the time left down ended these early.
    for (const microseconds length : {microseconds(300), microseconds(1700), microseconds(2999), microseconds(5000)}) {
        pollfd fds[1] = {{readEnd(), POLLIN, 0}};
        int wakes = 0;
        const auto deadline = Clock::now() + length;
        pollUntil(deadline, fds, [&] {
            EXPECT_NE(fds[0].revents & POLLIN, 0);
            ++wakes;
        });
        EXPECT_GE(Clock::now(), deadline) << length.count() << " us";
        EXPECT_GT(wakes, 0) << length.count() << " us";
    }
}

TEST(PollUntil, WithNothingReadyWaitsOutTheTimeWithoutWaking) {
    std::array<pollfd, 2> fds = {{{-1, POLLIN, 0}, {-1, POLLIN, 0}}};
    bool woken = false;
    const auto start = Clock::now();
    const auto deadline = start + microseconds(20'500);
    pollUntil(deadline, fds, [&] { woken = true; });
    EXPECT_GE(Clock::now(), deadline);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));  // generous: the machine is shared
    EXPECT_FALSE(woken);
}

TEST_F(PollUntilOnReadablePipe, ADeadlineAlreadyPassedReturnsAtOnceWithoutLooking) {
    pollfd fds[1] = {{readEnd(), POLLIN, 0}};
    bool woken = false;
    pollUntil(Clock::now() - microseconds(1), fds, [&] { woken = true; });
    EXPECT_FALSE(woken);
}

// Wakes that come mostly 150 us late and one in ten 450 us: a margin at their mean, 180 us, left
// each tenth pause 270 us over its time; this one leaves less than half of that.
TEST(WakeMargin, FollowsTheLateEndOfTheWakes) {
    WakeMargin margin;
    std::chrono::nanoseconds overrun{0};
    for (int wake = 0; wake < 2000; ++wake) {
        const microseconds late(wake % 10 == 9 ? 450 : 150);
        if (wake >= 1000 && late > margin.margin()) overrun += late - margin.margin();
        margin.note(late);
    }
    EXPECT_LT(overrun, 100 * microseconds(270) / 2) << "over the last 1000 wakes";
    EXPECT_LE(margin.margin(), microseconds(450));
}

TEST(WakeMargin, StaysWithinBoundsAndSinksBackOnceWakesAreOnTime) {
    WakeMargin margin;
    margin.note(microseconds(-40));  // a poll that ended before its time
    EXPECT_EQ(margin.margin().count(), 0);
    margin.note(std::chrono::milliseconds(20));  // a machine busy elsewhere
    EXPECT_EQ(margin.margin(), WakeMargin::kMost / 2);
    for (int wake = 0; wake < 20; ++wake) margin.note(std::chrono::milliseconds(20));
    EXPECT_LE(margin.margin(), WakeMargin::kMost);
    EXPECT_GT(margin.margin(), WakeMargin::kMost * 9 / 10);
    for (int wake = 0; wake < 300; ++wake) margin.note(microseconds(50));
    EXPECT_LT(margin.margin(), microseconds(60));
    EXPECT_GE(margin.margin(), microseconds(50));
}

}  // namespace
}  // namespace love::platform::posix
