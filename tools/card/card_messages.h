// A tool's reading of the card named on its command line: every finding said on a stream.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tools/card/card_reader.h"

namespace love::card {

// Reads the card and writes each error and warning to `out` as "TOOL: FINDING" (warnings as
// "TOOL: warning: FINDING"). Nothing when the card has errors.
std::optional<CardFile> readCardSaying(const std::filesystem::path& path, std::string_view tool, std::FILE* out);

// The exit status of a tool whose card was refused.
inline constexpr int kExitBadCard = 2;

}  // namespace love::card
