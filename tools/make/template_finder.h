// Where love-show-make finds the program it copies: the Linux love-show beside itself (installed
// or in the build folder); the Windows love-show.exe among the package's data, or in a build
// tree the windows build beside this one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/make/made_program.h"

namespace love::make {

// The places looked at, in order, for a love-show-make that lives in `toolFolder`.
std::vector<std::filesystem::path> templatePlaces(ProgramKind kind, const std::filesystem::path& toolFolder);

// The first of them that exists; nothing, with a message naming every place, when none does.
std::optional<std::filesystem::path> findTemplate(ProgramKind kind, const std::filesystem::path& toolFolder,
                                                  std::string& error);

}  // namespace love::make
