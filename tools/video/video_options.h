// love-show-video's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace love::video {

enum class Container { Mp4, WebM };

struct Options {
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::int32_t fps = 30;
    std::optional<std::string> background;  // a picture file; none: the card's photo, else the carried one
    std::optional<std::string> card;        // a card file: its texts, music and photo
    std::uint32_t startTick = 0;
    std::string output;
    Container container = Container::Mp4;
};

enum class Action { Export, Help, Version };

struct Command {
    Action action = Action::Export;
    Options options;  // complete only for Export
};

// What is wrong with the command line, in a sentence that names the option or value.
struct UsageError {
    std::string message;
};

std::variant<Command, UsageError> parseCommandLine(std::span<const std::string_view> arguments);

// The container a file name asks for by its extension (any letter case); nothing for others.
std::optional<Container> containerOf(std::string_view path);

inline constexpr std::int32_t kLargestSide = 8192;
inline constexpr std::int32_t kLargestFps = 120;

inline constexpr std::string_view kUsage =
    "usage: love-show-video [options] OUTPUT\n"
    "Plays the whole show on a virtual clock and writes it, with its music, as a video.\n"
    "OUTPUT ends in .mp4 (H.264 and AAC) or .webm (VP9 and Opus).\n"
    "\n"
    "  --screen WxH       the screen size, both even, 2 to 8192 (default 1920x1080)\n"
    "  --fps N            frames per second, 1 to 120 (default 30)\n"
    "  --background FILE  the picture seen through the show's white parts, stretched to the\n"
    "                     screen: GIF, JPEG, BMP, ICO, CUR, PCX or PNG (default: the card's\n"
    "                     photo, else the carried photograph)\n"
    "  --card CARD        the show with this card's texts and music, and its photo as the\n"
    "                     default background\n"
    "  --tick N           the system tick count when the program starts, 0 to 4294967295\n"
    "                     (default 0); it decides where the random roses fall\n"
    "  --help             this text\n"
    "  --version          the version number\n";

}  // namespace love::video
