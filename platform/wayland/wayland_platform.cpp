#include "platform/wayland/wayland_platform.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/alsa/alsa_audio.h"
#include "platform/box/drawn_box.h"
#include "platform/host_text.h"
#include "platform/posix/send_buffer.h"
#include "platform/wayland/wayland_connect.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace love::platform::wayland {

namespace {

WaylandPlatform& self(void* data) { return *static_cast<WaylandPlatform*>(data); }

const wl_output_listener kOutputListener = {
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                   const char*, std::int32_t) {},
    .mode = [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
               std::int32_t) { self(data).outputMode(flags, width, height); },
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, std::int32_t) {},
#ifdef WL_OUTPUT_NAME_SINCE_VERSION
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
#endif
};

const xdg_wm_base_listener kWmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_keyboard_listener kKeyboardListener = {
    .keymap = [](void* data, wl_keyboard*, std::uint32_t format, int fd,
                 std::uint32_t size) { self(data).keymap(format, fd, size); },
    .enter = [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface,
                wl_array*) { self(data).keyboardEnter(surface, serial); },
    .leave = [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) { self(data).keyboardLeave(surface); },
    .key = [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
              std::uint32_t state) { self(data).key(key, state); },
    .modifiers = [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                    std::uint32_t locked,
                    std::uint32_t group) { self(data).modifiers(depressed, latched, locked, group); },
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_pointer_listener kPointerListener = {
    .enter = [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                wl_fixed_t y) { self(data).pointerEnter(surface, wl_fixed_to_double(x), wl_fixed_to_double(y)); },
    .leave = [](void* data, wl_pointer*, std::uint32_t, wl_surface*) { self(data).pointerEnter(nullptr, 0, 0); },
    .motion = [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x,
                 wl_fixed_t y) { self(data).pointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y)); },
    .button = [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                 std::uint32_t state) { self(data).pointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED); },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
#ifdef WL_POINTER_AXIS_VALUE120_SINCE_VERSION
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
#endif
};

const wl_seat_listener kSeatListener = {
    .capabilities = [](void* data, wl_seat*, std::uint32_t capabilities) { self(data).seatCapabilities(capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_registry_listener kRegistryListener = {
    .global = [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                 std::uint32_t version) { self(data).registryGlobal(registry, name, interface, version); },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace

void destroySurface(wl_surface* surface) { wl_surface_destroy(surface); }
void destroyRegion(wl_region* region) { wl_region_destroy(region); }
void destroySubsurface(wl_subsurface* subsurface) { wl_subsurface_destroy(subsurface); }
void destroyXdgSurface(xdg_surface* surface) { xdg_surface_destroy(surface); }
void destroyXdgToplevel(xdg_toplevel* toplevel) { xdg_toplevel_destroy(toplevel); }
void destroyLayerSurface(zwlr_layer_surface_v1* surface) { zwlr_layer_surface_v1_destroy(surface); }

void WaylandPlatform::registryGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                                     std::uint32_t version) {
    const std::string_view which(interface);
    if (which == wl_compositor_interface.name) {
        compositor_ = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min<std::uint32_t>(version, 4)));
    } else if (which == wl_subcompositor_interface.name) {
        subcompositor_ =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    } else if (which == wl_shm_interface.name) {
        shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (which == xdg_wm_base_interface.name) {
        wmBase_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, this);
    } else if (which == wl_seat_interface.name && seat_ == nullptr) {
        seat_ = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min<std::uint32_t>(version, 5)));
        wl_seat_add_listener(seat_, &kSeatListener, this);
    } else if (which == zwlr_layer_shell_v1_interface.name) {
        layerShell_ = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, std::min<std::uint32_t>(version, 3)));
    } else if (which == xdg_activation_v1_interface.name) {
        activation_ =
            static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    } else if (which == wl_output_interface.name && output_ == nullptr) {
        // The first output is the screen, as the primary monitor is elsewhere.
        output_ = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(output_, &kOutputListener, this);
    }
}

std::unique_ptr<WaylandPlatform> WaylandPlatform::open() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        posix::reportUnreachable("cannot reach the Wayland compositor", "WAYLAND_DISPLAY");
        return nullptr;
    }
    std::unique_ptr<WaylandPlatform> platform(new WaylandPlatform());
    platform->display_ = display;
    posix::widenSendBuffer(wl_display_get_fd(display));
    platform->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(platform->registry_, &kRegistryListener, platform.get());
    // Globals, then the events of what was bound (the output's mode, the seat's devices).
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "love-show: the Wayland compositor went away while starting\n");
        return nullptr;
    }
    if (platform->compositor_ == nullptr || platform->shm_ == nullptr || platform->wmBase_ == nullptr) {
        std::fprintf(stderr, "love-show: the Wayland compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return nullptr;
    }
    if (platform->output_ == nullptr || platform->outputSize_.width <= 0) {
        std::fprintf(stderr, "love-show: the Wayland compositor has no output\n");
        return nullptr;
    }
    platform->xkbContext_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);

    return platform;
}

WaylandPlatform::~WaylandPlatform() {
    windows_.clear();  // every window's Wayland objects go before the connection
    if (xkbState_ != nullptr) xkb_state_unref(xkbState_);
    if (xkbKeymap_ != nullptr) xkb_keymap_unref(xkbKeymap_);
    if (xkbContext_ != nullptr) xkb_context_unref(xkbContext_);
    if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
    if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (output_ != nullptr) wl_output_destroy(output_);
    if (layerShell_ != nullptr) {
        if (zwlr_layer_shell_v1_get_version(layerShell_) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
            zwlr_layer_shell_v1_destroy(layerShell_);
        } else {
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
        }
    }
    for (const auto& [token, window] : activations_) xdg_activation_token_v1_destroy(token);
    if (activation_ != nullptr) xdg_activation_v1_destroy(activation_);
    if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    if (display_ != nullptr) {
        if (!lost_) wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

void WaylandPlatform::outputMode(std::uint32_t flags, std::int32_t width, std::int32_t height) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) outputSize_ = {width, height};
}

void WaylandPlatform::seatCapabilities(std::uint32_t capabilities) {
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && keyboard_ == nullptr) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0 && keyboard_ != nullptr) {
        wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && pointer_ == nullptr) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
    } else if ((capabilities & WL_SEAT_CAPABILITY_POINTER) == 0 && pointer_ != nullptr) {
        wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
    }
}

void WaylandPlatform::keymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || xkbContext_ == nullptr) {
        ::close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(xkbContext_, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) return;
    if (xkbState_ != nullptr) xkb_state_unref(xkbState_);
    if (xkbKeymap_ != nullptr) xkb_keymap_unref(xkbKeymap_);
    xkbKeymap_ = keymap;
    xkbState_ = xkb_state_new(keymap);
}

void WaylandPlatform::keyboardLeave(wl_surface* surface) {
    if (keyboardFocus_ == surface) keyboardFocus_ = nullptr;
}

void WaylandPlatform::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                std::uint32_t group) {
    if (xkbState_ != nullptr) xkb_state_update_mask(xkbState_, depressed, latched, locked, 0, 0, group);
}

void WaylandPlatform::key(std::uint32_t key, std::uint32_t state) {
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || xkbState_ == nullptr) return;
    // Evdev codes are 8 below XKB's.
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(xkbState_, key + 8);
    WindowRecord* record = byWlSurface(keyboardFocus_);
    if (openBox_ != nullptr) {
        // A box is modal to every window of the program.
        if (record != nullptr && record->handle == openBox_->window) boxKey(symbol);
        return;
    }
    if (symbol == XKB_KEY_Escape && record != nullptr && record->enabled) {
        input_.push_back({Message::Kind::Close, record->handle, CloseCause::EscapeKey});
    }
}

void WaylandPlatform::pointerEnter(wl_surface* surface, double x, double y) {
    pointerFocus_ = surface;
    pointerMotion(x, y);
}

void WaylandPlatform::pointerMotion(double x, double y) {
    pointerX_ = static_cast<std::int32_t>(x);
    pointerY_ = static_cast<std::int32_t>(y);
}

void WaylandPlatform::toplevelClosed(NativeHandle handle) {
    if (openBox_ != nullptr) {
        if (handle == openBox_->window) openBox_->box->closeRequested();
        return;
    }
    input_.push_back({Message::Kind::Close, handle, CloseCause::CloseBox});
}

void WaylandPlatform::flush() {
    if (!live()) return;
    // A full socket: the compositor is behind reading. Wait for it, reading what it sends
    // meanwhile so that it never waits on us; a compositor that reads nothing for seconds is gone.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) connectionLost();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) connectionLost();
        pollfd fd{wl_display_get_fd(display_), POLLOUT | POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR) connectionLost();
        if ((fd.revents & (POLLHUP | POLLERR)) != 0) connectionLost();
        if ((fd.revents & POLLIN) != 0) readEvents();
    }
}

void WaylandPlatform::readEvents() {
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) connectionLost();
    }
    if (wl_display_read_events(display_) < 0) connectionLost();
    if (wl_display_dispatch_pending(display_) < 0) connectionLost();
}

void WaylandPlatform::pump(int timeoutMs) {
    if (!live()) return;
    flush();
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) connectionLost();
    }
    // What the handlers just queued (pongs, acknowledgements); a full socket waits for the next flush.
    wl_display_flush(display_);
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {signalFd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (wl_display_read_events(display_) < 0) connectionLost();
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) connectionLost();
    endOnSignal(sink_);
    commitKeptDamage();
}

void WaylandPlatform::roundtrip() {
    if (!live()) return;
    if (wl_display_roundtrip(display_) < 0) connectionLost();
}

void WaylandPlatform::connectionLost() {
    lost_ = true;  // from here on nothing is sent
    std::fprintf(stderr, "love-show: lost the connection to the Wayland compositor; ending\n");
    std::fflush(stderr);
    if (sink_ != nullptr) sink_->platformEnded(1);
    std::fflush(nullptr);
    _exit(1);
}

void WaylandPlatform::sleep(std::uint32_t milliseconds) {
    // A delay handles no message of the program; it still answers the compositor's pings and
    // notices a compositor that goes away. Input waits in the queue.
    flush();
    sleepWatching(milliseconds, sink_, live() ? wl_display_get_fd(display_) : -1, [this](short) {
        pump(0);
        flush();
    });
}

std::unique_ptr<Font> WaylandPlatform::createFont(const FontRequest& request) { return host::createFont(request); }

std::u32string WaylandPlatform::decodeGbk(std::string_view gbk) const { return host::decodeGbk(gbk); }

bool WaylandPlatform::hasAudioOutput() { return alsa::alsaOutputAvailable(); }

std::unique_ptr<AudioOutput> WaylandPlatform::openAudio(std::span<const std::uint8_t> format, AudioDoneCallback done) {
    return alsa::openAlsaOutput(format, std::move(done));
}

}  // namespace love::platform::wayland

namespace love::platform {

std::unique_ptr<Platform> openWaylandPlatform() { return wayland::WaylandPlatform::open(); }

}  // namespace love::platform
