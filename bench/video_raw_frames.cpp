// For the video benchmark: the frames and the sound love-show-video would encode, written raw
// (YUV 4:2:0 frames, 16-bit stereo samples), so that the ffmpeg command line can encode exactly
// the same input with the same settings. Prints those settings as ffmpeg arguments.
//
// usage: love-show-video-raw-frames WIDTH HEIGHT FPS mp4|webm FRAMES_FILE SOUND_FILE
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/video/backdrop.h"
#include "tools/video/encoder_settings.h"
#include "tools/video/frame_painter.h"
#include "tools/video/frame_sink.h"
#include "tools/video/music_track.h"
#include "tools/video/show_run.h"

namespace {

using namespace love::video;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

class RawFrames final : public FrameSink {
public:
    explicit RawFrames(std::FILE* out) : out_(out) {}

    void frame(AVFrame& picture, std::int64_t) override {
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? picture.height : picture.height / 2;
            const int bytes = plane == 0 ? picture.width : picture.width / 2;
            for (int y = 0; y < rows; ++y) {
                ok_ = ok_ && std::fwrite(picture.data[plane] + static_cast<std::ptrdiff_t>(y) * picture.linesize[plane],
                                         1, static_cast<std::size_t>(bytes), out_) == static_cast<std::size_t>(bytes);
            }
        }
    }
    void showEnded(std::int64_t) override {}
    bool ok() const { return ok_; }

private:
    std::FILE* out_;
    bool ok_ = true;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: love-show-video-raw-frames WIDTH HEIGHT FPS mp4|webm FRAMES_FILE SOUND_FILE\n", stderr);
        return 2;
    }
    const ShowRunSettings run{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), 0};
    const VideoFormat format{run.width, run.height, run.fps,
                             std::string(argv[4]) == "webm" ? Container::WebM : Container::Mp4};
    const File frames(std::fopen(argv[5], "wb"));
    const File sound(std::fopen(argv[6], "wb"));
    if (!frames || !sound) {
        std::fputs("love-show-video-raw-frames: cannot open the output files\n", stderr);
        return 1;
    }

    const love::platform::Size screen{run.width, run.height};
    FramePainter painter(screen, stretchToScreen(*carriedPhotograph(), screen));
    RawFrames sink(frames.get());
    const ShowRunResult result = runShow(run, &painter, &sink);
    if (!result.ok || !sink.ok()) {
        std::fprintf(stderr, "love-show-video-raw-frames: %s\n",
                     result.ok ? "cannot write the frames" : result.problem.c_str());
        return 1;
    }

    // The sound as the writer makes it: the music from time 0, faded out over the hold.
    std::optional<MusicTrack> music = MusicTrack::carried();
    music->fadeOutAfter(result.showEndMicros);
    std::vector<std::int16_t> pcm;
    music->render(0, music->sampleFramesFor(result.frames, run.fps), pcm);
    if (std::fwrite(pcm.data(), sizeof pcm[0], pcm.size(), sound.get()) != pcm.size()) return 1;

    std::printf("-f rawvideo -pix_fmt yuv420p -s %dx%d -r %d -i %s -f s16le -ar %d -ac %d -i %s", run.width, run.height,
                run.fps, argv[5], music->sampleRate(), music->channels(), argv[6]);
    for (const std::string& argument : ffmpegOutputArguments(format)) std::printf(" %s", argument.c_str());
    std::printf("\n");
    return 0;
}
