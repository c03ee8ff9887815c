// A stand-in window for the desktop tests: one xdg_toplevel in a single colour that says on stdout
// what reaches it, so a test can tell whether a click went through the show to the window beneath.
//
// usage: stand-in-window [--colour RRGGBB] [--size WxH | --maximised | --fullscreen] [--title TEXT]
//
// Lines it prints (flushed at once):
//   configured W H        a buffer of W x H is on screen (after each configure)
//   press X Y             a pointer button went down at surface coordinates X,Y
//   focus in | focus out  the keyboard focus came or went
// It ends with 0 when the compositor closes it or the connection ends.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "xdg-shell-client-protocol.h"

namespace {

template <auto destroy>
struct Deleter {
    template <typename T>
    void operator()(T* object) const {
        destroy(object);
    }
};
template <typename T, auto destroy>
using Owned = std::unique_ptr<T, Deleter<destroy>>;

struct Options {
    std::uint32_t colour = 0xff336699;
    std::int32_t width = 400;
    std::int32_t height = 300;
    bool maximised = false;
    bool fullscreen = false;
    std::string title = "stand-in window";
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "stand-in-window: %s\nusage: stand-in-window [--colour RRGGBB] [--size WxH | --maximised | "
                 "--fullscreen] [--title TEXT]\n",
                 why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage("a value is missing");
            return argv[++i];
        };
        if (arg == "--colour") {
            const char* text = value();
            char* end = nullptr;
            unsigned long rgb = std::strtoul(text, &end, 16);
            if (std::strlen(text) != 6 || *end != '\0') usage("the colour is not RRGGBB");
            options.colour = 0xff000000u | static_cast<std::uint32_t>(rgb);
        } else if (arg == "--size") {
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(value(), "%dx%d%c", &w, &h, &extra) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384)
                usage("the size is not WxH");
            options.width = w;
            options.height = h;
        } else if (arg == "--maximised") {
            options.maximised = true;
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--title") {
            options.title = value();
        } else {
            usage("unknown option");
        }
    }
    return options;
}

// One wl_shm buffer filled with the colour, in a memory file of its own.
class Buffer {
public:
    static std::unique_ptr<Buffer> create(wl_shm* shm, std::int32_t width, std::int32_t height, std::uint32_t colour) {
        std::unique_ptr<Buffer> buffer(new Buffer());
        buffer->bytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        buffer->fd_ = memfd_create("stand-in-window", MFD_CLOEXEC);
        if (buffer->fd_ < 0 || ftruncate(buffer->fd_, static_cast<off_t>(buffer->bytes_)) != 0) return nullptr;
        void* memory = mmap(nullptr, buffer->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, buffer->fd_, 0);
        if (memory == MAP_FAILED) return nullptr;
        buffer->pixels_ = static_cast<std::uint32_t*>(memory);
        for (std::size_t i = 0; i < buffer->bytes_ / 4; ++i) buffer->pixels_[i] = colour;
        wl_shm_pool* pool = wl_shm_create_pool(shm, buffer->fd_, static_cast<std::int32_t>(buffer->bytes_));
        buffer->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        return buffer;
    }
    ~Buffer() {
        if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
        if (pixels_ != nullptr) munmap(pixels_, bytes_);
        if (fd_ >= 0) close(fd_);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    wl_buffer* get() const { return buffer_; }

private:
    Buffer() = default;
    int fd_ = -1;
    std::uint32_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    wl_buffer* buffer_ = nullptr;
};

struct Window {
    Options options;
    Owned<wl_display, wl_display_disconnect> display;
    Owned<wl_registry, wl_registry_destroy> registry;
    Owned<wl_compositor, wl_compositor_destroy> compositor;
    Owned<wl_shm, wl_shm_destroy> shm;
    Owned<xdg_wm_base, xdg_wm_base_destroy> wm_base;
    Owned<wl_seat, wl_seat_destroy> seat;
    Owned<wl_pointer, wl_pointer_destroy> pointer;
    Owned<wl_keyboard, wl_keyboard_destroy> keyboard;
    Owned<wl_surface, wl_surface_destroy> surface;
    Owned<xdg_surface, xdg_surface_destroy> xdg;
    Owned<xdg_toplevel, xdg_toplevel_destroy> toplevel;
    std::unique_ptr<Buffer> buffer;  // after the surface in the list: released before it
    std::int32_t suggested_width = 0, suggested_height = 0;
    std::int32_t width = 0, height = 0;
    double pointer_x = 0, pointer_y = 0;
    bool closed = false;
};

void say(const char* format, auto... values) {
    std::printf(format, values...);
    std::fflush(stdout);
}

const wl_pointer_listener pointer_listener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
            auto* window = static_cast<Window*>(data);
            window->pointer_x = wl_fixed_to_double(x);
            window->pointer_y = wl_fixed_to_double(y);
        },
    .leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
            auto* window = static_cast<Window*>(data);
            window->pointer_x = wl_fixed_to_double(x);
            window->pointer_y = wl_fixed_to_double(y);
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
            auto* window = static_cast<Window*>(data);
            if (state == WL_POINTER_BUTTON_STATE_PRESSED)
                say("press %d %d\n", static_cast<int>(window->pointer_x), static_cast<int>(window->pointer_y));
        },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_keyboard_listener keyboard_listener = {
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) { say("focus in\n"); },
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) { say("focus out\n"); },
    .key = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_seat_listener seat_listener = {
    .capabilities =
        [](void* data, wl_seat* seat, std::uint32_t caps) {
            auto* window = static_cast<Window*>(data);
            if ((caps & WL_SEAT_CAPABILITY_POINTER) != 0 && !window->pointer) {
                window->pointer.reset(wl_seat_get_pointer(seat));
                wl_pointer_add_listener(window->pointer.get(), &pointer_listener, window);
            }
            if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && !window->keyboard) {
                window->keyboard.reset(wl_seat_get_keyboard(seat));
                wl_keyboard_add_listener(window->keyboard.get(), &keyboard_listener, window);
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const xdg_wm_base_listener wm_base_listener = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_registry_listener registry_listener = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
            auto* window = static_cast<Window*>(data);
            std::string_view which = interface;
            if (which == wl_compositor_interface.name) {
                window->compositor.reset(
                    static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4)));
            } else if (which == wl_shm_interface.name) {
                window->shm.reset(static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
            } else if (which == xdg_wm_base_interface.name) {
                window->wm_base.reset(
                    static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1)));
                xdg_wm_base_add_listener(window->wm_base.get(), &wm_base_listener, window);
            } else if (which == wl_seat_interface.name && !window->seat) {
                window->seat.reset(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5)));
                wl_seat_add_listener(window->seat.get(), &seat_listener, window);
            }
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

const xdg_toplevel_listener toplevel_listener = {
    .configure =
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
            auto* window = static_cast<Window*>(data);
            window->suggested_width = width;
            window->suggested_height = height;
        },
    .close = [](void* data, xdg_toplevel*) { static_cast<Window*>(data)->closed = true; },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

// The compositor's size wins; 0 leaves the choice to the window, which keeps the size it asked for.
const xdg_surface_listener surface_listener = {
    .configure =
        [](void* data, xdg_surface* xdg, std::uint32_t serial) {
            auto* window = static_cast<Window*>(data);
            xdg_surface_ack_configure(xdg, serial);
            std::int32_t width = window->suggested_width > 0 ? window->suggested_width : window->options.width;
            std::int32_t height = window->suggested_height > 0 ? window->suggested_height : window->options.height;
            if (!window->buffer || width != window->width || height != window->height) {
                auto buffer = Buffer::create(window->shm.get(), width, height, window->options.colour);
                if (!buffer) {
                    std::fprintf(stderr, "stand-in-window: no %dx%d buffer\n", width, height);
                    std::exit(1);
                }
                window->buffer = std::move(buffer);
                window->width = width;
                window->height = height;
            }
            wl_surface_attach(window->surface.get(), window->buffer->get(), 0, 0);
            wl_surface_damage(window->surface.get(), 0, 0, width, height);
            wl_surface_commit(window->surface.get());
            say("configured %d %d\n", width, height);
        },
};

}  // namespace

int main(int argc, char** argv) {
    Window window;
    window.options = parse(argc, argv);
    window.display.reset(wl_display_connect(nullptr));
    if (!window.display) {
        std::fprintf(stderr, "stand-in-window: no Wayland compositor\n");
        return 1;
    }
    window.registry.reset(wl_display_get_registry(window.display.get()));
    wl_registry_add_listener(window.registry.get(), &registry_listener, &window);
    wl_display_roundtrip(window.display.get());
    if (!window.compositor || !window.shm || !window.wm_base) {
        std::fprintf(stderr, "stand-in-window: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }
    window.surface.reset(wl_compositor_create_surface(window.compositor.get()));
    window.xdg.reset(xdg_wm_base_get_xdg_surface(window.wm_base.get(), window.surface.get()));
    xdg_surface_add_listener(window.xdg.get(), &surface_listener, &window);
    window.toplevel.reset(xdg_surface_get_toplevel(window.xdg.get()));
    xdg_toplevel_add_listener(window.toplevel.get(), &toplevel_listener, &window);
    xdg_toplevel_set_title(window.toplevel.get(), window.options.title.c_str());
    xdg_toplevel_set_app_id(window.toplevel.get(), "stand-in-window");
    if (window.options.maximised) xdg_toplevel_set_maximized(window.toplevel.get());
    if (window.options.fullscreen) xdg_toplevel_set_fullscreen(window.toplevel.get(), nullptr);
    wl_surface_commit(window.surface.get());  // no buffer yet: asks for the first configure

    while (!window.closed && wl_display_dispatch(window.display.get()) >= 0) {
    }
    return 0;
}
