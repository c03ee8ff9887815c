// The video's picture: the board laid over the backdrop, with the backdrop wherever the board has
// the colour key, kept as one YUV 4:2:0 frame that is brought up to date only where the board
// changed since the last frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "tools/ffmpeg/ffmpeg_handles.h"

namespace love::video {

class FramePainter {
public:
    // backdrop: screen.width x screen.height pixels, 0x00RRGGBB. Before any board pixel arrives the
    // picture is the backdrop alone, as a board of nothing but the key colour would show it.
    FramePainter(platform::Size screen, std::vector<std::uint32_t> backdrop);
    FramePainter(const FramePainter&) = delete;
    FramePainter& operator=(const FramePainter&) = delete;

    // These board pixels (0x00RRGGBB) changed in `area`; key: the colour shown as see-through;
    // fillRgb: the area was filled with this one colour.
    void boardChanged(const platform::PixelView& board, platform::Rect area, std::optional<std::uint32_t> keyRgb,
                      std::optional<std::uint32_t> fillRgb = std::nullopt);

    // The current picture as a YUV 4:2:0 frame (BT.709, limited range). The painter keeps it and
    // changes it later: a user takes a reference of its own (av_frame_ref) and may keep that.
    AVFrame& currentFrame();

    // The composed picture, 0x00RRGGBB, row-major.
    const std::vector<std::uint32_t>& picture() const { return composed_; }

private:
    static constexpr std::int32_t kBandRows = 16;
    static constexpr int kRowAlignment = 64;

    SwsContext* converterFor(std::int32_t rows);
    void convertBand(std::int32_t band);
    // A frame of the right shape whose buffers come from the pool, so they are reused once the
    // encoder lets go of them instead of being allocated afresh for every changed frame.
    ffmpeg::FramePtr pooledFrame();

    platform::Size screen_;
    std::vector<std::uint32_t> backdrop_;
    std::vector<std::uint32_t> composed_;
    std::vector<bool> bandDirty_;  // by band of kBandRows rows
    bool anyDirty_ = true;
    ffmpeg::BufferPoolPtr pools_[3];
    int strides_[3] = {};
    ffmpeg::FramePtr frame_;
    ffmpeg::ScaleContextPtr fullBand_;
    ffmpeg::ScaleContextPtr lastBand_;  // the bottom band when the height is not a multiple of kBandRows
};

// How the frames are tagged, and how a reader converts them back.
inline constexpr AVColorSpace kColourSpace = AVCOL_SPC_BT709;
inline constexpr AVColorPrimaries kColourPrimaries = AVCOL_PRI_BT709;
inline constexpr AVColorTransferCharacteristic kColourTransfer = AVCOL_TRC_IEC61966_2_1;
inline constexpr AVColorRange kColourRange = AVCOL_RANGE_MPEG;

}  // namespace love::video
