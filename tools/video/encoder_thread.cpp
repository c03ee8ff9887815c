#include "tools/video/encoder_thread.h"

#include <new>

namespace love::video {

EncoderThread::EncoderThread(MediaWriter& writer) : writer_(writer), thread_([this] { run(); }) {}

EncoderThread::~EncoderThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void EncoderThread::frame(AVFrame& picture, std::int64_t index) {
    ffmpeg::FramePtr reference(av_frame_alloc());
    if (!reference || av_frame_ref(reference.get(), &picture) < 0) throw std::bad_alloc();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < kQueuedFrames || failed_ || stopping_; });
    if (failed_ || stopping_) return;
    queue_.push_back({std::move(reference), index, 0});
    changed_.notify_all();
}

void EncoderThread::showEnded(std::int64_t micros) {
    const std::lock_guard lock(mutex_);
    if (failed_ || stopping_) return;
    queue_.push_back({nullptr, 0, micros});
    changed_.notify_all();
}

bool EncoderThread::finish(std::int64_t frameCount) {
    std::unique_lock lock(mutex_);
    finishWith_ = frameCount;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_; });
    return !failed_;
}

std::string EncoderThread::error() const {
    const std::lock_guard lock(mutex_);
    // The writer is the thread's until it is done.
    return done_ ? writer_.error() : std::string();
}

void EncoderThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !queue_.empty() || finishWith_ || stopping_; });
        if (stopping_) break;
        if (queue_.empty()) {
            // Everything queued is written: the end of the file.
            lock.unlock();
            const bool finished = writer_.finish(*finishWith_);
            lock.lock();
            failed_ = failed_ || !finished;
            break;
        }
        Item item = std::move(queue_.front());
        queue_.pop_front();
        changed_.notify_all();
        lock.unlock();
        bool written = true;
        if (item.picture) {
            written = writer_.writeFrame(*item.picture, item.index);
            framesWritten_.fetch_add(1, std::memory_order_relaxed);
        } else {
            writer_.showEnded(item.endMicros);
        }
        item.picture.reset();
        lock.lock();
        if (!written) {
            failed_ = true;
            queue_.clear();
            changed_.notify_all();
            // Nothing more is written; wait for the owner to ask for the end or to stop.
            changed_.wait(lock, [&] { return finishWith_ || stopping_; });
            break;
        }
    }
    done_ = true;
    changed_.notify_all();
}

}  // namespace love::video
