// A pause woken again and again by input still lasts its whole time: a show's pauses are woken by
// the display server's events, and each one ending early would hide drawing time.
#include "platform/posix/poll_until.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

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

}  // namespace
}  // namespace love::platform::posix
