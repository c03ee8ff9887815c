// Which desktop backend a Linux run uses, chosen when it starts: the backends are tried in the
// order of a table, each only when the environment announces its server, and the first that
// connects is the one. LOVE_SHOW_PLATFORM names one backend to use alone.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace love::platform::desktop {

struct Backend {
    std::string_view name;  // as LOVE_SHOW_PLATFORM names it, lower case
    // Whether its server is announced (named in the environment, or there by default), so that
    // it is worth trying; looked at without connecting.
    std::function<bool()> announced;
    // Null, with a line on stderr saying why, when it cannot connect.
    std::function<std::unique_ptr<Platform>()> connect;
};

// The first announced backend that connects, in table order. `forced` is LOVE_SHOW_PLATFORM's
// value (null or empty: not set); it names the only backend to try, announced or not, in any
// case. Null, with the reason written to `errors`, when none connects or `forced` names none.
std::unique_ptr<Platform> selectPlatform(std::span<const Backend> backends, const char* forced,
                                         std::FILE* errors = stderr);

// A Wayland compositor is announced by WAYLAND_DISPLAY, or else by the default socket
// wayland-0 in XDG_RUNTIME_DIR. The arguments are those variables' values (null: not set).
bool waylandAnnounced(const char* waylandDisplay, const char* runtimeDir);

}  // namespace love::platform::desktop
