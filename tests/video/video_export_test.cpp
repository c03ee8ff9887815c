// Whole exports by love-show-video, read back with FFmpeg's libraries: the streams, the length,
// the picture against the trace tool's board, the wipe, the sound against the carried music, and
// the failures that must leave no file behind.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "tools/card/music_decoder.h"
#include "tools/ffmpeg/ffmpeg_handles.h"
#include "tools/video/backdrop.h"
#include "tools/video/music_track.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace love::video {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 10;

struct ProgramRun {
    int exitCode = -1;
    std::string stderrText;
};

// Runs a program; `fileLimit` bytes, if given, is the most it may write to any file.
ProgramRun runProgram(const std::vector<std::string>& arguments, std::optional<rlim_t> fileLimit = std::nullopt) {
    const fs::path errors = fs::path(::testing::TempDir()) / ("stderr_" + std::to_string(getpid()));
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        if (fileLimit) {
            // A full disk, as far as the program can tell: writes past the limit fail.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*fileLimit, *fileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    {
        std::ifstream in(errors);
        run.stderrText.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove(errors);
    return run;
}

std::string capture(const std::vector<std::string>& arguments) {
    const fs::path out = fs::path(::testing::TempDir()) / ("stdout_" + std::to_string(getpid()));
    std::string command;
    for (const std::string& argument : arguments) command += "'" + argument + "' ";
    EXPECT_EQ(std::system((command + "> '" + out.string() + "'").c_str()), 0) << command;
    std::string text;
    {
        std::ifstream in(out);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove(out);
    return text;
}

struct StreamInfo {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int profile = 0;
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 1};
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
};

struct MediaInfo {
    std::map<AVMediaType, StreamInfo> streams;
    double seconds = 0;
};

MediaInfo probe(const std::string& path) {
    MediaInfo info;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return info;
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        avformat_close_input(&raw);
        return info;
    }
    info.seconds = static_cast<double>(raw->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        const AVStream& stream = *raw->streams[i];
        StreamInfo s;
        s.codec = stream.codecpar->codec_id;
        s.profile = stream.codecpar->profile;
        s.width = stream.codecpar->width;
        s.height = stream.codecpar->height;
        s.frameRate = stream.avg_frame_rate;
        s.sampleRate = stream.codecpar->sample_rate;
        s.channels = stream.codecpar->ch_layout.nb_channels;
        s.seconds =
            stream.duration == AV_NOPTS_VALUE ? 0 : static_cast<double>(stream.duration) * av_q2d(stream.time_base);
        info.streams[stream.codecpar->codec_type] = s;
    }
    avformat_close_input(&raw);
    return info;
}

// Decodes one stream of the file and hands each frame on.
void decode(const std::string& path, AVMediaType type, const std::function<void(const AVFrame&)>& take) {
    AVFormatContext* raw = nullptr;
    ASSERT_GE(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(raw, nullptr), 0);
    const int index = av_find_best_stream(raw, type, -1, -1, nullptr, 0);
    ASSERT_GE(index, 0);
    const AVCodec* codec = avcodec_find_decoder(raw->streams[index]->codecpar->codec_id);
    love::ffmpeg::CodecContextPtr context(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(context.get(), raw->streams[index]->codecpar);
    context->pkt_timebase = raw->streams[index]->time_base;
    ASSERT_GE(avcodec_open2(context.get(), codec, nullptr), 0);
    love::ffmpeg::PacketPtr packet(av_packet_alloc());
    love::ffmpeg::FramePtr frame(av_frame_alloc());
    const auto drain = [&] {
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            take(*frame);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(context.get(), packet.get());
            drain();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(context.get(), nullptr);
    drain();
    avformat_close_input(&raw);
}

using Pixels = std::vector<std::uint32_t>;  // 0x00RRGGBB

// The pictures of these frame numbers (in display order), as RGB.
std::map<std::int64_t, Pixels> pictures(const std::string& path, const std::vector<std::int64_t>& wanted) {
    std::map<std::int64_t, Pixels> found;
    std::int64_t number = 0;
    decode(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame& frame) {
        const std::int64_t at = number++;
        if (std::find(wanted.begin(), wanted.end(), at) == wanted.end()) return;
        love::ffmpeg::ScaleContextPtr toRgb(
            sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
                           frame.height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr));
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(toRgb.get(), coefficients, frame.color_range == AVCOL_RANGE_JPEG, coefficients, 1, 0,
                                 1 << 16, 1 << 16);
        Pixels rgb(static_cast<std::size_t>(frame.width) * frame.height);
        std::uint8_t* targets[4] = {reinterpret_cast<std::uint8_t*>(rgb.data()), nullptr, nullptr, nullptr};
        const int strides[4] = {frame.width * 4, 0, 0, 0};
        sws_scale(toRgb.get(), frame.data, frame.linesize, 0, frame.height, targets, strides);
        for (std::uint32_t& p : rgb) p &= 0x00FFFFFFu;
        found[at] = std::move(rgb);
    });
    return found;
}

// The sound mixed to mono, as floats at the stream's rate.
std::vector<float> monoSound(const std::string& path) {
    std::vector<float> mono;
    decode(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame& frame) {
        const int channels = frame.ch_layout.nb_channels;
        for (int i = 0; i < frame.nb_samples; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) {
                switch (frame.format) {
                    case AV_SAMPLE_FMT_FLTP:
                        sum += reinterpret_cast<const float*>(frame.extended_data[c])[i];
                        break;
                    case AV_SAMPLE_FMT_FLT:
                        sum += reinterpret_cast<const float*>(frame.extended_data[0])[i * channels + c];
                        break;
                    default:
                        ADD_FAILURE() << "sample format " << frame.format;
                        return;
                }
            }
            mono.push_back(sum / static_cast<float>(channels));
        }
    });
    return mono;
}

struct Match {
    double correlation = -1;
    std::int64_t lag = 0;
};

// The best correlation of stereo 16-bit music with the mono sound from sample `from` on, over
// shifts of up to `lags` samples either way.
Match bestMatch(const std::vector<float>& sound, std::int64_t from, const std::vector<std::int16_t>& music,
                std::int64_t lags) {
    const auto length = static_cast<std::int64_t>(music.size() / 2);
    Match best;
    if (from - lags < 0 || sound.size() < static_cast<std::size_t>(from + length + lags)) {
        ADD_FAILURE() << "the sound is too short";
        return best;
    }
    for (std::int64_t lag = -lags; lag <= lags; ++lag) {
        double dot = 0, musicEnergy = 0, soundEnergy = 0;
        for (std::int64_t i = 0; i < length; ++i) {
            const double m = (music[2 * i] + music[2 * i + 1]) / 65536.0;
            const double s = sound[static_cast<std::size_t>(from + i + lag)];
            dot += m * s;
            musicEnergy += m * m;
            soundEnergy += s * s;
        }
        const double correlation = dot / std::sqrt(musicEnergy * soundEnergy + 1e-12);
        if (correlation > best.correlation) best = {correlation, lag};
    }
    return best;
}

// Mean absolute difference per channel, over the pixels of a region (fractions of the size).
double difference(const Pixels& a, const Pixels& b, double left = 0, double top = 0, double right = 1,
                  double bottom = 1) {
    double sum = 0;
    std::int64_t count = 0;
    for (int y = static_cast<int>(top * kHeight); y < static_cast<int>(bottom * kHeight); ++y) {
        for (int x = static_cast<int>(left * kWidth); x < static_cast<int>(right * kWidth); ++x) {
            const std::uint32_t p = a[static_cast<std::size_t>(y) * kWidth + x];
            const std::uint32_t q = b[static_cast<std::size_t>(y) * kWidth + x];
            for (int shift = 0; shift < 24; shift += 8) {
                sum += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
            }
            count += 3;
        }
    }
    return count == 0 ? 0 : sum / static_cast<double>(count);
}

// The share of 4 x 4 blocks whose average colours differ plainly (by more than 24 in some
// channel): compression blurs the sprites' fine edges, but over a block that evens out, while a
// letter drawn or missing does not.
double plainlyDifferent(const Pixels& a, const Pixels& b) {
    constexpr int kBlock = 4;
    std::int64_t differing = 0;
    std::int64_t blocks = 0;
    for (int top = 0; top + kBlock <= kHeight; top += kBlock) {
        for (int left = 0; left + kBlock <= kWidth; left += kBlock) {
            int sums[3] = {};
            for (int y = top; y < top + kBlock; ++y) {
                for (int x = left; x < left + kBlock; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
                    for (int c = 0; c < 3; ++c) {
                        sums[c] +=
                            static_cast<int>((a[i] >> (8 * c)) & 0xFF) - static_cast<int>((b[i] >> (8 * c)) & 0xFF);
                    }
                }
            }
            ++blocks;
            if (std::any_of(std::begin(sums), std::end(sums),
                            [](int sum) { return std::abs(sum) > 24 * kBlock * kBlock; })) {
                ++differing;
            }
        }
    }
    return static_cast<double>(differing) / static_cast<double>(blocks);
}

// The trace tool's board at a program time, laid over the backdrop where it is white.
Pixels boardOverBackdrop(const fs::path& png, const Pixels& backdrop) {
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    const std::optional<runtime::Picture> board = decodeBackdrop(bytes);
    EXPECT_TRUE(board && board->width == kWidth && board->height == kHeight) << png;
    if (!board) return backdrop;
    Pixels out = backdrop;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (board->pixels[i] != 0xFFFFFFu) out[i] = board->pixels[i];
    }
    return out;
}

class VideoExport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each test runs in a process of its own, and CTest runs them side by side.
        folder_ = new fs::path(fs::path(::testing::TempDir()) / ("video_export_" + std::to_string(getpid())));
        fs::remove_all(*folder_);
        fs::create_directories(*folder_);
        // A tick near the clock's wrap: the random roses must fall as the trace tool's fall.
        rows_ = new std::string(
            capture({LOVE_TRACE_TOOL, "--screen", "320x240", "--tick", kTick, "--png", "12000",
                     (*folder_ / "at12000.png").string(), "--png", "11800", (*folder_ / "at11800.png").string(),
                     "--png", "46000", (*folder_ / "at46000.png").string()}));
        capture({LOVE_TRACE_TOOL, "--screen", "320x240", "--png", "46000", (*folder_ / "at46000_tick0.png").string()});
        export_ = new ProgramRun(
            runProgram({LOVE_VIDEO_TOOL, "--screen", "320x240", "--fps", "10", "--tick", kTick, video().string()}));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*folder_);
        delete export_;
        delete rows_;
        delete folder_;
    }

    static constexpr const char* kTick = "4294960000";
    static fs::path video() { return *folder_ / "show.mp4"; }
    static const fs::path& folder() { return *folder_; }

    // Program times (ms since the program started, when the show window is made and its music
    // starts): the first tick is 200 ms in, and then the script's waits follow one another.
    static std::int64_t programEndMs() { return 200 + waitsBefore(""); }
    static std::int64_t wipeStartMs() { return 200 + waitsBefore("clear "); }
    static std::int64_t waitsBefore(const std::string& rowStart) {
        std::istringstream rows(*rows_);
        std::int64_t total = 0;
        for (std::string row; std::getline(rows, row);) {
            if (!rowStart.empty() && row.rfind(rowStart, 0) == 0) break;
            if (row.rfind("wait ", 0) == 0) total += std::stoll(row.substr(5));
        }
        return total;
    }

    static Pixels backdrop() { return stretchToScreen(*carriedPhotograph(), {kWidth, kHeight}); }

    static fs::path* folder_;
    static std::string* rows_;
    static ProgramRun* export_;
};

fs::path* VideoExport::folder_ = nullptr;
std::string* VideoExport::rows_ = nullptr;
ProgramRun* VideoExport::export_ = nullptr;

TEST_F(VideoExport, StreamsCodecsSizeAndLength) {
    ASSERT_EQ(export_->exitCode, 0) << export_->stderrText;
    // Not a terminal: no progress line, only the final line with the file, its length and size.
    EXPECT_EQ(std::count(export_->stderrText.begin(), export_->stderrText.end(), '\n'), 1) << export_->stderrText;
    EXPECT_THAT(export_->stderrText, HasSubstr("show.mp4: 60.00 s"));
    EXPECT_THAT(export_->stderrText, HasSubstr(" MB"));

    const MediaInfo info = probe(video().string());
    ASSERT_EQ(info.streams.size(), 2u);
    const StreamInfo& picture = info.streams.at(AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(picture.codec, AV_CODEC_ID_H264);
    EXPECT_EQ(picture.profile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    EXPECT_EQ(av_cmp_q(picture.frameRate, AVRational{kFps, 1}), 0);
    const StreamInfo& sound = info.streams.at(AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(sound.codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(sound.profile, FF_PROFILE_AAC_LOW);
    EXPECT_EQ(sound.sampleRate, 44100);
    EXPECT_EQ(sound.channels, 2);

    // The show, its wipe's second, and the 3 s hold, in whole frames.
    const double expected = std::ceil((programEndMs() + 1000 + 3000) * kFps / 1000.0) / kFps;
    EXPECT_DOUBLE_EQ(expected, 60.0);
    EXPECT_NEAR(picture.seconds, expected, 0.001);
    EXPECT_NEAR(sound.seconds, expected, 0.03);
    std::int64_t frames = 0;
    decode(video().string(), AVMEDIA_TYPE_VIDEO, [&](const AVFrame&) { ++frames; });
    EXPECT_EQ(frames, static_cast<std::int64_t>(expected * kFps));
}

TEST_F(VideoExport, TheIndexComesBeforeTheData) {
    std::ifstream in(video(), std::ios::binary);
    std::vector<std::string> boxes;
    for (int i = 0; i < 8 && in; ++i) {
        unsigned char header[8] = {};
        if (!in.read(reinterpret_cast<char*>(header), 8)) break;
        const std::uint64_t size =
            (std::uint64_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | std::uint64_t{header[3]};
        boxes.emplace_back(reinterpret_cast<char*>(header + 4), 4);
        if (size < 8) break;
        in.seekg(static_cast<std::streamoff>(size - 8), std::ios::cur);
    }
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat);
}

TEST_F(VideoExport, TheFrameTwelveSecondsInIsTheTraceToolsBoardOverTheBackdrop) {
    ASSERT_EQ(export_->exitCode, 0) << export_->stderrText;
    const Pixels behind = backdrop();
    // Video time 0 is program time 0, when the show window and its music start, so the frame at
    // 12 s is the trace tool's board at 12000 ms. The second line comes at 11920 ms: the board
    // at 11800 ms lacks it, which tells a video 200 ms off from this one.
    const Pixels expected = boardOverBackdrop(folder() / "at12000.png", behind);
    const Pixels early = boardOverBackdrop(folder() / "at11800.png", behind);
    ASSERT_GT(difference(expected, early), 1.0);
    const std::map<std::int64_t, Pixels> frames = pictures(video().string(), {12 * kFps});
    ASSERT_EQ(frames.size(), 1u);
    const Pixels& frame = frames.at(12 * kFps);
    EXPECT_LT(difference(frame, expected), 6.0);
    EXPECT_LT(plainlyDifferent(frame, expected), 0.01);
    EXPECT_GT(plainlyDifferent(frame, early), 0.03);
}

TEST_F(VideoExport, TheRandomRosesFallAsTheTraceToolsDoForTheSameTick) {
    ASSERT_EQ(export_->exitCode, 0) << export_->stderrText;
    const Pixels behind = backdrop();
    // 46 s in, every rose is scattered and the wipe is still to come.
    const Pixels expected = boardOverBackdrop(folder() / "at46000.png", behind);
    const Pixels otherTick = boardOverBackdrop(folder() / "at46000_tick0.png", behind);
    const std::map<std::int64_t, Pixels> frames = pictures(video().string(), {46 * kFps});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LT(plainlyDifferent(frames.at(46 * kFps), expected), 0.01);
    EXPECT_GT(plainlyDifferent(frames.at(46 * kFps), otherTick), 0.05);
}

TEST_F(VideoExport, FramesDuringTheWipeArePartlyWiped) {
    ASSERT_EQ(export_->exitCode, 0) << export_->stderrText;
    const Pixels behind = backdrop();
    const std::int64_t start = wipeStartMs();
    // Half a second into its second, the wipe has reached about half way along the diagonal.
    const std::int64_t before = (start - 200) * kFps / 1000;
    const std::int64_t during = (start + 500) * kFps / 1000 + 1;
    const std::map<std::int64_t, Pixels> frames = pictures(video().string(), {before, during});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_GT(difference(frames.at(before), behind, 0, 0, 0.4, 0.4), 20.0);  // roses everywhere
    EXPECT_LT(difference(frames.at(during), behind, 0, 0, 0.4, 0.4), 4.0);   // wiped: the backdrop
    EXPECT_GT(difference(frames.at(during), behind, 0.7, 0.7, 1, 1), 20.0);  // not yet
}

TEST_F(VideoExport, TheSoundIsTheCarriedMusicFromTimeZeroFadingToSilence) {
    ASSERT_EQ(export_->exitCode, 0) << export_->stderrText;
    const std::vector<float> sound = monoSound(video().string());
    const std::optional<MusicTrack> music = MusicTrack::carried();
    ASSERT_TRUE(music);
    std::vector<std::int16_t> pcm;
    constexpr std::int64_t kFrom = 44100 / 2;
    constexpr std::int64_t kLength = 2 * 44100;
    constexpr std::int64_t kLags = 64;
    music->render(kFrom, kLength, pcm);
    ASSERT_GE(sound.size(), static_cast<std::size_t>(kFrom + kLength + kLags));

    // The best match of the music's opening with the sound, over small shifts.
    const Match match = bestMatch(sound, kFrom, pcm, kLags);
    EXPECT_GT(match.correlation, 0.95);
    EXPECT_LE(std::abs(match.lag), 1);

    // The last tenth of a second, at the end of the fade, is silent.
    const std::size_t tail = 4410;
    double energy = 0;
    for (std::size_t i = sound.size() - tail; i < sound.size(); ++i) energy += sound[i] * sound[i];
    EXPECT_LT(std::sqrt(energy / tail), 1e-3);
}

TEST_F(VideoExport, WebmHoldsVp9AndOpus) {
    const fs::path webm = folder() / "small.webm";
    const ProgramRun run = runProgram({LOVE_VIDEO_TOOL, "--screen", "160x120", "--fps", "5", webm.string()});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const MediaInfo info = probe(webm.string());
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_EQ(info.streams.at(AVMEDIA_TYPE_VIDEO).codec, AV_CODEC_ID_VP9);
    EXPECT_EQ(info.streams.at(AVMEDIA_TYPE_VIDEO).width, 160);
    EXPECT_EQ(info.streams.at(AVMEDIA_TYPE_AUDIO).codec, AV_CODEC_ID_OPUS);
    EXPECT_EQ(info.streams.at(AVMEDIA_TYPE_AUDIO).channels, 2);
    EXPECT_NEAR(info.seconds, 60.0, 0.05);
}

TEST_F(VideoExport, FailuresLeaveNoFileAndAnOldFileStaysAsItWas) {
    const fs::path here = folder() / "failures";
    fs::remove_all(here);
    fs::create_directories(here);
    const std::string kept = (here / "kept.mp4").string();
    std::ofstream(kept) << "old";
    const std::string tool = LOVE_VIDEO_TOOL;

    struct Case {
        std::vector<std::string> arguments;
        std::optional<rlim_t> fileLimit;
        int exitCode;
        const char* said;
    };
    const std::vector<Case> cases = {
        {{tool, "--fps", "0", kept}, {}, 2, "--fps '0'"},
        {{tool, "--screen", "321x240", kept}, {}, 2, "--screen '321x240'"},
        {{tool, (here / "show.avi").string()}, {}, 2, "must end in .mp4 or .webm"},
        {{tool, "--background", (here / "nothing.png").string(), kept}, {}, 2, "--background"},
        {{tool, "--screen", "64x48", "/proc/no-such-folder/show.mp4"}, {}, 1, "cannot create a file in"},
        {{tool, "--screen", "64x48", (here / "missing" / "show.mp4").string()}, {}, 1, "cannot create a file in"},
        {{tool, "--screen", "64x48", here.string() + "/kept.mp4/"}, {}, 2, "must end in .mp4 or .webm"},
        // The disk fills up half way: the file written so far goes, the old one stays.
        {{tool, "--screen", "64x48", "--fps", "5", kept}, 40'000, 1, "cannot write"},
        {{tool, "--screen", "64x48", "--fps", "5", (here / "show.webm").string()}, 40'000, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(c.arguments, c.fileLimit);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.said << ": " << run.stderrText;
        EXPECT_THAT(run.stderrText, HasSubstr(c.said));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(here)) left.push_back(entry.path().filename().string());
        EXPECT_THAT(left, ::testing::ElementsAre("kept.mp4")) << c.said;
        std::ifstream in(kept);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << c.said;
    }
}

// A card: its lines on the frames, its music (a test piece, looped from its start) as the sound,
// its photo behind the show. One export, at the size and rate of the default one.
TEST(VideoWithCard, ShowsTheCardsTextsOverItsPhotoAndPlaysItsMusic) {
    const fs::path here = fs::path(::testing::TempDir()) / ("video_card_" + std::to_string(getpid()));
    fs::remove_all(here);
    fs::create_directories(here);
    const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
    // Pink noise matches itself only where it lines up, so a correlation tells the music apart.
    ASSERT_EQ(std::system((ffmpeg + "-f lavfi -i anoisesrc=d=8:c=pink:r=48000:a=0.3:seed=7 -ac 2 '" +
                           (here / "piece.ogg").string() + "'")
                              .c_str()),
              0);
    ASSERT_EQ(
        std::system(
            (ffmpeg + "-f lavfi -i color=c=0x3060C0:s=80x60 -frames:v 1 '" + (here / "us.png").string() + "'").c_str()),
        0);
    std::ofstream(here / "love.card") << "music = \"piece.ogg\"\n"
                                         "music_start = \"0:02\"\n"
                                         "photo = \"us.png\"\n"
                                         "[lines]\n"
                                         "first = [\"小雨，\", \"this heart is yours\"]\n";
    const std::string card = (here / "love.card").string();
    capture({LOVE_TRACE_TOOL, "--screen", "320x240", "--card", card, "--png", "12000", (here / "card.png").string()});
    capture({LOVE_TRACE_TOOL, "--screen", "320x240", "--png", "12000", (here / "default.png").string()});
    const fs::path video = here / "card.mp4";
    const ProgramRun run =
        runProgram({LOVE_VIDEO_TOOL, "--screen", "320x240", "--fps", "10", "--card", card, video.string()});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    // The frame at 12 s: the card's lines, over its photo.
    std::ifstream photoFile(here / "us.png", std::ios::binary);
    const std::optional<runtime::Picture> photo =
        decodeBackdrop(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(photoFile), {}));
    ASSERT_TRUE(photo);
    const Pixels behind = stretchToScreen(*photo, {kWidth, kHeight});
    const std::map<std::int64_t, Pixels> frames = pictures(video.string(), {12 * kFps});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LT(plainlyDifferent(frames.at(12 * kFps), boardOverBackdrop(here / "card.png", behind)), 0.01);
    EXPECT_GT(plainlyDifferent(frames.at(12 * kFps), boardOverBackdrop(here / "default.png", behind)), 0.01);

    // The sound: the piece from 0:02, 6 s long, and the same again once it loops; not the carried music.
    const std::variant<love::card::MusicPcm, std::string> piece = love::card::decodeMusic(here / "piece.ogg", 2000);
    ASSERT_TRUE(std::holds_alternative<love::card::MusicPcm>(piece));
    const std::vector<std::int16_t>& samples = std::get<love::card::MusicPcm>(piece).samples;
    ASSERT_EQ(samples.size(), 6u * 44100 * 2);
    const std::vector<float> sound = monoSound(video.string());
    const std::vector<std::int16_t> opening(samples.begin() + 44100, samples.begin() + 3 * 44100);
    const Match first = bestMatch(sound, 44100 / 2, opening, 64);
    EXPECT_GT(first.correlation, 0.9);
    EXPECT_LE(std::abs(first.lag), 1);
    EXPECT_GT(bestMatch(sound, 44100 / 2 + 6 * 44100, opening, 64).correlation, 0.9);
    std::vector<std::int16_t> carried;
    MusicTrack::carried()->render(44100 / 2, 2 * 44100, carried);
    EXPECT_LT(bestMatch(sound, 44100 / 2, carried, 64).correlation, 0.2);
    fs::remove_all(here);
}

// A card that is refused, or whose files are, leaves no video; each says where in the card.
TEST(VideoWithCard, ABadCardOrItsBadFilesLeaveNoVideo) {
    const fs::path here = fs::path(::testing::TempDir()) / ("video_bad_card_" + std::to_string(getpid()));
    fs::remove_all(here);
    fs::create_directories(here);
    std::ofstream(here / "notes.mp3") << "words, not sound\n";
    std::ofstream(here / "words.png") << "words, not a picture\n";
    struct Case {
        std::string card;
        std::string said;
    };
    for (const Case& c : std::vector<Case>{
             {"music = \"gone.mp3\"\n", "bad.card:1:9: music: 'gone.mp3' is not a file"},
             {"music = \"notes.mp3\"\n",
              "bad.card:1:9: music: '" + (here / "notes.mp3").string() + "' is not music that can be read"},
             {"photo = \"words.png\"\n", "bad.card:1:9: photo: "},
             {"[lines]\nlast = [\"❤\"]\n", "bad.card:2:10: lines.last[1]: '❤' (U+2764) cannot be written in GBK"},
             {"[lines]\nsecond = [\"a\", \"b\", \"c\"]\n", "lines.second: the second block writes at most 2 lines"},
         }) {
        std::ofstream(here / "bad.card") << c.card;
        const ProgramRun run = runProgram({LOVE_VIDEO_TOOL, "--screen", "64x48", "--card", (here / "bad.card").string(),
                                           (here / "out.mp4").string()});
        EXPECT_EQ(run.exitCode, 2) << c.card << run.stderrText;
        EXPECT_THAT(run.stderrText, HasSubstr(c.said));
        EXPECT_FALSE(fs::exists(here / "out.mp4")) << c.card;
        std::vector<std::string> temporary;
        for (const auto& entry : fs::directory_iterator(here)) temporary.push_back(entry.path().filename().string());
        EXPECT_THAT(temporary, ::testing::UnorderedElementsAre("notes.mp3", "words.png", "bad.card")) << c.card;
    }
    fs::remove_all(here);
}

TEST_F(VideoExport, HelpAndVersion) {
    EXPECT_THAT(capture({LOVE_VIDEO_TOOL, "--version"}),
                ::testing::StartsWith("love-show-video " LOVE_SHOW_VERSION "\n"));
    EXPECT_THAT(capture({LOVE_VIDEO_TOOL, "--help"}), HasSubstr("--background FILE"));
}

}  // namespace
}  // namespace love::video
