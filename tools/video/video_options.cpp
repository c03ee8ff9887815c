#include "tools/video/video_options.h"

#include <algorithm>
#include <cctype>

#include "tools/command_line/whole_number.h"

namespace love::video {
namespace {

using tools::parseWholeNumber;

std::optional<std::int32_t> parseSide(std::string_view text) {
    const std::optional<std::int32_t> side = parseWholeNumber<std::int32_t>(text);
    if (!side || *side < 2 || *side > kLargestSide || *side % 2 != 0) return std::nullopt;
    return side;
}

// Printable in a message: the value as given, cut short if long.
std::string quoted(std::string_view value) {
    constexpr std::size_t kShown = 60;
    std::string shown(value.substr(0, kShown));
    if (value.size() > kShown) shown += "...";
    return "'" + shown + "'";
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(
        suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
}

}  // namespace

std::optional<Container> containerOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A bare ".mp4" is a hidden file without a name, not a video of that type.
    if (endsWithNoCase(name, ".mp4") && name.size() > 4) return Container::Mp4;
    if (endsWithNoCase(name, ".webm") && name.size() > 5) return Container::WebM;
    return std::nullopt;
}

std::variant<Command, UsageError> parseCommandLine(std::span<const std::string_view> arguments) {
    Command command;
    Options& options = command.options;
    std::optional<std::string> output;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument.substr(0, 2) != "--") {
            if (!argument.empty() && argument.front() == '-' && !optionsEnded && argument != "-") {
                return UsageError{"unknown option " + quoted(argument)};
            }
            if (output) return UsageError{"more than one OUTPUT: " + quoted(*output) + " and " + quoted(argument)};
            output = std::string(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }

        // --name value, or --name=value
        std::string_view name = argument;
        std::optional<std::string_view> value;
        if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const auto takeValue = [&]() -> std::optional<std::string_view> {
            if (value) return value;
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };

        if (name == "--help" || name == "--version") {
            if (value) return UsageError{std::string(name) + " takes no value"};
            command.action = name == "--help" ? Action::Help : Action::Version;
            return command;
        }
        if (name == "--screen") {
            const std::optional<std::string_view> size = takeValue();
            if (!size) return UsageError{"--screen needs a value WxH"};
            const std::size_t x = size->find('x');
            const std::optional<std::int32_t> width =
                x == std::string_view::npos ? std::nullopt : parseSide(size->substr(0, x));
            const std::optional<std::int32_t> height =
                x == std::string_view::npos ? std::nullopt : parseSide(size->substr(x + 1));
            if (!width || !height) {
                return UsageError{"--screen " + quoted(*size) + ": want WxH, both even, 2 to " +
                                  std::to_string(kLargestSide)};
            }
            options.width = *width;
            options.height = *height;
        } else if (name == "--fps") {
            const std::optional<std::string_view> text = takeValue();
            if (!text) return UsageError{"--fps needs a value"};
            const std::optional<std::int32_t> fps = parseWholeNumber<std::int32_t>(*text);
            if (!fps || *fps < 1 || *fps > kLargestFps) {
                return UsageError{"--fps " + quoted(*text) + ": want a whole number from 1 to " +
                                  std::to_string(kLargestFps)};
            }
            options.fps = *fps;
        } else if (name == "--tick") {
            const std::optional<std::string_view> text = takeValue();
            if (!text) return UsageError{"--tick needs a value"};
            const std::optional<std::uint32_t> tick = parseWholeNumber<std::uint32_t>(*text);
            if (!tick) return UsageError{"--tick " + quoted(*text) + ": want a whole number from 0 to 4294967295"};
            options.startTick = *tick;
        } else if (name == "--background") {
            const std::optional<std::string_view> file = takeValue();
            if (!file) return UsageError{"--background needs a file"};
            if (file->empty()) return UsageError{"--background: the file name is empty"};
            options.background = std::string(*file);
        } else if (name == "--card") {
            const std::optional<std::string_view> file = takeValue();
            if (!file) return UsageError{"--card needs a file"};
            if (file->empty()) return UsageError{"--card: the file name is empty"};
            options.card = std::string(*file);
        } else {
            return UsageError{"unknown option " + quoted(argument)};
        }
    }

    if (!output || output->empty()) return UsageError{"no OUTPUT given"};
    const std::optional<Container> container = containerOf(*output);
    if (!container) return UsageError{"OUTPUT " + quoted(*output) + " must end in .mp4 or .webm"};
    options.output = std::move(*output);
    options.container = *container;
    return command;
}

}  // namespace love::video
