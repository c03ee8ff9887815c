// love-wayland-bench: on the compositor of WAYLAND_DISPLAY, what a sprite costs the backend
// against the bare wl_shm requests it needs (write the rectangle into a mapped buffer, attach,
// damage, commit, round trip) on a surface of the same size, from the same run; and what the
// wipe costs, and the compositor's CPU time in each. Run it on an otherwise idle headless weston.
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>

#include "platform/bench_scene.h"
#include "platform/wayland/wayland_connect.h"
#include "xdg-shell-client-protocol.h"

namespace {

using love::platform::bench::Clock;
using love::platform::bench::kSpriteHeight;
using love::platform::bench::kSpriteWidth;
using love::platform::bench::msSince;

struct Bare {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    bool configured = false;
};

// The compositor's process, from its end of a connection of our own (0 when unknown).
pid_t compositorPid() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return 0;
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool known = getsockopt(wl_display_get_fd(display), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    wl_display_disconnect(display);
    return known ? peer.pid : 0;
}

// The CPU time of all of a process's threads so far, in ms (the scheduler's nanosecond count).
double cpuMsOf(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        if (in >> ns) total += ns / 1e6;
    }
    return total;
}

struct Cost {
    double wallMs = 0;
    double compositorCpuMs = 0;
};

// The bare requests of one sprite, on a connection and a toplevel of its own.
Cost bareSprite(pid_t compositor, const std::vector<std::uint32_t>& sprite, int count, int width, int height) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return {};
    Bare bare;
    static const wl_registry_listener registryListener = {
        .global =
            [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
                auto* b = static_cast<Bare*>(data);
                const std::string_view which(interface);
                if (which == wl_compositor_interface.name)
                    b->compositor =
                        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
                if (which == wl_shm_interface.name)
                    b->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
                if (which == xdg_wm_base_interface.name)
                    b->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &bare);
    wl_display_roundtrip(display);
    wl_surface* surface = wl_compositor_create_surface(bare.compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(bare.wmBase, surface);
    static const xdg_surface_listener surfaceListener = {
        .configure =
            [](void* data, xdg_surface* s, std::uint32_t serial) {
                xdg_surface_ack_configure(s, serial);
                static_cast<Bare*>(data)->configured = true;
            },
    };
    xdg_surface_add_listener(xdgSurface, &surfaceListener, &bare);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    wl_surface_commit(surface);
    while (!bare.configured && wl_display_dispatch(display) >= 0) {
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    const int fd = memfd_create("bench", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return {};
    auto* pixels = static_cast<std::uint32_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    wl_shm_pool* pool = wl_shm_create_pool(bare.shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    std::vector<std::uint32_t> argb(sprite.size());
    for (std::size_t i = 0; i < sprite.size(); ++i)
        argb[i] = sprite[i] == love::platform::bench::kWhite ? 0 : 0xFF000000u | sprite[i];
    std::mt19937 random(7);
    const double compositorBefore = cpuMsOf(compositor);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(random() % (width - kSpriteWidth)),
                  y = static_cast<int>(random() % (height - kSpriteHeight));
        for (int row = 0; row < kSpriteHeight; ++row)
            std::memcpy(pixels + static_cast<std::size_t>(y + row) * width + x, &argb[row * kSpriteWidth],
                        kSpriteWidth * 4);
        wl_surface_attach(surface, buffer, 0, 0);
        wl_surface_damage_buffer(surface, x, y, kSpriteWidth, kSpriteHeight);
        wl_surface_commit(surface);
        wl_display_roundtrip(display);
    }
    const Cost perSprite{msSince(start) / count, (cpuMsOf(compositor) - compositorBefore) / count};
    if (wl_display_get_error(display) != 0) {
        std::fprintf(stderr, "love-wayland-bench: the bare connection failed (error %d)\n",
                     wl_display_get_error(display));
        return {};
    }
    wl_buffer_destroy(buffer);
    wl_shm_pool_destroy(pool);
    munmap(pixels, bytes);
    close(fd);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdgSurface);
    wl_surface_destroy(surface);
    wl_display_disconnect(display);
    return perSprite;
}

}  // namespace

int main() {
    using namespace love::platform::bench;
    auto platform = love::platform::openWaylandPlatform();
    if (!platform) return 77;
    const auto screen = platform->screenSize();
    const auto sprite = makeSprite();
    const ShowWindows windows = openShowWindows(*platform);
    const pid_t compositor = compositorPid();

    std::mt19937 random(1);
    const double cpuBefore = cpuSeconds();
    const double compositorBefore = cpuMsOf(compositor);
    const auto scatterStart = Clock::now();
    for (int i = 0; i < 999; ++i) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(screen.width - kSpriteWidth));
        const int y = static_cast<int>(random() % static_cast<unsigned>(screen.height - kSpriteHeight));
        drawSprite(*platform, windows.board, sprite, x, y);
    }
    const double spriteMs = msSince(scatterStart) / 999;
    const double spriteCpuMs = (cpuSeconds() - cpuBefore) * 1000 / 999;
    const double spriteCompositorMs = (cpuMsOf(compositor) - compositorBefore) / 999;
    const auto wipeStart = Clock::now();
    for (int l = 1; l <= screen.width; ++l) {
        fillBoard(*platform, windows.board,
                  {0, 0, l, static_cast<int>(static_cast<long long>(screen.height) * l / screen.width)}, kWhite);
    }
    const double wipeMs = msSince(wipeStart);
    const Cost bare = bareSprite(compositor, sprite, 999, screen.width, screen.height);

    std::printf("| measure | value |\n|---|---|\n");
    std::printf("| sprite draw + present (backend, scattered, colour key and input region) | %.3f ms |\n", spriteMs);
    std::printf("| of which CPU time of the program | %.3f ms |\n", spriteCpuMs);
    std::printf("| of which CPU time of the compositor | %.3f ms |\n", spriteCompositorMs);
    std::printf("| bare wl_shm: write the rectangle, attach, damage, commit, round trip | %.3f ms |\n", bare.wallMs);
    std::printf("| of which CPU time of the compositor | %.3f ms |\n", bare.compositorCpuMs);
    std::printf("| ratio backend / bare | %.2f |\n", spriteMs / bare.wallMs);
    std::printf("| wipe: %d fills of the growing rectangle | %.0f ms |\n", screen.width, wipeMs);
    platform->terminate(0);
}
