// The part of a Linux desktop backend that is the process rather than the window system: the
// monotonic clock, the executable's folder, the working directory, ending at once, and the
// termination signals turned into input that a poll() loop sees beside its display connection.
// A backend derives from PosixPlatform and implements the rest of Platform.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/pause_debt.h"

namespace love::platform::posix {

// SIGTERM, SIGINT and SIGHUP written as one byte each to a pipe, while it lives; the handlers
// that were there before come back when it goes. One at a time in a process.
class SignalPipe {
public:
    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    int fd() const { return fds_[0]; }  // the read end; -1 without a pipe
    int take();                         // a signal that came, else 0

private:
    int fds_[2] = {-1, -1};
    bool installed_ = false;
    struct sigaction previous_[3] = {};
};

// Says on stderr that the display server named by an environment variable cannot be reached:
// "love-show: <what> <its value>", or "(<variable> is not set)" in place of the value.
void reportUnreachable(const char* what, const char* variable);

// For tests that press Esc before the show's first tick: with LOVE_SHOW_PAUSE_AT_START_WINDOW set,
// the process stops itself (SIGSTOP) the first time this is called, which a backend does once its
// start window is shown and everything is sent. The show timer runs from before the windows map,
// and on a slow desktop the tick may follow the start window's mapping by a few milliseconds, less
// than any outside process takes to notice the mapping and stop the program.
void pauseAtStartWindowIfAsked();

class PosixPlatform : public Platform {
public:
    std::uint32_t tickCount() const override;                                  // CLOCK_MONOTONIC
    std::string programFolder() const override;                                // of /proc/self/exe
    std::vector<std::uint8_t> appendedData(std::size_t limit) const override;  // of /proc/self/exe
    void setWorkingDirectory(const std::string& folder) override;              // chdir
    [[noreturn]] void terminate(int exitCode) override;                        // _exit, after flushing stdio

protected:
    // Sets the calling thread's timer slack to the least: the kernel otherwise lets each timed
    // wait run up to 50 us past its deadline, and a show waits some 1,500 times.
    PosixPlatform();

    int signalFd() const { return signals_.fd(); }
    // When a termination signal has come: ends the program with 128 + its number, through the
    // sink (which does not return) or else at once.
    void endOnSignal(EventSink* sink);
    // Waits this long, less what earlier pauses in a row ran over (PauseDebt), without dispatching
    // anything; ends on a termination signal, and calls onConnection with poll()'s revents whenever
    // connectionFd has input or hangs up, so that a connection that goes away is noticed within
    // the wait.
    void sleepWatching(std::uint32_t milliseconds, EventSink* sink, int connectionFd,
                       const std::function<void(short revents)>& onConnection);

private:
    SignalPipe signals_;
    PauseDebt pauseDebt_;
};

}  // namespace love::platform::posix
