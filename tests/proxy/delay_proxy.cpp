// A display server far away, for tests: sits between a program and its display server (Wayland
// or X11) on a Unix socket of its own, opens one connection to the real server per client, and
// holds every byte the server sends for a set time from its arrival before passing it on, in
// order. What the program sends goes through at once. File descriptors sent along (SCM_RIGHTS:
// a client's shm pools, a server's keymaps) travel with the bytes they came with, both ways.
//
// usage: love-delay-proxy --delay-ms MS --connect SERVER_SOCKET (--listen SOCKET | --x11-display)
//   --listen SOCKET  listens at that path (e.g. $XDG_RUNTIME_DIR/NAME for WAYLAND_DISPLAY=NAME)
//   --x11-display    takes the first free X display number, as an X server does, and listens at
//                    /tmp/.X11-unix/X<n> and at that name in the abstract namespace
// Prints the path or the display number on stdout once it accepts clients. Runs until SIGTERM,
// SIGINT or SIGHUP, then removes what it created and exits with 0.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "owned_fd.h"
#include "platform/posix/posix_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

using love::tests::Fd;

// A file created for as long as the proxy runs.
class OwnedPath {
public:
    OwnedPath() = default;
    explicit OwnedPath(std::string path) : path_(std::move(path)) {}
    OwnedPath(OwnedPath&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    OwnedPath& operator=(OwnedPath&& other) noexcept {
        if (this != &other) {
            remove();
            path_ = std::exchange(other.path_, {});
        }
        return *this;
    }
    OwnedPath(const OwnedPath&) = delete;
    OwnedPath& operator=(const OwnedPath&) = delete;
    ~OwnedPath() { remove(); }

    const std::string& path() const { return path_; }

private:
    void remove() {
        if (!path_.empty()) ::unlink(path_.c_str());
        path_.clear();
    }
    std::string path_;
};

// A socket's address; a name beginning with '@' is in the abstract namespace, as X servers
// also listen (its length is the name's, without the padding).
struct SocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

std::optional<SocketAddress> socketAddress(const std::string& path) {
    SocketAddress result;
    result.address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(result.address.sun_path)) return std::nullopt;
    std::memcpy(result.address.sun_path, path.data(), path.size());
    if (path[0] == '@') result.address.sun_path[0] = '\0';
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    return result;
}

Fd unixSocket() { return Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)); }

Fd connectTo(const std::string& path) {
    const auto address = socketAddress(path);
    Fd fd = unixSocket();
    if (!address || !fd) return {};
    // Connecting a local stream socket does not wait for the peer's accept.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0) return {};
    return fd;
}

Fd listenAt(const std::string& path) {
    const auto address = socketAddress(path);
    Fd fd = unixSocket();
    if (!address || !fd) return {};
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0) return {};
    if (::listen(fd.get(), 16) != 0) {
        if (path[0] != '@') ::unlink(path.c_str());
        return {};
    }
    return fd;
}

struct Listener {
    std::vector<Fd> fds;
    OwnedPath socket;
    OwnedPath lock;
    std::string name;  // what clients are told: the path, or the display number
};

// As an X server takes a display number: the first that is free both ways X servers claim one.
// The lock file (holding the process id as X servers write it) keeps off servers that lock; the
// abstract socket, which clients try first, keeps off servers that pick a number by binding it
// (-displayfd), and would otherwise replace the socket file under our clients.
std::optional<Listener> listenAsX11Display() {
    ::mkdir("/tmp/.X11-unix", 01777);
    for (int display = 0; display < 1000; ++display) {
        const std::string lockPath = "/tmp/.X" + std::to_string(display) + "-lock";
        Fd lockFd(::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444));
        if (!lockFd) continue;
        OwnedPath lock(lockPath);
        char pid[16];
        const int length = std::snprintf(pid, sizeof(pid), "%10d\n", static_cast<int>(::getpid()));
        if (::write(lockFd.get(), pid, static_cast<std::size_t>(length)) != length) return std::nullopt;
        const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(display);
        Fd abstract = listenAt("@" + socketPath);
        if (!abstract) continue;
        Fd file = listenAt(socketPath);
        if (!file) continue;  // a socket left behind by a server that is gone: not ours to remove
        Listener listener{{}, OwnedPath(socketPath), std::move(lock), std::to_string(display)};
        listener.fds.push_back(std::move(abstract));
        listener.fds.push_back(std::move(file));
        return listener;
    }
    return std::nullopt;
}

// What one side sent, waiting for its time to go on to the other side.
struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
    std::size_t sent = 0;
    std::vector<Fd> fds;  // go with the chunk's first byte
};

// One read takes up to this much, and the most descriptors the kernel passes with one message
// (SCM_MAX_FD).
constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kMaxFds = 253;
// A side whose peer does not read is not read from beyond this much held for it.
constexpr std::size_t kMaxHeld = 16 * 1024 * 1024;

enum class Step { kMore, kEnd };

// One direction of one client's connection: bytes read from `from`, held, written to `to`.
struct Stream {
    std::chrono::nanoseconds delay{};
    std::deque<Chunk> held;
    std::size_t heldBytes = 0;
    bool fromEnded = false;

    bool wantsRead() const { return !fromEnded && heldBytes < kMaxHeld; }
    bool hasDue(Clock::time_point now) const { return !held.empty() && held.front().due <= now; }

    Step read(int from) {
        static char bytes[kReadSize];  // one thread; each chunk keeps only what came
        iovec io{bytes, sizeof(bytes)};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        const ssize_t got = ::recvmsg(from, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Step::kMore;
        Chunk chunk{Clock::now() + delay, {}, 0, {}};
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); got >= 0 && header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                chunk.fds.emplace_back(fd);
            }
        }
        if (got > 0 && (message.msg_flags & MSG_CTRUNC)) {
            std::fprintf(stderr, "love-delay-proxy: descriptors were lost; ending the connection\n");
            return Step::kEnd;
        }
        if (got <= 0) {
            fromEnded = true;
            return Step::kMore;  // what is held still goes on
        }
        chunk.bytes.assign(bytes, bytes + got);
        heldBytes += chunk.bytes.size();
        held.push_back(std::move(chunk));
        return Step::kMore;
    }

    // Writes what is due, as far as `to` takes it.
    Step write(int to, Clock::time_point now) {
        while (hasDue(now)) {
            Chunk& chunk = held.front();
            iovec io{chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent};
            msghdr message{};
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
            if (!chunk.fds.empty()) {
                message.msg_control = control;
                message.msg_controllen = CMSG_SPACE(sizeof(int) * chunk.fds.size());
                cmsghdr* header = CMSG_FIRSTHDR(&message);
                header->cmsg_level = SOL_SOCKET;
                header->cmsg_type = SCM_RIGHTS;
                header->cmsg_len = CMSG_LEN(sizeof(int) * chunk.fds.size());
                for (std::size_t i = 0; i < chunk.fds.size(); ++i) {
                    const int fd = chunk.fds[i].get();
                    std::memcpy(CMSG_DATA(header) + i * sizeof(int), &fd, sizeof(int));
                }
            }
            const ssize_t written = ::sendmsg(to, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (written < 0) {
                if (errno == EAGAIN || errno == EINTR) return Step::kMore;
                return Step::kEnd;
            }
            chunk.fds.clear();  // the receiver has its own copies now
            chunk.sent += static_cast<std::size_t>(written);
            if (chunk.sent == chunk.bytes.size()) {
                heldBytes -= chunk.bytes.size();
                held.pop_front();
            }
        }
        return Step::kMore;
    }

    // Nothing more will come and everything has gone.
    bool done() const { return fromEnded && held.empty(); }
};

struct Link {
    Fd client;
    Fd server;
    Stream up;    // client to server, at once
    Stream down;  // server to client, held

    // Either side's end ends the link; what the server sent before it went still reaches the
    // client at its time.
    bool finished() const { return up.fromEnded || down.done(); }
};

// The poll() entries of one link, client then server. A server that has ended is left out while
// nothing is due for it, or its hang-up would wake the loop at once while held bytes wait. (A
// client that has ended ends its link.)
void watch(const Link& link, Clock::time_point now, std::vector<pollfd>& fds) {
    const auto events = [&](const Stream& from, const Stream& to) -> short {
        short wanted = 0;
        if (from.wantsRead()) wanted |= POLLIN;
        if (to.hasDue(now)) wanted |= POLLOUT;
        return wanted;
    };
    const short serverEvents = events(link.down, link.up);
    fds.push_back({link.client.get(), events(link.up, link.down), 0});
    fds.push_back({link.down.fromEnded && serverEvents == 0 ? -1 : link.server.get(), serverEvents, 0});
}

void acceptClient(int listening, const std::string& serverPath, std::chrono::nanoseconds delay,
                  std::list<Link>& links) {
    Fd client(::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!client) return;
    Fd server = connectTo(serverPath);
    if (!server) {
        std::fprintf(stderr, "love-delay-proxy: cannot reach %s: %s\n", serverPath.c_str(), std::strerror(errno));
        return;  // the client sees its connection end
    }
    Link& link = links.emplace_back(Link{std::move(client), std::move(server), {}, {}});
    link.down.delay = delay;
}

struct Options {
    long delayMs = -1;
    std::string connect;
    std::string listen;
    bool x11Display = false;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--delay-ms" && hasValue) {
            char* end = nullptr;
            options.delayMs = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || options.delayMs < 0 || options.delayMs > 60000) return std::nullopt;
        } else if (arg == "--connect" && hasValue) {
            options.connect = argv[++i];
        } else if (arg == "--listen" && hasValue) {
            options.listen = argv[++i];
        } else if (arg == "--x11-display") {
            options.x11Display = true;
        } else {
            return std::nullopt;
        }
    }
    if (options.delayMs < 0 || options.connect.empty() || options.listen.empty() == !options.x11Display) {
        return std::nullopt;
    }
    return options;
}

int run(const Options& options) {
    // A test killed outright still ends its proxy, and so frees the display number it holds.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    love::platform::posix::SignalPipe signals;
    if (signals.fd() < 0) {
        std::perror("love-delay-proxy: signal pipe");
        return 1;
    }
    std::optional<Listener> listener;
    if (options.x11Display) {
        listener = listenAsX11Display();
    } else if (Fd fd = listenAt(options.listen)) {
        listener = Listener{{}, OwnedPath(options.listen), {}, options.listen};
        listener->fds.push_back(std::move(fd));
    }
    if (!listener) {
        std::fprintf(stderr, "love-delay-proxy: cannot listen: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("%s\n", listener->name.c_str());
    std::fflush(stdout);

    const std::chrono::nanoseconds delay = std::chrono::milliseconds(options.delayMs);
    std::list<Link> links;
    std::vector<pollfd> fds;
    for (;;) {
        const Clock::time_point now = Clock::now();
        fds.clear();
        fds.push_back({signals.fd(), POLLIN, 0});
        for (const Fd& listening : listener->fds) fds.push_back({listening.get(), POLLIN, 0});
        std::optional<Clock::time_point> wake;
        for (const Link& link : links) {
            watch(link, now, fds);
            for (const Stream* stream : {&link.up, &link.down}) {
                if (stream->held.empty() || stream->hasDue(now)) continue;
                if (!wake || stream->held.front().due < *wake) wake = stream->held.front().due;
            }
        }
        timespec timeout{};
        if (wake) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*wake - now).count();
            timeout = {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        }
        if (::ppoll(fds.data(), fds.size(), wake ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) {
            std::perror("love-delay-proxy: poll");
            return 1;
        }
        if (signals.take() != 0) return 0;
        // Links accepted now have no entries in fds yet; they are served from the next turn.
        const std::size_t watchedLinks = links.size();
        const std::size_t first = 1 + listener->fds.size();  // the first link's entry
        for (std::size_t i = 1; i < first; ++i) {
            if (fds[i].revents & POLLIN) acceptClient(fds[i].fd, options.connect, delay, links);
        }
        const Clock::time_point after = Clock::now();
        std::size_t index = 0;
        for (auto link = links.begin(); link != links.end(); ++index) {
            bool end = false;
            if (index < watchedLinks) {
                // A hang-up is read as the end of the stream, after any bytes still waiting.
                const pollfd& client = fds[first + 2 * index];
                const pollfd& server = fds[first + 2 * index + 1];
                if (client.revents & (POLLIN | POLLHUP | POLLERR)) end |= link->up.read(client.fd) == Step::kEnd;
                if (server.revents & (POLLIN | POLLHUP | POLLERR)) end |= link->down.read(server.fd) == Step::kEnd;
            }
            end = end || link->up.write(link->server.get(), after) == Step::kEnd;
            end = end || link->down.write(link->client.get(), after) == Step::kEnd;
            link = end || link->finished() ? links.erase(link) : std::next(link);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: love-delay-proxy --delay-ms MS --connect SERVER_SOCKET (--listen SOCKET | "
                     "--x11-display)\n");
        return 2;
    }
    return run(*options);
}
