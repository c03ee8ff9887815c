// love-show-video's command line from arbitrary arguments (the input split at zero bytes).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tools/video/video_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.push_back(std::string_view(input).substr(start, end - start));
        start = end + 1;
    }

    namespace video = love::video;
    const std::variant<video::Command, video::UsageError> parsed = video::parseCommandLine(arguments);
    if (const auto* error = std::get_if<video::UsageError>(&parsed)) {
        FUZZ_CHECK(!error->message.empty());
        return 0;
    }
    const video::Command& command = std::get<video::Command>(parsed);
    if (command.action != video::Action::Export) return 0;
    // Whatever was accepted is a video the tool can make.
    const video::Options& options = command.options;
    FUZZ_CHECK(options.width >= 2 && options.width <= video::kLargestSide && options.width % 2 == 0);
    FUZZ_CHECK(options.height >= 2 && options.height <= video::kLargestSide && options.height % 2 == 0);
    FUZZ_CHECK(options.fps >= 1 && options.fps <= video::kLargestFps);
    FUZZ_CHECK(!options.output.empty());
    FUZZ_CHECK(video::containerOf(options.output) == options.container);
    FUZZ_CHECK(!options.background || !options.background->empty());
    FUZZ_CHECK(!options.card || !options.card->empty());
    return 0;
}
