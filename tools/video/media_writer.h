// Encodes the frames and the music and writes them into one file: H.264 and AAC in MP4 with the
// index at the front, or VP9 and Opus in WebM. Not thread-safe: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/ffmpeg/ffmpeg_handles.h"
#include "tools/video/encoder_settings.h"
#include "tools/video/music_track.h"
#include "tools/video/sound_frames.h"

namespace love::video {

class MediaWriter {
public:
    // Opens `path` and writes the file's header; null, with the reason in `error`, when it cannot.
    // Without music the video has no sound track.
    static std::unique_ptr<MediaWriter> open(const std::string& path, const VideoFormat& format,
                                             std::optional<MusicTrack> music, std::string& error);
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // Frame `index` (at index / fps), with the sound up to its time. False once anything failed.
    bool writeFrame(AVFrame& picture, std::int64_t index);
    // The show ended at this video time: the sound fades out over the hold that follows.
    void showEnded(std::int64_t micros);
    // The rest of the sound up to the end of frameCount frames, everything the encoders still
    // hold, the index, and the file closed. False, with error(), when any of it failed.
    bool finish(std::int64_t frameCount);

    const std::string& error() const { return error_; }

private:
    class Stream;

    MediaWriter() = default;
    bool writeSoundUntil(std::int64_t sampleFrame);
    bool fail(const std::string& what, int code);

    VideoFormat format_;
    ffmpeg::FormatContextPtr container_;
    std::unique_ptr<Stream> video_;
    std::unique_ptr<Stream> sound_;
    std::optional<MusicTrack> music_;
    SoundFrames soundFrames_;
    std::vector<std::int16_t> pcm_;
    std::int64_t musicFramesDone_ = 0;  // at the music's rate
    bool failed_ = false;
    std::string error_;
};

}  // namespace love::video
