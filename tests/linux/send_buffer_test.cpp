// The display connection's send buffer is widened so that thousands of small requests can wait
// for a slow server without the program waiting, and only sockets are touched.
#include "platform/posix/send_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace love::platform::posix {
namespace {

class SocketPair {
public:
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
    ~SocketPair() {
        close(fds_[0]);
        close(fds_[1]);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;
    int writer() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

int sendBuffer(int fd) {
    int bytes = 0;
    socklen_t length = sizeof bytes;
    EXPECT_EQ(getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, &length), 0);
    return bytes;
}

// How many 24-byte requests (a wipe's shape change) are written, none read, while the socket
// still reports room, which is what a client library waits for before each write.
int requestsQueuedWhileWritable(int fd) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    const char request[24] = {};
    int queued = 0;
    for (;;) {
        pollfd room{fd, POLLOUT, 0};
        if (::poll(&room, 1, 0) != 1 || write(fd, request, sizeof request) != sizeof request) return queued;
        ++queued;
    }
}

long systemLimit() {
    long limit = 0;
    std::ifstream("/proc/sys/net/core/wmem_max") >> limit;
    return limit;
}

TEST(SendBuffer, WidensToWhatTheSystemAllows) {
    const long limit = systemLimit();
    if (limit <= 0) GTEST_SKIP() << "the system's limit cannot be read";
    SocketPair pair;
    const int before = sendBuffer(pair.writer());
    widenSendBuffer(pair.writer());
    const long expected = 2 * std::min<long>(limit, 4 << 20);
    EXPECT_GE(sendBuffer(pair.writer()), std::max<long>(before, expected));
    // Where the system allows 4 MiB (Debian's containers and CI here), a 2560-wide wipe's
    // requests all fit.
    if (limit >= (4 << 20)) {
        EXPECT_GE(requestsQueuedWhileWritable(pair.writer()), 2560);
    }
}

TEST(SendBuffer, IgnoresWhatIsNoSocket) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int pipeSize = fcntl(pipeFds[1], F_GETPIPE_SZ);
    widenSendBuffer(pipeFds[1]);
    widenSendBuffer(-1);
    EXPECT_EQ(fcntl(pipeFds[1], F_GETPIPE_SZ), pipeSize);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

}  // namespace
}  // namespace love::platform::posix
