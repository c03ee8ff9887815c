// The poll() backends' own queue: posted requests in order and before timers, a quit that only
// the message loop takes, and nothing delivered to a window that is gone.
#include "platform/posix/posted_queue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace love::platform::posix {
namespace {

using namespace std::chrono_literals;

// Writes down what reaches it; a handler may act on the queue as the runtime's would.
class RecordingSink : public EventSink {
public:
    std::vector<std::string> seen;
    std::function<void(NativeHandle)> onDestroy;
    std::function<void(NativeHandle, std::uint32_t)> onTick;

    void closeRequested(NativeHandle, CloseCause) override { seen.push_back("close"); }
    void destroyRequested(NativeHandle window) override {
        seen.push_back("destroy " + std::to_string(window));
        if (onDestroy) onDestroy(window);
    }
    void timerTicked(NativeHandle window, std::uint32_t timerId) override {
        seen.push_back("tick " + std::to_string(window) + "/" + std::to_string(timerId));
        if (onTick) onTick(window, timerId);
    }
    void paintRequested(NativeHandle, Rect) override {}
    void moved(NativeHandle) override {}
    void resized(NativeHandle) override {}
    [[noreturn]] void platformEnded(int) override { std::abort(); }
};

using Taken = PostedQueue::Taken;

TEST(PostedQueue, RequestsComeInTheOrderPostedAndTheLoopTakesTheQuit) {
    PostedQueue queue;
    RecordingSink sink;
    EXPECT_EQ(queue.takePosted(&sink), Taken::Nothing);
    queue.postDestroy(3);
    queue.postQuit();
    queue.postDestroy(4);
    EXPECT_EQ(queue.takePosted(&sink), Taken::Delivered);
    EXPECT_FALSE(queue.takePostedDestroy(&sink));  // a modal loop leaves the quit queued
    EXPECT_EQ(queue.takePosted(&sink), Taken::Quit);
    EXPECT_EQ(queue.takePosted(&sink), Taken::Delivered);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"destroy 3", "destroy 4"}));
}

TEST(PostedQueue, ATurnTakesOnlyWhatWaitsAndStopsAtAQuit) {
    PostedQueue queue;
    RecordingSink sink;
    sink.onDestroy = [&](NativeHandle window) {
        if (window == 1) queue.postDestroy(9);  // posted by a handler: waits for the next turn
    };
    queue.postDestroy(1);
    queue.postDestroy(2);
    queue.takeWaitingDestroys(&sink);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"destroy 1", "destroy 2"}));

    queue.postQuit();
    queue.postDestroy(5);
    queue.takeWaitingDestroys(&sink);
    EXPECT_EQ(sink.seen.back(), "destroy 9");
    EXPECT_EQ(queue.takePosted(&sink), Taken::Quit);  // still there for the loop
    EXPECT_EQ(queue.takePosted(&sink), Taken::Delivered);
    EXPECT_EQ(sink.seen.back(), "destroy 5");
}

TEST(PostedQueue, AWindowThatIsGoneGetsNothing) {
    PostedQueue queue;
    RecordingSink sink;
    queue.postDestroy(7);
    queue.postDestroy(8);
    queue.postQuit();
    queue.startTimer(7, 1, 1);
    queue.startTimer(8, 1, 1);
    queue.forgetWindow(7);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(queue.takePosted(&sink), Taken::Delivered);
    EXPECT_EQ(queue.takePosted(&sink), Taken::Quit);  // a quit belongs to no window
    queue.takeDueTimers(&sink);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"destroy 8", "tick 8/1"}));
}

TEST(PostedQueue, ATimerStoppedByAnEarlierTickInTheSameTurnStaysQuiet) {
    PostedQueue queue;
    RecordingSink sink;
    sink.onTick = [&](NativeHandle window, std::uint32_t) {
        if (window == 1) queue.stopTimer(2, 1);
    };
    EXPECT_EQ(queue.millisecondsToNextTimer(), -1);
    queue.startTimer(1, 1, 1);
    queue.startTimer(2, 1, 1);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(queue.millisecondsToNextTimer(), 0);
    queue.takeDueTimers(&sink);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"tick 1/1"}));
    queue.stopTimer(1, 1);
    EXPECT_EQ(queue.millisecondsToNextTimer(), -1);
}

}  // namespace
}  // namespace love::platform::posix
