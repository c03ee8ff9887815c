#include "platform/linux/platform_selector.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace love::platform::desktop {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string namesOf(std::span<const Backend> backends) {
    std::string names;
    for (const Backend& backend : backends) {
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
    for (const Backend& backend : backends) {
        if (!backend.announced()) continue;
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

}  // namespace love::platform::desktop
