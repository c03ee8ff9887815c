#include "tools/video/progress_line.h"

#include <unistd.h>

#include <algorithm>

namespace love::video {

std::string clockText(std::chrono::milliseconds duration) {
    const std::int64_t seconds = std::max<std::int64_t>(duration.count(), 0) / 1000;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

std::string sizeText(std::int64_t bytes) {
    char text[32];
    if (bytes >= 1'000'000) {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    } else if (bytes >= 1000) {
        std::snprintf(text, sizeof text, "%lld kB", static_cast<long long>(bytes / 1000));
    } else {
        std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
    }
    return text;
}

std::string progressText(std::int64_t done, std::int64_t total, std::chrono::milliseconds elapsed) {
    total = std::max<std::int64_t>(total, 1);
    done = std::clamp<std::int64_t>(done, 0, total);
    char text[128];
    std::snprintf(text, sizeof text, "%3lld%%  %lld/%lld frames  %s elapsed",
                  static_cast<long long>(done * 100 / total), static_cast<long long>(done),
                  static_cast<long long>(total), clockText(elapsed).c_str());
    std::string line = text;
    if (done > 0) {
        const auto left = std::chrono::milliseconds(elapsed.count() * (total - done) / done);
        line += "  " + clockText(left) + " left";
    }
    return line;
}

bool ProgressLine::isTerminal(std::FILE* out) { return isatty(fileno(out)) == 1; }

ProgressLine::ProgressLine(std::FILE* out, std::int64_t total, std::function<std::int64_t()> done)
    : out_(out), total_(total), done_(std::move(done)) {
    if (isTerminal(out_)) thread_ = std::thread([this] { run(); });
}

ProgressLine::~ProgressLine() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
    std::fputs("\r\x1b[K", out_);  // the line goes; the final line takes its place
    std::fflush(out_);
}

void ProgressLine::run() {
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping_; })) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
        const std::string line = "\rlove-show-video: " + progressText(done_(), total_, elapsed) + "\x1b[K";
        std::fputs(line.c_str(), out_);
        std::fflush(out_);
    }
}

}  // namespace love::video
