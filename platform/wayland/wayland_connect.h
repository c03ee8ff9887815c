// The native Wayland backend's way in: a platform on the compositor named by WAYLAND_DISPLAY.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace love::platform {

// Null, with a line on stderr, when no compositor is reached or it lacks what the show needs
// (wl_compositor, wl_shm with ARGB8888, xdg_wm_base).
std::unique_ptr<Platform> openWaylandPlatform();

// The interface names of the globals the compositor named by WAYLAND_DISPLAY offers, read over a
// short connection of their own, so the backend can be chosen by what the compositor offers.
// Empty, silently, when no compositor answers.
std::vector<std::string> waylandCompositorGlobals();

}  // namespace love::platform
