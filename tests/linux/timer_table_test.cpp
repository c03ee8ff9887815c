// The poll() backends' timers: low priority, never piling up, stopped with their window.
#include "platform/posix/timer_table.h"

#include <gtest/gtest.h>

#include <thread>

namespace love::platform::posix {
namespace {

using namespace std::chrono_literals;

TEST(TimerTable, WithoutTimersThereIsNothingToWaitFor) {
    TimerTable timers;
    EXPECT_EQ(timers.millisecondsToNext(), -1);
    EXPECT_FALSE(timers.takeDue());
    EXPECT_TRUE(timers.dueNow().empty());
}

TEST(TimerTable, ALateTimerTicksOnceAndThenAWholePeriodLater) {
    TimerTable timers;
    timers.start(7, 1, 5);
    EXPECT_GT(timers.millisecondsToNext(), 0);
    std::this_thread::sleep_for(30ms);  // six periods go by while the program is busy
    EXPECT_EQ(timers.millisecondsToNext(), 0);
    const auto due = timers.takeDue();
    ASSERT_TRUE(due);
    EXPECT_EQ(*due, (TimerTable::Key{7, 1}));
    EXPECT_FALSE(timers.takeDue());  // no tick piled up
    EXPECT_GT(timers.millisecondsToNext(), 0);
}

TEST(TimerTable, StoppedAndForgottenTimersStayQuiet) {
    TimerTable timers;
    timers.start(7, 1, 1);
    timers.start(7, 2, 1);
    timers.start(8, 1, 1);
    std::this_thread::sleep_for(5ms);
    const auto due = timers.dueNow();
    EXPECT_EQ(due.size(), 3u);
    timers.stop(7, 2);  // by the handler of an earlier tick in the same turn
    timers.forgetWindow(8);
    EXPECT_TRUE(timers.restartIfRunning({7, 1}));
    EXPECT_FALSE(timers.restartIfRunning({7, 2}));
    EXPECT_FALSE(timers.restartIfRunning({8, 1}));
    EXPECT_FALSE(timers.takeDue());
}

}  // namespace
}  // namespace love::platform::posix
