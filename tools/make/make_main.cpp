// love-show-make: a card made into a program of one's own.
//   love-show-make --new CARD                     a card to start from, holding the show's own texts
//   love-show-make --play CARD                    the card's show on this desktop, now
//   love-show-make [--template FILE] CARD OUTPUT  the program: for Windows if OUTPUT ends in .exe
// Exit codes: 0 done; 2 a bad card or command line, nothing written; 1 anything else failed,
// nothing left behind.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "show/card_payload.h"
#include "tools/card/card_reader.h"
#include "tools/card/music_decoder.h"
#include "tools/card/new_card.h"
#include "tools/make/made_program.h"
#include "tools/make/template_finder.h"
#include "tools/make/vorbis_encoder.h"
#include "tools/video/output_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using love::make::ProgramKind;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadInput = 2;

constexpr std::string_view kUsage =
    "usage: love-show-make --new CARD\n"
    "       love-show-make [--template FILE] --play CARD\n"
    "       love-show-make [--template FILE] CARD OUTPUT   (OUTPUT ending in .exe: a Windows program)\n";

void say(const std::string& line) { std::fprintf(stderr, "love-show-make: %s\n", line.c_str()); }

struct Options {
    enum class Action { New, Play, Make } action = Action::Make;
    fs::path card;
    fs::path output;
    std::optional<fs::path> templateFile;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--new" || arg == "--play") {
            if (options.action != Options::Action::Make) return std::nullopt;
            options.action = arg == "--new" ? Options::Action::New : Options::Action::Play;
        } else if (arg == "--template") {
            if (++i == argc || options.templateFile) return std::nullopt;
            options.templateFile = argv[i];
        } else if (arg.starts_with("--")) {
            return std::nullopt;
        } else {
            plain.emplace_back(arg);
        }
    }
    const std::size_t wanted = options.action == Options::Action::Make ? 2 : 1;
    if (plain.size() != wanted || (options.action == Options::Action::New && options.templateFile)) return std::nullopt;
    options.card = plain[0];
    if (wanted == 2) options.output = plain[1];
    return options;
}

bool endsInExe(const fs::path& output) {
    std::string extension = output.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".exe";
}

int writeNewCard(const fs::path& card) {
    std::error_code failed;
    if (fs::exists(fs::symlink_status(card, failed))) {
        say("'" + card.string() + "' exists already; a new card never replaces a file");
        return kFailed;
    }
    std::string error;
    const auto file = love::video::OutputFile::create(card.string(), error);
    if (!file) {
        say(error);
        return kFailed;
    }
    const std::string text = love::card::newCardText();
    std::ofstream out(file->temporaryPath(), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        say("cannot write '" + card.string() + "'");
        return kFailed;
    }
    if (!file->commit(error)) {
        say(error);
        return kFailed;
    }
    std::printf("wrote a new card: %s\n", card.string().c_str());
    return kDone;
}

// The card read and its music encoded; the exit code when that fails.
std::variant<love::show::Card, int> cardOf(const fs::path& path) {
    const love::card::CardReading reading = love::card::readCardFile(path);
    for (const auto& warning : reading.warnings) std::fprintf(stderr, "warning: %s\n", warning.text().c_str());
    for (const auto& error : reading.errors) std::fprintf(stderr, "%s\n", error.text().c_str());
    if (!reading.card) return kBadInput;
    love::show::Card card{reading.card->texts, {}};
    if (!reading.card->music) return card;

    auto music = love::card::decodeMusic(*reading.card->music, reading.card->musicStartMs);
    if (const std::string* error = std::get_if<std::string>(&music)) {
        std::fprintf(stderr, "%s\n", love::card::CardFinding{reading.card->musicPlace, *error}.text().c_str());
        return kBadInput;
    }
    const auto& pcm = std::get<love::card::MusicPcm>(music);
    auto encoded = love::make::encodeVorbis(pcm.samples, pcm.kChannels, pcm.kSampleRate);
    if (const auto* failure = std::get_if<love::make::EncodeFailure>(&encoded)) {
        say(failure->message);
        return kFailed;
    }
    card.music = std::move(std::get<std::vector<std::uint8_t>>(encoded));
    return card;
}

fs::path toolFolder() {
    std::error_code failed;
    const fs::path self = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::current_path(failed) : self.parent_path();
}

// Writes the card's program to `output`; the exit code.
int makeProgram(const love::show::Card& card, const std::optional<fs::path>& templateFile, ProgramKind kind,
                const fs::path& output) {
    std::string error;
    std::optional<fs::path> source = templateFile;
    if (!source) source = love::make::findTemplate(kind, toolFolder(), error);
    if (!source) {
        say(error);
        return kFailed;
    }
    const auto image = love::make::readTemplateImage(*source, kind, error);
    if (!image) {
        say(error);
        return kFailed;
    }
    if (!love::make::writeMadeProgram(*image, love::show::packCard(card), output, kind, error)) {
        say(error);
        return kFailed;
    }
    return kDone;
}

// A private folder for the played program, removed with everything in it.
class PlayFolder {
public:
    PlayFolder() {
        std::error_code failed;
        std::string pattern = (fs::temp_directory_path(failed) / "love-show-play.XXXXXX").string();
        if (!failed && mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~PlayFolder() {
        std::error_code failed;
        if (!path_.empty()) fs::remove_all(path_, failed);
    }
    PlayFolder(const PlayFolder&) = delete;
    PlayFolder& operator=(const PlayFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// While the show plays, an interrupt or termination goes on to it, and this tool stays to clean up.
volatile sig_atomic_t playingPid = 0;
extern "C" void passOnToShow(int signalNumber) {
    if (playingPid > 0) kill(static_cast<pid_t>(playingPid), signalNumber);
}
constexpr int kPassedSignals[] = {SIGINT, SIGTERM, SIGHUP};

class PassSignalsToShow {
public:
    explicit PassSignalsToShow(pid_t show) {
        playingPid = show;
        struct sigaction action {};
        action.sa_handler = &passOnToShow;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kPassedSignals); ++i)
            sigaction(kPassedSignals[i], &action, &previous_[i]);
    }
    ~PassSignalsToShow() {
        for (std::size_t i = 0; i < std::size(kPassedSignals); ++i)
            sigaction(kPassedSignals[i], &previous_[i], nullptr);
        playingPid = 0;
    }
    PassSignalsToShow(const PassSignalsToShow&) = delete;
    PassSignalsToShow& operator=(const PassSignalsToShow&) = delete;

private:
    struct sigaction previous_[std::size(kPassedSignals)] = {};
};

// The card's show: its Linux program, run here and now, and removed when it ends.
int play(const love::show::Card& card, const std::optional<fs::path>& templateFile) {
    const PlayFolder folder;
    if (folder.path().empty()) {
        say("cannot make a folder for the show in " + fs::temp_directory_path().string());
        return kFailed;
    }
    const fs::path program = folder.path() / "love-show";
    if (const int code = makeProgram(card, templateFile, ProgramKind::Linux, program); code != kDone) return code;
    std::string path = program.string();
    char* const arguments[] = {path.data(), nullptr};
    pid_t child = 0;
    if (const int error = posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ); error != 0) {
        say("cannot start the show: " + std::string(std::strerror(error)));
        return kFailed;
    }
    const PassSignalsToShow passing(child);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return kFailed;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage.data(), stderr);
        return kBadInput;
    }
    if (options->action == Options::Action::New) return writeNewCard(options->card);

    auto card = cardOf(options->card);
    if (const int* code = std::get_if<int>(&card)) return *code;
    const auto& madeCard = std::get<love::show::Card>(card);
    if (options->action == Options::Action::Play) return play(madeCard, options->templateFile);

    const ProgramKind kind = endsInExe(options->output) ? ProgramKind::Windows : ProgramKind::Linux;
    const int code = makeProgram(madeCard, options->templateFile, kind, options->output);
    if (code == kDone) std::printf("wrote %s\n", options->output.string().c_str());
    return code;
}
