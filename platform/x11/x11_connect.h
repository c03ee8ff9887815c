// How the Linux backend table reaches the X11 backend without seeing Xlib.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace love::platform {

// The X11 backend on DISPLAY; null, with the reason on stderr, when there is no usable display.
std::unique_ptr<Platform> openX11Platform();

}  // namespace love::platform
