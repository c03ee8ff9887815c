#include "tools/video/show_recorder.h"

#include "runtime/runtime.h"
#include "windows/descriptions.h"

namespace love::video {

ShowRecorder::ShowRecorder(platform::headless::HeadlessPlatform& platform, VideoTimeline timeline,
                           FramePainter* painter, FrameSink* sink)
    : platform_(platform), timeline_(timeline), painter_(painter), sink_(sink) {}

void ShowRecorder::listenForMusic() {
    platform_.setAudio(
        true,
        [this](std::span<const std::uint8_t>, platform::AudioDoneCallback) -> std::unique_ptr<platform::AudioOutput> {
            if (!musicStartMs_) {
                musicStartMs_ = platform_.now();
                timeline_.setOrigin(*musicStartMs_);
            }
            return nullptr;
        });
}

void ShowRecorder::findBoard() {
    // Looked up while the show plays; its pixels stay with the backend until the run is over.
    if (board_ != 0 || !runtime::hasRuntime() || !runtime::runtime().isLoaded(windows::kShowWindow)) return;
    board_ = runtime::nativeHandle(windows::kShowWindow, windows::kShowBoard);
    const platform::NativeHandle window = runtime::nativeHandle(windows::kShowWindow);
    if (platform_.isColourKeyed(window)) {
        const std::uint32_t colorref = platform_.colourKey(window);  // 0x00BBGGRR
        keyRgb_ = ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
    }
}

void ShowRecorder::recordFramesBefore(std::int64_t micros) {
    const std::int64_t due = timeline_.framesBefore(micros);
    for (; framesRecorded_ < due; ++framesRecorded_) {
        if (painter_ != nullptr && sink_ != nullptr) sink_->frame(painter_->currentFrame(), framesRecorded_);
    }
}

void ShowRecorder::catchUp() {
    findBoard();
    recordFramesBefore(timeline_.micros(platform_.now()));
    const std::vector<platform::headless::Presentation>& presented = platform_.presentations();
    if (painter_ != nullptr && board_ != 0) {
        const platform::PixelView board = platform_.pixels(board_);
        for (std::size_t i = presentationsSeen_; i < presented.size(); ++i) {
            if (presented[i].handle == board_)
                painter_->boardChanged(board, presented[i].area, keyRgb_, presented[i].fillRgb);
        }
    }
    presentationsSeen_ = presented.size();
}

void ShowRecorder::pictureDrawn(std::uint32_t, std::int32_t, std::int32_t) { catchUp(); }

void ShowRecorder::writePositionSet(std::int32_t, std::int32_t) { catchUp(); }

void ShowRecorder::lineWritten(std::int32_t, std::int32_t, std::string_view) { catchUp(); }

void ShowRecorder::cleared(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    // The clear is seen once it has taken its time.
    timeline_.addClear();
    catchUp();
}

void ShowRecorder::delayed(std::int32_t) { catchUp(); }

void ShowRecorder::programEnded(int) {
    catchUp();
    const std::int64_t end = timeline_.micros(platform_.now());
    endMicros_ = end;
    if (sink_ != nullptr) sink_->showEnded(end);
    recordFramesBefore(end + VideoTimeline::kHoldMicros);
}

}  // namespace love::video
