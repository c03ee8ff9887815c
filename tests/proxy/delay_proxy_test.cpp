// The delay proxy between a stand-in server and its clients: what the server sends is held the set
// time and keeps its order and its descriptors, what a client sends goes through at once, either
// side's end ends the connection without a busy wait, and as an X display it leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "owned_fd.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using love::tests::Fd;

struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = std::filesystem::temp_directory_path() / "love-proxy-test.XXXXXX";
        path = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// PATH, or with a leading '@' that name in the abstract namespace.
Fd connectTo(const std::string& path) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address = addressOf(path);
    if (path[0] == '@') address.sun_path[0] = '\0';
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) return {};
    return fd;
}

// A file holding `text`, as a keymap or an shm pool is passed.
Fd memoryFile(const std::string& text) {
    Fd fd(::memfd_create("love-proxy-test", MFD_CLOEXEC));
    EXPECT_EQ(::write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    return fd;
}

std::string contentOf(int fd) {
    std::string text(64, '\0');
    const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

void sendWith(int socket, const std::string& bytes, const std::vector<int>& fds = {}) {
    iovec io{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    std::vector<char> control(CMSG_SPACE(sizeof(int) * fds.size()));
    if (!fds.empty()) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    ASSERT_EQ(::sendmsg(socket, &message, MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// What one read brought, and when.
struct Received {
    std::string bytes;
    std::vector<Fd> fds;
    Clock::time_point at;
    bool ended = false;  // the peer closed
    bool timedOut = false;
};

Received receive(int socket, milliseconds timeout = milliseconds(5000)) {
    Received received;
    pollfd waiting{socket, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) != 1) {
        received.timedOut = true;
        return received;
    }
    char bytes[65536];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 16)];
    iovec io{bytes, sizeof(bytes)};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const ssize_t got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    received.at = Clock::now();
    received.ended = got <= 0;
    if (got > 0) received.bytes.assign(bytes, static_cast<std::size_t>(got));
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        for (std::size_t i = 0; i < (header->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            received.fds.emplace_back(fd);
        }
    }
    return received;
}

// The stand-in display server: a listening socket that accepts the proxy's connections.
struct Server {
    std::string path;
    Fd listening;
    explicit Server(const std::string& folder) : path(folder + "/server") {
        listening = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un address = addressOf(path);
        EXPECT_EQ(::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(listening.get(), 4), 0);
    }
    Fd accept() {
        pollfd waiting{listening.get(), POLLIN, 0};
        if (::poll(&waiting, 1, 5000) != 1) return {};
        return Fd(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }
};

// The proxy as a child process, ended with SIGTERM when the test is done with it.
class Proxy {
public:
    explicit Proxy(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        Fd readEnd(out[0]), writeEnd(out[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
        std::vector<std::string> all{LOVE_DELAY_PROXY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, LOVE_DELAY_PROXY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        writeEnd = Fd();
        // Its first line says where it listens; none comes when it refuses to start.
        pollfd waiting{readEnd.get(), POLLIN, 0};
        char text[256] = {};
        if (pid_ > 0 && ::poll(&waiting, 1, 5000) == 1) {
            const ssize_t got = ::read(readEnd.get(), text, sizeof(text) - 1);
            if (got > 0) name_.assign(text, static_cast<std::size_t>(got));
            if (!name_.empty() && name_.back() == '\n') name_.pop_back();
        }
    }
    ~Proxy() { stop(); }

    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }

    // Ends it; its exit status, or -1.
    int stop() {
        if (pid_ <= 0) return status_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) status_ = WEXITSTATUS(status);
        pid_ = -1;
        return status_;
    }

    // Seconds of CPU time it has used.
    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
        }
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string name_;
};

class DelayProxy : public ::testing::Test {
protected:
    TempDir dir;
    Server server{dir.path};

    std::vector<std::string> args(int delayMs) {
        return {"--delay-ms", std::to_string(delayMs), "--connect", server.path, "--listen", dir.path + "/proxy"};
    }
};

TEST_F(DelayProxy, HoldsWhatTheServerSendsTheDelayInOrderWithItsDescriptors) {
    constexpr milliseconds kDelay(200);
    Proxy proxy(args(kDelay.count()));
    ASSERT_EQ(proxy.name(), dir.path + "/proxy");
    Fd client = connectTo(proxy.name());
    Fd toClient = server.accept();
    ASSERT_GE(toClient.get(), 0);

    Fd keymap = memoryFile("keymap"), second = memoryFile("second file");
    const Clock::time_point first = Clock::now();
    sendWith(toClient.get(), "first", {keymap.get(), second.get()});
    std::this_thread::sleep_for(milliseconds(50));
    const Clock::time_point then = Clock::now();
    sendWith(toClient.get(), "then");

    Received one = receive(client.get());
    ASSERT_FALSE(one.timedOut);
    EXPECT_EQ(one.bytes, "first");
    EXPECT_GE(one.at - first, kDelay);
    ASSERT_EQ(one.fds.size(), 2u);
    EXPECT_EQ(contentOf(one.fds[0].get()), "keymap");
    EXPECT_EQ(contentOf(one.fds[1].get()), "second file");

    Received two = receive(client.get());
    ASSERT_FALSE(two.timedOut);
    EXPECT_EQ(two.bytes, "then");
    EXPECT_GE(two.at - then, kDelay);
    EXPECT_LT(two.at - then, kDelay + milliseconds(2000));
    EXPECT_TRUE(two.fds.empty());
}

TEST_F(DelayProxy, PassesWhatAClientSendsAtOnceWithItsDescriptors) {
    constexpr milliseconds kDelay(3000);
    Proxy proxy(args(kDelay.count()));
    Fd client = connectTo(proxy.name());
    Fd fromClient = server.accept();
    ASSERT_GE(fromClient.get(), 0);

    Fd pool = memoryFile("shm pool");
    const Clock::time_point sent = Clock::now();
    sendWith(client.get(), "create_pool", {pool.get()});
    Received got = receive(fromClient.get());
    ASSERT_FALSE(got.timedOut);
    EXPECT_EQ(got.bytes, "create_pool");
    EXPECT_LT(got.at - sent, kDelay / 2);
    ASSERT_EQ(got.fds.size(), 1u);
    EXPECT_EQ(contentOf(got.fds[0].get()), "shm pool");
}

TEST_F(DelayProxy, AServerThatEndsStillDeliversWhatItSentThenEndsTheClientWithoutSpinning) {
    constexpr milliseconds kDelay(1000);
    Proxy proxy(args(kDelay.count()));
    Fd client = connectTo(proxy.name());
    {
        Fd toClient = server.accept();
        ASSERT_GE(toClient.get(), 0);
        sendWith(toClient.get(), "last words");
    }
    const Clock::time_point closed = Clock::now();
    Received words = receive(client.get());
    EXPECT_EQ(words.bytes, "last words");
    EXPECT_GE(words.at - closed, kDelay - milliseconds(50));
    EXPECT_TRUE(receive(client.get()).ended);
    // The second it held the words with the server gone, it slept.
    EXPECT_LT(proxy.cpuSeconds(), 0.3);
}

TEST_F(DelayProxy, AClientThatEndsEndsOnlyItsOwnServerConnection) {
    Proxy proxy(args(100));
    Fd first = connectTo(proxy.name());
    Fd fromFirst = server.accept();
    Fd second = connectTo(proxy.name());
    Fd fromSecond = server.accept();
    ASSERT_GE(fromSecond.get(), 0);

    sendWith(first.get(), "bye");
    first = Fd();
    EXPECT_EQ(receive(fromFirst.get()).bytes, "bye");
    EXPECT_TRUE(receive(fromFirst.get()).ended);

    sendWith(second.get(), "still here");
    EXPECT_EQ(receive(fromSecond.get()).bytes, "still here");
    sendWith(fromSecond.get(), "so am I");
    EXPECT_EQ(receive(second.get()).bytes, "so am I");
}

TEST_F(DelayProxy, ABurstLargerThanTheSocketsHoldReachesASlowReaderWhole) {
    Proxy proxy(args(20));
    Fd client = connectTo(proxy.name());
    Fd toClient = server.accept();
    ASSERT_GE(toClient.get(), 0);
    std::string burst(4 << 20, '\0');
    for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<char>(i * 7 / 3);
    for (std::size_t sent = 0; sent < burst.size();) {
        const ssize_t n = ::send(toClient.get(), burst.data() + sent, burst.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        sent += static_cast<std::size_t>(n);
    }
    std::this_thread::sleep_for(milliseconds(300));  // the proxy's writes to the client fill up
    std::string got;
    while (got.size() < burst.size()) {
        Received part = receive(client.get());
        ASSERT_FALSE(part.timedOut || part.ended) << got.size() << " bytes came";
        got += part.bytes;
    }
    EXPECT_TRUE(got == burst);
}

TEST_F(DelayProxy, TakesAFreeX11DisplayAndLeavesNothingBehind) {
    Proxy proxy({"--delay-ms", "10", "--connect", server.path, "--x11-display"});
    ASSERT_FALSE(proxy.name().empty());
    const std::string socket = "/tmp/.X11-unix/X" + proxy.name(), lock = "/tmp/.X" + proxy.name() + "-lock";
    std::ifstream lockFile(lock);
    pid_t holder = 0;
    lockFile >> holder;
    EXPECT_EQ(holder, proxy.pid());

    // X clients try the abstract name first, then the file.
    for (const std::string& name : {"@" + socket, socket}) {
        Fd client = connectTo(name);
        Fd fromClient = server.accept();
        ASSERT_GE(fromClient.get(), 0) << name;
        sendWith(client.get(), std::string("l\0\x0b\0", 4));  // how an X client begins
        EXPECT_EQ(receive(fromClient.get()).bytes.size(), 4u) << name;
    }

    EXPECT_EQ(proxy.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_LT(connectTo("@" + socket).get(), 0);
}

TEST(DelayProxyUsage, RefusesWhatItCannotServe) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--connect", "/nonexistent", "--listen", dir.path + "/a"},                                // no delay
        {"--delay-ms", "-5", "--connect", "/nonexistent", "--listen", dir.path + "/b"},            // negative
        {"--delay-ms", "30ms", "--connect", "/nonexistent", "--listen", dir.path + "/c"},          // not a number
        {"--delay-ms", "30", "--listen", dir.path + "/d"},                                         // nowhere to go
        {"--delay-ms", "30", "--connect", "/x", "--listen", dir.path + "/e", "--x11-display"},     // both
        {"--delay-ms", "30", "--connect", "/x", "--listen", dir.path + "/no/such/folder/socket"},  // cannot listen
    };
    for (const auto& arguments : cases) {
        Proxy proxy(arguments);
        EXPECT_TRUE(proxy.name().empty()) << arguments[1];
        EXPECT_NE(proxy.stop(), 0) << arguments[1];
    }
}

}  // namespace
