#include "platform/wayland/wayland_connect.h"

namespace love::platform {
std::unique_ptr<Platform> createPlatform() { return openWaylandPlatform(); }
}  // namespace love::platform
