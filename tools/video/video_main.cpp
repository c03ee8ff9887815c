// love-show-video: the whole show, with its music, as a video file.
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "show/card.h"
#include "tools/card/card_messages.h"
#include "tools/card/music_decoder.h"
#include "tools/video/backdrop.h"
#include "tools/video/encoder_thread.h"
#include "tools/video/frame_painter.h"
#include "tools/video/media_writer.h"
#include "tools/video/music_track.h"
#include "tools/video/output_file.h"
#include "tools/video/progress_line.h"
#include "tools/video/show_run.h"
#include "tools/video/video_options.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using namespace love::video;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kTool = "love-show-video";

int say(int exitCode, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kTool, message.c_str());
    return exitCode;
}

// What a card brings to the video: its texts, its music as a wave file, its photo.
struct CardMedia {
    love::show::Card card = love::show::defaultCard();
    std::vector<std::uint8_t> musicWave;  // empty: the carried music
    std::optional<love::runtime::Picture> photo;
};

// Reads the card and its files; the message says what is wrong and where the card names it.
std::variant<CardMedia, std::string> readCardMedia(const std::string& path) {
    const std::optional<love::card::CardFile> file = love::card::readCardSaying(path, kTool, stderr);
    if (!file) return std::string();  // its findings are said already
    CardMedia media;
    media.card.texts = file->texts;
    auto at = [](const love::card::CardPlace& place, const std::string& problem) {
        return love::card::CardFinding{place, problem}.text();
    };
    if (file->music) {
        std::variant<love::card::MusicPcm, std::string> music =
            love::card::decodeMusic(*file->music, file->musicStartMs);
        if (const std::string* problem = std::get_if<std::string>(&music)) return at(file->musicPlace, *problem);
        media.musicWave = love::card::waveFileOf(std::get<love::card::MusicPcm>(music));
    }
    if (file->photo) {
        std::variant<love::runtime::Picture, std::string> loaded = loadBackdropFile(file->photo->string());
        if (const std::string* problem = std::get_if<std::string>(&loaded)) return at(file->photoPlace, *problem);
        media.photo = std::move(std::get<love::runtime::Picture>(loaded));
    }
    return media;
}

int exportVideo(const Options& options) {
    // The card and the picture behind the show, before any file is made: bad ones are bad values.
    CardMedia media;
    if (options.card) {
        std::variant<CardMedia, std::string> read = readCardMedia(*options.card);
        if (const std::string* problem = std::get_if<std::string>(&read)) {
            if (!problem->empty()) say(love::card::kExitBadCard, *problem);
            return love::card::kExitBadCard;
        }
        media = std::move(std::get<CardMedia>(read));
    }
    std::optional<love::runtime::Picture> picture;
    if (options.background) {
        std::variant<love::runtime::Picture, std::string> loaded = loadBackdropFile(*options.background);
        if (const std::string* problem = std::get_if<std::string>(&loaded)) {
            return say(kExitUsage, "--background: " + *problem);
        }
        picture = std::move(std::get<love::runtime::Picture>(loaded));
    } else if (media.photo) {
        picture = std::move(media.photo);
    } else {
        picture = carriedPhotograph();
        if (!picture) return say(kExitFailed, "the carried photograph does not decode");
    }
    const love::platform::Size screen{options.width, options.height};
    FramePainter painter(screen, stretchToScreen(*picture, screen));
    picture.reset();

    const ShowRunSettings run{options.width, options.height, options.fps, options.startTick, media.card};
    const VideoFormat format{options.width, options.height, options.fps, options.container};
    const auto started = std::chrono::steady_clock::now();

    // On a terminal the progress line needs the length beforehand: a dry run counts the frames.
    std::int64_t expectedFrames = 0;
    if (ProgressLine::isTerminal(stderr)) {
        const ShowRunResult dryRun = runShow(run, nullptr, nullptr);
        if (!dryRun.ok) return say(kExitFailed, dryRun.problem);
        expectedFrames = dryRun.frames;
    }

    std::string error;
    const std::unique_ptr<OutputFile> file = OutputFile::create(options.output, error);
    if (!file) return say(kExitFailed, error);
    std::unique_ptr<MediaWriter> writer = MediaWriter::open(
        file->temporaryPath(), format,
        media.musicWave.empty() ? MusicTrack::carried() : MusicTrack::fromWave(media.musicWave), error);
    if (!writer) return say(kExitFailed, "cannot write '" + options.output + "': " + error);

    ShowRunResult result;
    bool written = false;
    {
        EncoderThread encoder(*writer);
        const ProgressLine progress(stderr, expectedFrames, [&] { return encoder.framesWritten(); });
        result = runShow(run, &painter, &encoder);
        if (!result.ok) return say(kExitFailed, result.problem);
        written = encoder.finish(result.frames);
        if (!written) error = encoder.error();
    }
    if (!written) return say(kExitFailed, "cannot write '" + options.output + "': " + error);
    writer.reset();
    if (!file->commit(error)) return say(kExitFailed, error);

    const double seconds = static_cast<double>(result.frames) / options.fps;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[512];
    std::snprintf(line, sizeof line, "wrote %s: %.2f s, %dx%d at %d fps, %s, in %.1f s", options.output.c_str(),
                  seconds, options.width, options.height, options.fps, sizeText(fileSize(options.output)).c_str(),
                  took);
    return say(0, line);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const std::variant<Command, UsageError> parsed = parseCommandLine(arguments);
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        say(kExitUsage, usage->message);
        std::fputs("Try 'love-show-video --help'.\n", stderr);
        return kExitUsage;
    }
    const Command& command = std::get<Command>(parsed);
    switch (command.action) {
        case Action::Help:
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        case Action::Version:
            std::printf("love-show-video %s\n", LOVE_SHOW_VERSION);
            return 0;
        case Action::Export:
            break;
    }
    av_log_set_level(AV_LOG_ERROR);
    try {
        return exportVideo(command.options);
    } catch (const std::exception& failure) {
        return say(kExitFailed, std::string("stopped: ") + failure.what());
    }
}
