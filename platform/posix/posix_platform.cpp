#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/image/executable_image.h"
#include "platform/posix/poll_until.h"

namespace love::platform::posix {

void reportUnreachable(const char* what, const char* variable) {
    const char* name = std::getenv(variable);
    if (name != nullptr) {
        std::fprintf(stderr, "love-show: %s %s\n", what, name);
    } else {
        std::fprintf(stderr, "love-show: %s (%s is not set)\n", what, variable);
    }
}

namespace {

// A signal handler carries no user pointer: this is the pipe's write end while one lives.
volatile sig_atomic_t signalWriteFd = -1;

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

void onTerminationSignal(int signalNumber) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (signalWriteFd >= 0) {
        const ssize_t written = ::write(signalWriteFd, &byte, 1);
        static_cast<void>(written);
    }
    errno = saved;
}

}  // namespace

SignalPipe::SignalPipe() {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    signalWriteFd = fds_[1];
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
    installed_ = true;
}

SignalPipe::~SignalPipe() {
    if (installed_) {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    signalWriteFd = -1;
    for (int fd : fds_) {
        if (fd >= 0) ::close(fd);
    }
}

int SignalPipe::take() {
    unsigned char signalNumber = 0;
    if (fds_[0] >= 0 && ::read(fds_[0], &signalNumber, 1) == 1) return signalNumber;
    return 0;
}

PosixPlatform::PosixPlatform() { prctl(PR_SET_TIMERSLACK, 1UL); }

std::uint32_t PosixPlatform::tickCount() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

std::string PosixPlatform::programFolder() const {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error).string();
    return program.parent_path().string();
}

namespace {

// A file opened for reading, closed when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::vector<std::uint8_t> PosixPlatform::appendedData(std::size_t limit) const {
    const ReadOnlyFile program("/proc/self/exe");
    struct stat status {};
    if (program.fd() < 0 || ::fstat(program.fd(), &status) != 0 || status.st_size <= 0) return {};
    const image::ReadAt read = [&program](std::uint64_t offset, std::span<std::uint8_t> into) {
        std::size_t done = 0;
        while (done < into.size()) {
            const ssize_t got =
                ::pread(program.fd(), into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
    return image::appendedData(read, static_cast<std::uint64_t>(status.st_size), limit);
}

void PosixPlatform::setWorkingDirectory(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "love-show: cannot change to %s: %s\n", folder.c_str(), std::strerror(errno));
    }
}

void PosixPlatform::terminate(int exitCode) {
    std::fflush(nullptr);
    _exit(exitCode);
}

void PosixPlatform::endOnSignal(EventSink* sink) {
    const int signalNumber = signals_.take();
    if (signalNumber == 0) return;
    std::fprintf(stderr, "love-show: ending on signal %d\n", signalNumber);
    std::fflush(stderr);
    if (sink != nullptr) sink->platformEnded(128 + signalNumber);
    terminate(128 + signalNumber);
}

void pauseAtStartWindowIfAsked() {
    static bool paused = false;
    if (paused || std::getenv("LOVE_SHOW_PAUSE_AT_START_WINDOW") == nullptr) return;
    paused = true;
    std::raise(SIGSTOP);
}

void PosixPlatform::sleepWatching(std::uint32_t milliseconds, EventSink* sink, int connectionFd,
                                  const std::function<void(short revents)>& onConnection) {
    const auto deadline = pauseDebt_.endOf(std::chrono::steady_clock::now(), std::chrono::milliseconds(milliseconds));
    endOnSignal(sink);
    pollfd fds[2] = {{signals_.fd(), POLLIN, 0}, {connectionFd, POLLIN, 0}};
    pollUntil(deadline, fds, [&] {
        endOnSignal(sink);
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) onConnection(fds[1].revents);
    });
    pauseDebt_.ended(deadline, std::chrono::steady_clock::now());
}

}  // namespace love::platform::posix
