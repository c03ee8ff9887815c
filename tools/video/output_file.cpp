#include "tools/video/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace love::video {
namespace {

// The temporary file a signal handler removes: a fixed buffer, as a handler may not allocate.
char pendingPath[4096] = {};
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[sizeof kCleanedSignals / sizeof kCleanedSignals[0]];

extern "C" void removePendingAndDie(int signal) {
    if (pendingPath[0] != '\0') unlink(pendingPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void watchSignals(const std::string& temporary) {
    std::snprintf(pendingPath, sizeof pendingPath, "%s", temporary.c_str());
    struct sigaction action {};
    action.sa_handler = &removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCleanedSignals); ++i) {
        sigaction(kCleanedSignals[i], &action, &previousActions[i]);
    }
}

void unwatchSignals() {
    for (std::size_t i = 0; i < std::size(kCleanedSignals); ++i)
        sigaction(kCleanedSignals[i], &previousActions[i], nullptr);
    pendingPath[0] = '\0';
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputFile::OutputFile(std::string path, std::string temporary)
    : path_(std::move(path)), temporary_(std::move(temporary)) {}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, std::string& error) {
    const std::string folder = folderOf(path);
    const std::string name = nameOf(path);
    if (name.empty()) {
        error = "'" + path + "' names a folder, not a file";
        return nullptr;
    }
    // Found now rather than after the whole export, when the finished file could not take the name.
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        error = "'" + path + "' is a folder";
        return nullptr;
    }
    if (path.size() + 16 >= sizeof pendingPath) {
        error = "the path '" + path + "' is too long";
        return nullptr;
    }
    std::string pattern = folder + "/." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int descriptor = mkstemp(buffer.data());
    if (descriptor < 0) {
        error = "cannot create a file in '" + folder + "': " + std::strerror(errno);
        return nullptr;
    }
    std::string temporary(buffer.data());
    // The finished file gets the permissions any new file would get, not mkstemp's private ones.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    close(descriptor);
    watchSignals(temporary);
    return std::unique_ptr<OutputFile>(new OutputFile(path, std::move(temporary)));
}

OutputFile::~OutputFile() {
    if (!committed_) unlink(temporary_.c_str());
    unwatchSignals();
}

bool OutputFile::commit(std::string& error) {
    const int descriptor = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || fsync(descriptor) != 0) {
        error = "cannot write '" + path_ + "': " + std::strerror(errno);
        if (descriptor >= 0) close(descriptor);
        return false;
    }
    close(descriptor);
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = "cannot name the finished file '" + path_ + "': " + std::strerror(errno);
        return false;
    }
    committed_ = true;
    return true;
}

std::int64_t fileSize(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return -1;
    return static_cast<std::int64_t>(status.st_size);
}

}  // namespace love::video
