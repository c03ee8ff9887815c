// The progress line on a terminal, and the texts of the final line.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace love::video {

// "  42%  780/1860 frames  0:12 elapsed  0:16 left"; the time left once anything is done.
std::string progressText(std::int64_t done, std::int64_t total, std::chrono::milliseconds elapsed);
// "m:ss", or "h:mm:ss" from an hour on.
std::string clockText(std::chrono::milliseconds duration);
// "12.3 MB", "850 kB", "512 bytes" (powers of 1000).
std::string sizeText(std::int64_t bytes);

// Redraws the progress line on `out` at most 10 times a second from a thread of its own, until
// it is destroyed; then clears it. Nothing at all unless `out` is a terminal.
class ProgressLine {
public:
    ProgressLine(std::FILE* out, std::int64_t total, std::function<std::int64_t()> done);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    static bool isTerminal(std::FILE* out);

private:
    void run();

    std::FILE* out_;
    std::int64_t total_;
    std::function<std::int64_t()> done_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace love::video
