// The video tool's parts on their own: the command line, the video clock, the music track, the
// picture behind the show, the composed frame, the safe output file and the progress texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/video/backdrop.h"
#include "tools/video/frame_painter.h"
#include "tools/video/music_track.h"
#include "tools/video/output_file.h"
#include "tools/video/progress_line.h"
#include "tools/video/video_options.h"
#include "tools/video/video_timeline.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace love::video {
namespace {

using ::testing::HasSubstr;

std::variant<Command, UsageError> parse(std::vector<std::string_view> arguments) { return parseCommandLine(arguments); }

// --- the command line ---

TEST(VideoOptions, DefaultsAndEveryOption) {
    const auto defaults = parse({"show.mp4"});
    ASSERT_TRUE(std::holds_alternative<Command>(defaults));
    const Options& d = std::get<Command>(defaults).options;
    EXPECT_EQ(d.width, 1920);
    EXPECT_EQ(d.height, 1080);
    EXPECT_EQ(d.fps, 30);
    EXPECT_EQ(d.startTick, 0u);
    EXPECT_FALSE(d.background.has_value());
    EXPECT_EQ(d.container, Container::Mp4);

    const auto all =
        parse({"--screen", "2x8192", "--fps=120", "--tick", "4294967295", "--background", "b.png", "out/Show.WEBM"});
    ASSERT_TRUE(std::holds_alternative<Command>(all));
    const Options& o = std::get<Command>(all).options;
    EXPECT_EQ(o.width, 2);
    EXPECT_EQ(o.height, 8192);
    EXPECT_EQ(o.fps, 120);
    EXPECT_EQ(o.startTick, 4294967295u);
    EXPECT_EQ(o.background, "b.png");
    EXPECT_EQ(o.output, "out/Show.WEBM");
    EXPECT_EQ(o.container, Container::WebM);

    // After "--" a name that starts with a dash is the output.
    const auto dashed = parse({"--fps", "1", "--", "-odd.mp4"});
    ASSERT_TRUE(std::holds_alternative<Command>(dashed));
    EXPECT_EQ(std::get<Command>(dashed).options.output, "-odd.mp4");
}

TEST(VideoOptions, ACardIsAFileOrNothing) {
    const auto none = parse({"show.mp4"});
    ASSERT_TRUE(std::holds_alternative<Command>(none));
    EXPECT_FALSE(std::get<Command>(none).options.card.has_value());
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"--card", "our/love.card", "show.mp4"}, {"--card=our/love.card", "show.mp4"}}) {
        const auto parsed = parse(arguments);
        ASSERT_TRUE(std::holds_alternative<Command>(parsed));
        EXPECT_EQ(std::get<Command>(parsed).options.card, "our/love.card");
    }
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"--card", "", "show.mp4"}, {"show.mp4", "--card"}}) {
        const auto parsed = parse(arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
        EXPECT_THAT(std::get<UsageError>(parsed).message, HasSubstr("--card"));
    }
}

TEST(VideoOptions, HelpAndVersionWinOverTheRest) {
    const auto help = parse({"--fps", "10", "--help", "--nonsense"});
    ASSERT_TRUE(std::holds_alternative<Command>(help));
    EXPECT_EQ(std::get<Command>(help).action, Action::Help);
    const auto version = parse({"--version"});
    ASSERT_TRUE(std::holds_alternative<Command>(version));
    EXPECT_EQ(std::get<Command>(version).action, Action::Version);
}

TEST(VideoOptions, BadCommandLinesNameWhatIsWrong) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* named;
    };
    const std::vector<Case> cases = {
        {{}, "no OUTPUT"},
        {{"--fps", "30"}, "no OUTPUT"},
        {{"a.mp4", "b.mp4"}, "more than one OUTPUT"},
        {{"show.avi"}, "must end in .mp4 or .webm"},
        {{"show"}, "must end in .mp4 or .webm"},
        {{"folder/.mp4"}, "must end in .mp4 or .webm"},
        {{"show.mp4.part"}, "must end in .mp4 or .webm"},
        {{"--frames", "3", "a.mp4"}, "unknown option '--frames'"},
        {{"-x", "a.mp4"}, "unknown option '-x'"},
        {{"a.mp4", "--screen"}, "--screen needs a value"},
        {{"--screen", "641x480", "a.mp4"}, "--screen '641x480'"},
        {{"--screen", "0x480", "a.mp4"}, "--screen '0x480'"},
        {{"--screen", "8194x480", "a.mp4"}, "--screen '8194x480'"},
        {{"--screen", "640*480", "a.mp4"}, "--screen '640*480'"},
        {{"--screen", "+640x480", "a.mp4"}, "--screen '+640x480'"},
        {{"--fps", "0", "a.mp4"}, "--fps '0'"},
        {{"--fps", "121", "a.mp4"}, "--fps '121'"},
        {{"--fps", "2.5", "a.mp4"}, "--fps '2.5'"},
        {{"--fps=", "a.mp4"}, "--fps ''"},
        {{"--tick", "-1", "a.mp4"}, "--tick '-1'"},
        {{"--tick", "4294967296", "a.mp4"}, "--tick '4294967296'"},
        {{"--background", "", "a.mp4"}, "--background"},
        {{"--help=yes"}, "--help takes no value"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.named;
        EXPECT_THAT(std::get<UsageError>(parsed).message, HasSubstr(c.named));
    }
}

// --- the video clock ---

TEST(VideoTimeline, FramesBeforeATimeCountFromFrameZero) {
    const VideoTimeline timeline(30, 1920);
    EXPECT_EQ(timeline.framesBefore(-5), 0);
    EXPECT_EQ(timeline.framesBefore(0), 0);
    EXPECT_EQ(timeline.framesBefore(1), 1);       // frame 0 shows time 0
    EXPECT_EQ(timeline.framesBefore(33'333), 1);  // frame 1 is at 33,333.3 µs
    EXPECT_EQ(timeline.framesBefore(33'334), 2);
    EXPECT_EQ(timeline.framesBefore(1'000'000), 30);  // frame 30 is at exactly 1 s: not before it
    EXPECT_EQ(timeline.framesBefore(1'000'001), 31);
}

TEST(VideoTimeline, ProgramTimeCountsFromTheOriginAndAWipeLastsOneSecond) {
    for (const std::int32_t width : {320, 1366, 1920, 7}) {
        VideoTimeline timeline(10, width);
        timeline.setOrigin(40);
        EXPECT_EQ(timeline.micros(40), 0);
        EXPECT_EQ(timeline.micros(240), 200'000);
        EXPECT_LT(timeline.micros(0), 0);
        for (std::int32_t i = 0; i < width / 2; ++i) timeline.addClear();
        EXPECT_EQ(timeline.micros(240), 200'000 + (width / 2) * 1'000'000 / width) << width;
        for (std::int32_t i = width / 2; i < width; ++i) timeline.addClear();
        EXPECT_EQ(timeline.micros(240), 1'200'000) << width;  // exactly one second for the whole wipe
    }
}

// --- the music track ---

// A PCM wave file of 16-bit stereo frames whose left sample is the frame number and right its negative.
std::vector<std::uint8_t> countingWave(std::int32_t frames, std::int32_t rate = 44100, std::uint16_t bits = 16) {
    std::vector<std::uint8_t> out;
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 4;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * 4, 4);
    put(4, 2);
    put(bits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (std::int32_t i = 0; i < frames; ++i) {
        put(static_cast<std::uint16_t>(i), 2);
        put(static_cast<std::uint16_t>(-i), 2);
    }
    return out;
}

TEST(MusicTrack, LoopsWithoutAGapAndFadesToSilence) {
    const std::vector<std::uint8_t> wave = countingWave(1000);
    std::optional<MusicTrack> track = MusicTrack::fromWave(wave);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->passFrames(), 1000);
    EXPECT_EQ(track->channels(), 2);
    std::vector<std::int16_t> pcm;
    track->render(998, 4, pcm);
    EXPECT_EQ(pcm, (std::vector<std::int16_t>{998, -998, 999, -999, 0, 0, 1, -1}));

    track->setFade(1500, 1900);
    track->render(1499, 1, pcm);
    EXPECT_EQ(pcm[0], 499);  // not yet fading
    track->render(1700, 1, pcm);
    EXPECT_NEAR(pcm[0], 700 / 2, 1);  // half way down
    track->render(1900, 200, pcm);
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(MusicTrack, TheCarriedMusicAndWhatIsRefused) {
    const std::optional<MusicTrack> carried = MusicTrack::carried();
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->sampleRate(), 44100);
    EXPECT_EQ(carried->channels(), 2);
    EXPECT_EQ(carried->passFrames(), 2'107'000);  // 47.778 s
    EXPECT_EQ(carried->sampleFramesFor(600, 10), 60 * 44100);

    EXPECT_FALSE(MusicTrack::fromWave(countingWave(1000, 44100, 8)));
    EXPECT_FALSE(MusicTrack::fromWave(countingWave(0)));
    EXPECT_FALSE(MusicTrack::fromWave({}));
}

// --- the picture behind the show ---

std::vector<std::uint8_t> pngOf(int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

TEST(Backdrop, ReadsPngAndEveryFormatOfTheProgram) {
    // Alpha has no meaning behind the show and is dropped.
    const std::vector<std::uint8_t> png = pngOf(2, 1, 4, {255, 0, 0, 0, 1, 2, 3, 128});
    const std::optional<runtime::Picture> picture = decodeBackdrop(png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->height, 1);
    EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{0xFF0000u, 0x010203u}));

    const std::optional<runtime::Picture> photo = carriedPhotograph();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, 800);
    EXPECT_EQ(photo->height, 599);

    // An empty data chunk before the first one holds nothing and changes nothing.
    std::vector<std::uint8_t> emptyFirst = png;
    const auto data = std::search(emptyFirst.begin(), emptyFirst.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    ASSERT_NE(data, emptyFirst.end());
    emptyFirst.insert(data - 4, {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E});
    const std::optional<runtime::Picture> same = decodeBackdrop(emptyFirst);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->pixels, picture->pixels);

    std::vector<std::uint8_t> cut = png;
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(decodeBackdrop(cut));
    // A chunk that claims more than the file holds: refused before anything is allocated for it.
    std::vector<std::uint8_t> boasting = png;
    const auto claimed = std::search(boasting.begin(), boasting.end(), std::begin("IDAT"), std::end("IDAT") - 1) - 4;
    std::fill(claimed, claimed + 4, 0x7F);
    EXPECT_FALSE(decodeBackdrop(boasting));
    // The same where the file ends just after that chunk's type.
    boasting.erase(claimed + 8, boasting.end());
    EXPECT_FALSE(decodeBackdrop(boasting));
    // What follows the end chunk is not read: bytes there that look like a chunk claiming more
    // than the file holds change nothing.
    std::vector<std::uint8_t> trailed = png;
    trailed.insert(trailed.end(), {0x7F, 0xFF, 0xFF, 0xFF, 'I', 'D', 'A', 'T'});
    const std::optional<runtime::Picture> despiteTrail = decodeBackdrop(trailed);
    ASSERT_TRUE(despiteTrail);
    EXPECT_EQ(despiteTrail->pixels, picture->pixels);
    EXPECT_FALSE(decodeBackdrop(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
}

TEST(Backdrop, FilesThatAreNotPicturesSayWhy) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "backdrop_files";
    std::filesystem::create_directories(folder);
    std::ofstream((folder / "notes.txt").string()) << "not a picture";

    const auto missing = loadBackdropFile((folder / "missing.png").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_THAT(std::get<std::string>(missing), HasSubstr("missing.png"));
    const auto text = loadBackdropFile((folder / "notes.txt").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(text));
    EXPECT_THAT(std::get<std::string>(text), HasSubstr("is not a picture"));
    const auto directory = loadBackdropFile(folder.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(directory));
    std::filesystem::remove_all(folder);
}

TEST(Backdrop, StretchedToTheScreenWhateverTheProportions) {
    runtime::Picture two{2, 1, {0x000000u, 0xFFFFFFu}};
    const std::vector<std::uint32_t> stretched = stretchToScreen(two, {8, 6});
    ASSERT_EQ(stretched.size(), 48u);
    EXPECT_EQ(stretched[0], 0x000000u);   // left edge: the left pixel
    EXPECT_EQ(stretched[47], 0xFFFFFFu);  // right edge: the right pixel
    EXPECT_EQ(stretched[8 * 5], 0x000000u);
}

// --- the composed frame ---

TEST(FramePainter, TheBackdropShowsWhereTheBoardHasTheKey) {
    const platform::Size screen{4, 2};
    const std::vector<std::uint32_t> backdrop = {1, 2, 3, 4, 5, 6, 7, 8};
    FramePainter painter(screen, backdrop);
    EXPECT_EQ(painter.picture(), backdrop);

    std::vector<std::uint32_t> board = {0xFFFFFF, 0x123456, 0xFFFFFF, 0xFFFFFE, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    const platform::PixelView view{board.data(), 4, 2};
    painter.boardChanged(view, {0, 0, 4, 2}, 0xFFFFFFu);
    EXPECT_EQ(painter.picture(), (std::vector<std::uint32_t>{1, 0x123456, 3, 0xFFFFFE, 0, 6, 7, 8}));

    // A clear with the key brings the backdrop back; only the area given changes.
    painter.boardChanged(view, {1, 0, 1, 1}, 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(painter.picture(), (std::vector<std::uint32_t>{1, 2, 3, 0xFFFFFE, 0, 6, 7, 8}));
    // Areas that reach past the board are cut to it.
    painter.boardChanged(view, {-5, 1, 100, 100}, 0xFFFFFFu, 0x00AA00u);
    EXPECT_EQ(painter.picture(), (std::vector<std::uint32_t>{1, 2, 3, 0xFFFFFE, 0xAA00, 0xAA00, 0xAA00, 0xAA00}));
}

TEST(FramePainter, AFrameHandedOnIsNeverChangedAfterwards) {
    const platform::Size screen{2, 2};
    FramePainter painter(screen, std::vector<std::uint32_t>(4, 0));
    love::ffmpeg::FramePtr kept(av_frame_alloc());
    ASSERT_EQ(av_frame_ref(kept.get(), &painter.currentFrame()), 0);
    const std::uint8_t lumaBefore = kept->data[0][0];

    std::vector<std::uint32_t> board(4, 0xFFFFFF);
    painter.boardChanged({board.data(), 2, 2}, {0, 0, 2, 2}, std::nullopt);
    const AVFrame& now = painter.currentFrame();
    EXPECT_EQ(kept->data[0][0], lumaBefore);
    EXPECT_GT(now.data[0][0], lumaBefore);  // white is brighter than black
    EXPECT_NE(now.data[0], kept->data[0]);
}

// --- the output file ---

TEST(OutputFile, NothingIsLeftUnlessCommittedAndTheOldFileStaysUntilThen) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "output_file";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string target = (folder / "show.mp4").string();
    std::ofstream(target) << "old";
    std::string error;
    {
        const std::unique_ptr<OutputFile> file = OutputFile::create(target, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(std::filesystem::path(file->temporaryPath()).parent_path(), folder);
        std::ofstream(file->temporaryPath()) << "new";
        EXPECT_EQ(std::filesystem::file_size(target), 3u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // only the old file
    {
        const std::unique_ptr<OutputFile> file = OutputFile::create(target, error);
        ASSERT_TRUE(file) << error;
        std::ofstream(file->temporaryPath()) << "newer";
        ASSERT_TRUE(file->commit(error)) << error;
    }
    EXPECT_EQ(std::filesystem::file_size(target), 5u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    // Readable like any new file, not private like a temporary one.
    EXPECT_NE(std::filesystem::status(target).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    EXPECT_FALSE(OutputFile::create((folder / "missing" / "show.mp4").string(), error));
    EXPECT_THAT(error, HasSubstr("missing"));
    std::filesystem::create_directory(folder / "taken.mp4");
    EXPECT_FALSE(OutputFile::create((folder / "taken.mp4").string(), error));
    EXPECT_THAT(error, HasSubstr("is a folder"));
    std::filesystem::remove_all(folder);
}

// --- the progress texts ---

TEST(ProgressLine, Texts) {
    using std::chrono::milliseconds;
    EXPECT_EQ(progressText(0, 1800, milliseconds(400)), "  0%  0/1800 frames  0:00 elapsed");
    EXPECT_EQ(progressText(450, 1800, milliseconds(15'000)), " 25%  450/1800 frames  0:15 elapsed  0:45 left");
    EXPECT_EQ(progressText(1800, 1800, milliseconds(61'000)), "100%  1800/1800 frames  1:01 elapsed  0:00 left");
    EXPECT_EQ(clockText(milliseconds(3'725'000)), "1:02:05");
    EXPECT_EQ(sizeText(512), "512 bytes");
    EXPECT_EQ(sizeText(850'400), "850 kB");
    EXPECT_EQ(sizeText(12'345'678), "12.3 MB");
}

}  // namespace
}  // namespace love::video
