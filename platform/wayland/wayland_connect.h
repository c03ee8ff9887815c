// The native Wayland backend's way in: a platform on the compositor named by WAYLAND_DISPLAY.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace love::platform {

// Null, with a line on stderr, when no compositor is reached or it lacks what the show needs
// (wl_compositor, wl_shm with ARGB8888, xdg_wm_base).
std::unique_ptr<Platform> openWaylandPlatform();

}  // namespace love::platform
