#include "tools/make/template_finder.h"

namespace love::make {

std::vector<std::filesystem::path> templatePlaces(ProgramKind kind, const std::filesystem::path& toolFolder) {
    if (kind == ProgramKind::Linux) return {toolFolder / "love-show"};
    std::vector<std::filesystem::path> places = {toolFolder.parent_path() / "share" / "love-show" / "love-show.exe"};
    // Run from its build folder, the tool takes the cross build of the same source tree.
    std::error_code failed;
    if (std::filesystem::equivalent(toolFolder, LOVE_BUILD_FOLDER, failed)) places.emplace_back(LOVE_WINDOWS_TEMPLATE);
    return places;
}

std::optional<std::filesystem::path> findTemplate(ProgramKind kind, const std::filesystem::path& toolFolder,
                                                  std::string& error) {
    const std::vector<std::filesystem::path> places = templatePlaces(kind, toolFolder);
    std::string looked;
    for (const auto& place : places) {
        std::error_code failed;
        if (std::filesystem::is_regular_file(place, failed)) return place;
        looked += "\n  " + place.string();
    }
    error = std::string("no ") + (kind == ProgramKind::Windows ? "Windows program (love-show.exe)" : "love-show") +
            " to copy; looked for" + looked + "\nname one with --template FILE";
    return std::nullopt;
}

}  // namespace love::make
