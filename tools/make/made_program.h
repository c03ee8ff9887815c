// A made program: a copy of a love-show program's image with a card's payload after it, written
// to its file whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace love::make {

enum class ProgramKind { Linux, Windows };

// The program a made program starts from: a template's image, without whatever card it may
// already carry. Nothing, with the reason in `error`, when the file cannot be read or is not a
// program of this kind.
std::optional<std::vector<std::uint8_t>> readTemplateImage(const std::filesystem::path& file, ProgramKind kind,
                                                           std::string& error);

// Writes image + payload to `output` through a temporary file in the same folder that takes the
// name only when complete; a Linux program is made executable. False, with the reason, when it
// cannot, and then no file is left behind and an existing `output` stays as it was.
bool writeMadeProgram(std::span<const std::uint8_t> image, std::span<const std::uint8_t> payload,
                      const std::filesystem::path& output, ProgramKind kind, std::string& error);

}  // namespace love::make
