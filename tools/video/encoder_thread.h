// Encodes on a thread of its own while the next frames are made: the frames wait in a short
// queue (the recorder waits when it is full), and the writer works through them in order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tools/video/frame_sink.h"
#include "tools/video/media_writer.h"

namespace love::video {

class EncoderThread final : public FrameSink {
public:
    static constexpr std::size_t kQueuedFrames = 4;

    explicit EncoderThread(MediaWriter& writer);
    ~EncoderThread() override;  // stops the thread; a file not finished stays unfinished
    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;

    // FrameSink. After a failure the frames are dropped: the run goes on to its end quickly and
    // finish() reports the failure.
    void frame(AVFrame& picture, std::int64_t index) override;
    void showEnded(std::int64_t micros) override;

    // Waits until every queued frame is written, then finishes the file; false on any failure.
    bool finish(std::int64_t frameCount);
    std::string error() const;
    std::int64_t framesWritten() const { return framesWritten_.load(std::memory_order_relaxed); }

private:
    struct Item {
        ffmpeg::FramePtr picture;  // null: the show's end
        std::int64_t index = 0;
        std::int64_t endMicros = 0;
    };

    void run();

    MediaWriter& writer_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    std::optional<std::int64_t> finishWith_;  // set once: the frame count to finish with
    bool stopping_ = false;
    bool done_ = false;
    bool failed_ = false;
    std::atomic<std::int64_t> framesWritten_{0};
    std::thread thread_;
};

}  // namespace love::video
