// A separate, short connection that only reads the compositor's registry: the backend choice
// looks at what a compositor offers before the show opens its own connection.
#include <wayland-client.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/wayland_connect.h"

namespace love::platform {

namespace {

struct DisplayCloser {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroyer {
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};

const wl_registry_listener kListener = {
    .global = [](void* data, wl_registry*, std::uint32_t, const char* interface,
                 std::uint32_t) { static_cast<std::vector<std::string>*>(data)->emplace_back(interface); },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace

std::vector<std::string> waylandCompositorGlobals() {
    std::vector<std::string> globals;
    const std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
    if (!display) return globals;
    const std::unique_ptr<wl_registry, RegistryDestroyer> registry(wl_display_get_registry(display.get()));
    if (!registry || wl_registry_add_listener(registry.get(), &kListener, &globals) != 0) return {};
    if (wl_display_roundtrip(display.get()) < 0) return {};
    return globals;
}

}  // namespace love::platform
