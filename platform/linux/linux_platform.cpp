// The Linux program's backend table: X11 through Xwayland on GNOME's compositor, Wayland where a
// compositor is announced, then X11, which is always tried last so that a run with no display says
// what is missing.
#include <cstdlib>

#include "platform/linux/platform_selector.h"
#include "platform/x11/x11_connect.h"
#if LOVE_SHOW_HAVE_WAYLAND
#include "platform/wayland/wayland_connect.h"
#endif

namespace love::platform {

#if LOVE_SHOW_HAVE_WAYLAND
namespace {
bool waylandServerAnnounced() {
    return desktop::waylandAnnounced(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
}
}  // namespace
#endif

std::unique_ptr<Platform> createPlatform() {
    const desktop::Backend backends[] = {
#if LOVE_SHOW_HAVE_WAYLAND
        {"x11",
         [] {
             return desktop::xwaylandPreferred(std::getenv("DISPLAY"), waylandServerAnnounced(),
                                               waylandCompositorGlobals);
         },
         openX11Platform},
        {"wayland", waylandServerAnnounced, openWaylandPlatform},
#endif
        {"x11", [] { return true; }, openX11Platform},
    };
    return desktop::selectPlatform(backends, std::getenv("LOVE_SHOW_PLATFORM"));
}

}  // namespace love::platform
