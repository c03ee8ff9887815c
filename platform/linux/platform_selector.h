// Which desktop backend a Linux run uses, chosen when it starts: the backends are tried in the
// order of a table, each only when the environment announces its server, and the first that
// connects is the one. LOVE_SHOW_PLATFORM names one backend to use alone.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The first announced backend that connects, in table order; a backend named twice in the table
// (announced early in one case, tried last in all) is tried once. `forced` is LOVE_SHOW_PLATFORM's
// value (null or empty: not set); it names the only backend to try, announced or not, in any
// case. Null, with the reason written to `errors`, when none connects or `forced` names none.
std::unique_ptr<Platform> selectPlatform(std::span<const Backend> backends, const char* forced,
                                         std::FILE* errors = stderr);

// A Wayland compositor is announced by WAYLAND_DISPLAY, or else by the default socket
// wayland-0 in XDG_RUNTIME_DIR. The arguments are those variables' values (null: not set).
bool waylandAnnounced(const char* waylandDisplay, const char* runtimeDir);

// GNOME's compositor offers no layer shell; there only an override-redirect X11 window through
// Xwayland covers the top bar while the desktop shows through the show's white. So X11 goes
// ahead of Wayland when an X server is announced (`display`: DISPLAY's value) beside a compositor
// that offers gtk_shell1 and no zwlr_layer_shell_v1. `globals` lists the compositor's interfaces;
// it is asked only when both servers are announced.
bool xwaylandPreferred(const char* display, bool waylandIsAnnounced,
                       const std::function<std::vector<std::string>()>& globals);

}  // namespace love::platform::desktop
