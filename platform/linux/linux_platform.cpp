// The Linux program's backend table: Wayland where a compositor is announced, then X11, which is
// always tried last so that a run with no display says what is missing.
#include <cstdlib>

#include "platform/linux/platform_selector.h"
#include "platform/x11/x11_connect.h"
#if LOVE_SHOW_HAVE_WAYLAND
#include "platform/wayland/wayland_connect.h"
#endif

namespace love::platform {

std::unique_ptr<Platform> createPlatform() {
    const desktop::Backend backends[] = {
#if LOVE_SHOW_HAVE_WAYLAND
        {"wayland",
         [] { return desktop::waylandAnnounced(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR")); },
         openWaylandPlatform},
#endif
        {"x11", [] { return true; }, openX11Platform},
    };
    return desktop::selectPlatform(backends, std::getenv("LOVE_SHOW_PLATFORM"));
}

}  // namespace love::platform
