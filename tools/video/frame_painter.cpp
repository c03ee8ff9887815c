#include "tools/video/frame_painter.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavutil/macros.h>
#include <libavutil/pixfmt.h>
}

namespace love::video {

FramePainter::FramePainter(platform::Size screen, std::vector<std::uint32_t> backdrop)
    : screen_(screen),
      backdrop_(std::move(backdrop)),
      composed_(backdrop_),
      bandDirty_(static_cast<std::size_t>((screen.height + kBandRows - 1) / kBandRows), true) {
    if (screen.width < 2 || screen.height < 2 || screen.width % 2 != 0 || screen.height % 2 != 0 ||
        backdrop_.size() != static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height)) {
        throw std::invalid_argument("frame painter: the screen must have even sides and the backdrop its size");
    }
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? screen.width : screen.width / 2;
        const int rows = plane == 0 ? screen.height : screen.height / 2;
        strides_[plane] = FFALIGN(width, kRowAlignment);
        // Room past the last row for encoders that read whole vectors.
        pools_[plane].reset(
            av_buffer_pool_init(static_cast<std::size_t>(strides_[plane]) * rows + kRowAlignment, av_buffer_alloc));
        if (!pools_[plane]) throw std::bad_alloc();
    }
    frame_ = pooledFrame();
}

ffmpeg::FramePtr FramePainter::pooledFrame() {
    ffmpeg::FramePtr frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = screen_.width;
    frame->height = screen_.height;
    frame->colorspace = kColourSpace;
    frame->color_primaries = kColourPrimaries;
    frame->color_trc = kColourTransfer;
    frame->color_range = kColourRange;
    for (int plane = 0; plane < 3; ++plane) {
        frame->buf[plane] = av_buffer_pool_get(pools_[plane].get());
        if (frame->buf[plane] == nullptr) throw std::bad_alloc();
        frame->data[plane] = frame->buf[plane]->data;
        frame->linesize[plane] = strides_[plane];
    }
    return frame;
}

void FramePainter::boardChanged(const platform::PixelView& board, platform::Rect area,
                                std::optional<std::uint32_t> keyRgb, std::optional<std::uint32_t> fillRgb) {
    if (board.pixels == nullptr) return;
    const std::int32_t left = std::max(area.x, 0);
    const std::int32_t top = std::max(area.y, 0);
    const std::int32_t right = std::min({area.x + std::max(area.width, 0), board.width, screen_.width});
    const std::int32_t bottom = std::min({area.y + std::max(area.height, 0), board.height, screen_.height});
    if (left >= right || top >= bottom) return;
    const auto width = static_cast<std::size_t>(right - left);
    for (std::int32_t y = top; y < bottom; ++y) {
        const std::size_t start =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(screen_.width) + static_cast<std::size_t>(left);
        std::uint32_t* target = &composed_[start];
        if (fillRgb && keyRgb && (*fillRgb & 0x00FFFFFFu) == *keyRgb) {
            // A clear: the backdrop shows through all of it.
            std::copy_n(&backdrop_[start], width, target);
        } else if (fillRgb) {
            std::fill_n(target, width, *fillRgb & 0x00FFFFFFu);
        } else {
            const std::uint32_t* source = &board.at(left, y);
            const std::uint32_t* behind = &backdrop_[start];
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = source[x] & 0x00FFFFFFu;
                target[x] = keyRgb && pixel == *keyRgb ? behind[x] : pixel;
            }
        }
    }
    for (std::int32_t band = top / kBandRows; band <= (bottom - 1) / kBandRows; ++band) {
        bandDirty_[static_cast<std::size_t>(band)] = true;
    }
    anyDirty_ = true;
}

SwsContext* FramePainter::converterFor(std::int32_t rows) {
    ffmpeg::ScaleContextPtr& slot = rows == kBandRows ? fullBand_ : lastBand_;
    if (!slot) {
        slot.reset(sws_getContext(screen_.width, rows, AV_PIX_FMT_BGR0, screen_.width, rows, AV_PIX_FMT_YUV420P,
                                  SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
        if (!slot) throw std::runtime_error("no colour converter for this size");
        // RGB in full range to BT.709 YUV in limited range, as the frames are tagged.
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(slot.get(), coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    }
    return slot.get();
}

void FramePainter::convertBand(std::int32_t band) {
    const std::int32_t top = band * kBandRows;
    const std::int32_t rows = std::min(kBandRows, screen_.height - top);
    const auto* source = reinterpret_cast<const std::uint8_t*>(
        &composed_[static_cast<std::size_t>(top) * static_cast<std::size_t>(screen_.width)]);
    const std::uint8_t* sources[4] = {source, nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {screen_.width * 4, 0, 0, 0};
    // Bands start on even rows, so each band's chroma rows are its own.
    std::uint8_t* targets[4] = {frame_->data[0] + static_cast<std::ptrdiff_t>(top) * frame_->linesize[0],
                                frame_->data[1] + static_cast<std::ptrdiff_t>(top / 2) * frame_->linesize[1],
                                frame_->data[2] + static_cast<std::ptrdiff_t>(top / 2) * frame_->linesize[2], nullptr};
    const int targetStrides[4] = {frame_->linesize[0], frame_->linesize[1], frame_->linesize[2], 0};
    sws_scale(converterFor(rows), sources, sourceStrides, 0, rows, targets, targetStrides);
}

AVFrame& FramePainter::currentFrame() {
    if (!anyDirty_) return *frame_;
    // Someone may still hold the last frame: then it is copied, not changed under them.
    if (!av_frame_is_writable(frame_.get())) {
        ffmpeg::FramePtr fresh = pooledFrame();
        if (av_frame_copy(fresh.get(), frame_.get()) < 0) throw std::bad_alloc();
        frame_ = std::move(fresh);
    }
    for (std::size_t band = 0; band < bandDirty_.size(); ++band) {
        if (!bandDirty_[band]) continue;
        convertBand(static_cast<std::int32_t>(band));
        bandDirty_[band] = false;
    }
    anyDirty_ = false;
    return *frame_;
}

}  // namespace love::video
