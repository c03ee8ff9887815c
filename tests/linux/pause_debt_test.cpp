// Pauses in a row whose wakes now and then come late still add up to their own sum, each still
// paces what follows it, and a debt neither outlives its row nor grows past its cap.
#include "platform/posix/pause_debt.h"

#include <gtest/gtest.h>

#include <vector>

namespace love::platform::posix {
namespace {

using Clock = PauseDebt::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

struct Pause {
    milliseconds length;
    microseconds wokeLate;  // past the end the pause was given
};

// Plays pauses one after another, with `drawing` between them, from a clock at 100 s; returns
// how long each one lasted.
std::vector<nanoseconds> play(PauseDebt& debt, const std::vector<Pause>& pauses, microseconds drawing,
                              Clock::time_point* finished = nullptr) {
    Clock::time_point now{std::chrono::seconds(100)};
    std::vector<nanoseconds> lasted;
    for (const Pause& pause : pauses) {
        now += drawing;
        const Clock::time_point begin = now;
        const Clock::time_point due = debt.endOf(begin, pause.length);
        now = due + pause.wokeLate;
        debt.ended(due, now);
        lasted.push_back(now - begin);
    }
    if (finished != nullptr) *finished = now;
    return lasted;
}

TEST(PauseDebt, PausesInARowAddUpToTheirSumThoughSomeWakeLate) {
    // Like a show's: 10-40 ms apart, most wakes 0.1 ms late, and every fiftieth a stall of 5-20 ms.
    std::vector<Pause> pauses;
    nanoseconds sum{0}, lateness{0};
    for (int i = 0; i < 1000; ++i) {
        const Pause pause{milliseconds(10 + (i * 7) % 31), microseconds(i % 50 == 17 ? 5'000 + (i % 4) * 5'000 : 100)};
        pauses.push_back(pause);
        sum += pause.length;
        lateness += pause.wokeLate;
    }
    ASSERT_GT(lateness, milliseconds(300));  // what the row would have run over without the debt

    PauseDebt debt;
    const std::vector<nanoseconds> lasted = play(debt, pauses, microseconds(0));
    nanoseconds total{0};
    for (std::size_t i = 0; i < lasted.size(); ++i) {
        total += lasted[i];
        EXPECT_GE(lasted[i], pauses[i].length / 2) << "pause " << i;
    }
    // Over only by what is still owed: the last few wakes, 0.1 ms each.
    EXPECT_EQ(total - sum, debt.owed());
    EXPECT_LE(debt.owed(), milliseconds(1));
}

TEST(PauseDebt, WakesOnTimeOweNothing) {
    PauseDebt debt;
    const std::vector<nanoseconds> lasted =
        play(debt, {{milliseconds(30), {}}, {milliseconds(0), {}}, {milliseconds(15), {}}}, microseconds(200));
    EXPECT_EQ(lasted, (std::vector<nanoseconds>{milliseconds(30), milliseconds(0), milliseconds(15)}));
    EXPECT_EQ(debt.owed().count(), 0);
}

TEST(PauseDebt, IsForgottenAfterAGapAndCappedAfterALongStop) {
    PauseDebt debt;
    Clock::time_point finished;
    play(debt, {{milliseconds(40), milliseconds(20)}}, microseconds(0), &finished);
    EXPECT_EQ(debt.owed(), milliseconds(20));
    // The next pause comes two seconds later, in another row: it lasts its whole length.
    const Clock::time_point later = finished + std::chrono::seconds(2);
    EXPECT_EQ(debt.endOf(later, milliseconds(40)), later + milliseconds(40));
    EXPECT_EQ(debt.owed().count(), 0);

    // A process stopped for a minute in a pause owes only the cap, paid at most half a pause at a
    // time.
    PauseDebt stopped;
    const milliseconds pause(40);
    const std::vector<nanoseconds> lasted =
        play(stopped, {{pause, std::chrono::seconds(60)}, {pause, {}}, {pause, {}}, {pause, {}}}, microseconds(100));
    static_assert(PauseDebt::kMostOwed == milliseconds(50));
    EXPECT_EQ(lasted[1], milliseconds(20));
    EXPECT_EQ(lasted[2], milliseconds(20));
    EXPECT_EQ(lasted[3], milliseconds(30));
    EXPECT_EQ(stopped.owed().count(), 0);
}

}  // namespace
}  // namespace love::platform::posix
