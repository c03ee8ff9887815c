#include "platform/posix/send_buffer.h"

#include <sys/socket.h>

namespace love::platform::posix {

namespace {

// Linux doubles what is asked for (its own bookkeeping) and caps the request at
// net.core.wmem_max: 4 MiB gives 2,731 queued requests, enough for a 2560-wide wipe.
constexpr int kWantedBytes = 4 << 20;

}  // namespace

void widenSendBuffer(int fd) {
    int current = 0;
    socklen_t length = sizeof current;
    if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &current, &length) != 0 || current >= 2 * kWantedBytes) return;
    int wanted = kWantedBytes;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &wanted, sizeof wanted);  // a refusal leaves the buffer as it was
}

}  // namespace love::platform::posix
