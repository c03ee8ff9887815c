#include "platform/linux/platform_selector.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace love::platform::desktop {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string namesOf(std::span<const Backend> backends) {
    std::vector<std::string_view> seen;
    std::string names;
    for (const Backend& backend : backends) {
        if (std::find(seen.begin(), seen.end(), backend.name) != seen.end()) continue;
        seen.push_back(backend.name);
        if (!names.empty()) names += ", ";
        names += backend.name;
    }
    return names;
}

}  // namespace

std::unique_ptr<Platform> selectPlatform(std::span<const Backend> backends, const char* forced, std::FILE* errors) {
    if (forced != nullptr && *forced != '\0') {
        const std::string wanted = lowerCase(forced);
        const auto backend =
            std::find_if(backends.begin(), backends.end(), [&](const Backend& b) { return b.name == wanted; });
        if (backend == backends.end()) {
            std::fprintf(errors, "love-show: LOVE_SHOW_PLATFORM=%s names no backend of this build (it has: %s)\n",
                         forced, namesOf(backends).c_str());
            return nullptr;
        }
        auto platform = backend->connect();
        if (!platform) {
            std::fprintf(errors, "love-show: LOVE_SHOW_PLATFORM=%s, and the %s backend cannot connect\n", forced,
                         std::string(backend->name).c_str());
        }
        return platform;
    }
    std::vector<std::string_view> tried;
    for (const Backend& backend : backends) {
        if (std::find(tried.begin(), tried.end(), backend.name) != tried.end() || !backend.announced()) continue;
        tried.push_back(backend.name);
        if (auto platform = backend.connect()) return platform;
    }
    return nullptr;
}

bool waylandAnnounced(const char* waylandDisplay, const char* runtimeDir) {
    if (waylandDisplay != nullptr && *waylandDisplay != '\0') return true;
    if (runtimeDir == nullptr || *runtimeDir == '\0') return false;
    std::error_code error;
    return std::filesystem::is_socket(std::filesystem::path(runtimeDir) / "wayland-0", error);
}

bool xwaylandPreferred(const char* display, bool waylandIsAnnounced,
                       const std::function<std::vector<std::string>()>& globals) {
    if (display == nullptr || *display == '\0' || !waylandIsAnnounced) return false;
    const std::vector<std::string> offered = globals();
    const auto offers = [&](std::string_view name) {
        return std::find(offered.begin(), offered.end(), name) != offered.end();
    };
    return offers("gtk_shell1") && !offers("zwlr_layer_shell_v1");
}

}  // namespace love::platform::desktop
