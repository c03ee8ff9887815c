// Termination signals reach a poll() loop through the pipe, and the handlers that were there
// before come back when the pipe goes (a backend that fails to connect must not leave the
// process deaf to Ctrl+C).
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

#include "platform/posix/posix_platform.h"

namespace love::platform::posix {
namespace {

volatile std::sig_atomic_t previousHandlerRan = 0;
void previousHandler(int) { previousHandlerRan = 1; }

TEST(SignalPipe, TurnsEachTerminationSignalIntoInput) {
    SignalPipe pipe;
    ASSERT_GE(pipe.fd(), 0);
    EXPECT_EQ(pipe.take(), 0);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_EQ(std::raise(signalNumber), 0);
        pollfd fd{pipe.fd(), POLLIN, 0};
        EXPECT_EQ(::poll(&fd, 1, 0), 1) << signalNumber;
        EXPECT_EQ(pipe.take(), signalNumber);
        EXPECT_EQ(pipe.take(), 0);
    }
}

TEST(SignalPipe, GivesTheEarlierHandlersBack) {
    struct sigaction mine {
    }, before{};
    mine.sa_handler = previousHandler;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &mine, &before), 0);
    { SignalPipe first; }
    {
        SignalPipe second;  // one after another, as when one backend fails and the next is tried
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_EQ(second.take(), SIGTERM);
        EXPECT_EQ(previousHandlerRan, 0);
    }
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(previousHandlerRan, 1);
    sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
}  // namespace love::platform::posix
