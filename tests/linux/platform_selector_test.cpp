// The choice of desktop backend at start, with fake backends: the order of the table, which are
// announced, which connect, and LOVE_SHOW_PLATFORM.
#include "platform/linux/platform_selector.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace love::platform::desktop {
namespace {

// A fake backend: announced or not, connects or not, and notes each attempt.
struct Fake {
    std::string name;
    bool announced;
    bool connects;
};

struct Selection {
    bool selected = false;
    std::string chosen;                 // the backend whose platform came back
    std::vector<std::string> attempts;  // connect calls, in order
    std::string errors;
};

Selection select(const std::vector<Fake>& fakes, const char* forced) {
    Selection run;
    std::vector<Backend> backends;
    std::vector<Platform*> made(fakes.size(), nullptr);
    for (std::size_t i = 0; i < fakes.size(); ++i) {
        backends.push_back({fakes[i].name, [&fakes, i] { return fakes[i].announced; },
                            [&fakes, &run, &made, i]() -> std::unique_ptr<Platform> {
                                run.attempts.push_back(fakes[i].name);
                                if (!fakes[i].connects) return nullptr;
                                auto platform = std::make_unique<headless::HeadlessPlatform>();
                                made[i] = platform.get();
                                return platform;
                            }});
    }
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* errors = open_memstream(&text, &length);
    const auto platform = selectPlatform(backends, forced, errors);
    std::fclose(errors);
    run.errors.assign(text, length);
    std::free(text);
    run.selected = platform != nullptr;
    for (std::size_t i = 0; i < fakes.size(); ++i) {
        if (platform != nullptr && made[i] == platform.get()) run.chosen = fakes[i].name;
    }
    return run;
}

using Names = std::vector<std::string>;

TEST(PlatformSelector, TriesAnnouncedBackendsInTableOrder) {
    struct Case {
        std::vector<Fake> fakes;
        std::string chosen;  // empty: none
        Names attempts;
    };
    const Case cases[] = {
        {{{"wayland", true, true}, {"x11", true, true}}, "wayland", {"wayland"}},
        {{{"wayland", true, false}, {"x11", true, true}}, "x11", {"wayland", "x11"}},  // falls through
        {{{"wayland", false, true}, {"x11", true, true}}, "x11", {"x11"}},             // not announced: not tried
        {{{"wayland", true, false}, {"x11", true, false}}, "", {"wayland", "x11"}},
        {{{"wayland", false, false}, {"x11", false, false}}, "", {}},
        {{{"x11", true, true}}, "x11", {"x11"}},  // a build without Wayland
        // X11 named twice, ahead of Wayland only where announced so (GNOME's Xwayland): tried once.
        {{{"x11", true, true}, {"wayland", true, true}, {"x11", true, true}}, "x11", {"x11"}},
        {{{"x11", false, true}, {"wayland", true, true}, {"x11", true, true}}, "wayland", {"wayland"}},
        {{{"x11", false, true}, {"wayland", true, false}, {"x11", true, true}}, "x11", {"wayland", "x11"}},
        {{{"x11", true, false}, {"wayland", true, true}, {"x11", true, true}}, "wayland", {"x11", "wayland"}},
        {{{"x11", true, false}, {"wayland", true, false}, {"x11", true, true}}, "", {"x11", "wayland"}},
    };
    for (const Case& c : cases) {
        for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
            const Selection run = select(c.fakes, unset);
            EXPECT_EQ(run.chosen, c.chosen) << c.attempts.size();
            EXPECT_EQ(run.selected, !c.chosen.empty());
            EXPECT_EQ(run.attempts, c.attempts);
            EXPECT_EQ(run.errors, "");  // the backends say themselves why they cannot connect
        }
    }
}

TEST(PlatformSelector, AForcedBackendIsTheOnlyOneTried) {
    const std::vector<Fake> both = {{"wayland", false, true}, {"x11", true, true}};
    Selection run = select(both, "wayland");  // forced: tried though not announced
    EXPECT_EQ(run.chosen, "wayland");
    EXPECT_EQ(run.attempts, Names{"wayland"});
    run = select(both, "X11");  // in any case
    EXPECT_EQ(run.chosen, "x11");
    EXPECT_EQ(run.attempts, Names{"x11"});

    const std::vector<Fake> waylandDown = {{"wayland", true, false}, {"x11", true, true}};
    run = select(waylandDown, "wayland");  // no falling back to another
    EXPECT_FALSE(run.selected);
    EXPECT_EQ(run.attempts, Names{"wayland"});
    EXPECT_NE(run.errors.find("LOVE_SHOW_PLATFORM=wayland"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("cannot connect"), std::string::npos) << run.errors;
}

TEST(PlatformSelector, AnUnknownForcedNameIsAnError) {
    const std::vector<Fake> x11Only = {{"x11", true, true}};
    for (const char* value : {"wayland", "xorg", "x11 ", "auto"}) {
        const Selection run = select(x11Only, value);
        EXPECT_FALSE(run.selected) << value;
        EXPECT_TRUE(run.attempts.empty()) << value;
        EXPECT_NE(run.errors.find(std::string("LOVE_SHOW_PLATFORM=") + value), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("(it has: x11)"), std::string::npos) << run.errors;
    }
}

TEST(PlatformSelector, ABackendNamedTwiceIsNamedOnce) {
    const std::vector<Fake> table = {{"x11", false, true}, {"wayland", true, true}, {"x11", true, true}};
    const Selection run = select(table, "mir");
    EXPECT_FALSE(run.selected);
    EXPECT_NE(run.errors.find("(it has: x11, wayland)\n"), std::string::npos) << run.errors;
    EXPECT_EQ(select(table, "x11").chosen, "x11");
}

TEST(XwaylandPreferred, OnlyBesideACompositorWithGtkShellAndNoLayerShell) {
    // Registries as the compositors list them (trimmed to what tells them apart).
    const Names gnome = {"wl_compositor", "wl_shm", "xdg_wm_base", "gtk_shell1", "zwp_linux_dmabuf_v1"};
    const Names weston = {"wl_compositor", "wl_shm", "xdg_wm_base", "weston_desktop_shell"};
    const Names kwin = {"wl_compositor", "wl_shm", "xdg_wm_base", "org_kde_plasma_shell", "zwlr_layer_shell_v1"};
    const Names sway = {"wl_compositor", "wl_shm", "xdg_wm_base", "zwlr_layer_shell_v1"};
    const Names gnomeWithLayerShell = {"wl_compositor", "xdg_wm_base", "gtk_shell1", "zwlr_layer_shell_v1"};
    struct Case {
        const char* display;
        bool waylandIsAnnounced;
        Names globals;
        bool preferred;
        bool asked;  // whether the compositor's globals were read
    };
    const Case cases[] = {
        {":1", true, gnome, true, true},
        {":1", true, weston, false, true},  // its Xwayland draws shaped windows black
        {":1", true, kwin, false, true},
        {":1", true, sway, false, true},
        {":1", true, gnomeWithLayerShell, false, true},  // the layer shell, where offered, is used
        {":1", true, {}, false, true},                   // no compositor answered
        {nullptr, true, gnome, false, false},            // no X server announced
        {"", true, gnome, false, false},
        {":1", false, gnome, false, false},  // no compositor announced: X11 comes anyway
    };
    for (const Case& c : cases) {
        int asked = 0;
        const bool preferred = xwaylandPreferred(c.display, c.waylandIsAnnounced, [&] {
            ++asked;
            return c.globals;
        });
        const std::string what = std::string(c.display ? c.display : "(unset)") + " " +
                                 std::to_string(c.waylandIsAnnounced) + " " + std::to_string(c.globals.size());
        EXPECT_EQ(preferred, c.preferred) << what;
        EXPECT_EQ(asked, c.asked ? 1 : 0) << what;
    }
}

TEST(WaylandAnnounced, ByNameOrByTheDefaultSocket) {
    const auto dir = std::filesystem::temp_directory_path() / ("love-selector-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "plain");
    EXPECT_TRUE(waylandAnnounced("wayland-1", nullptr));
    EXPECT_TRUE(waylandAnnounced("/run/elsewhere/wayland-5", dir.c_str()));
    EXPECT_FALSE(waylandAnnounced(nullptr, nullptr));
    EXPECT_FALSE(waylandAnnounced("", ""));
    EXPECT_FALSE(waylandAnnounced(nullptr, dir.c_str()));  // no socket there
    std::FILE* file = std::fopen((dir / "plain" / "wayland-0").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_FALSE(waylandAnnounced(nullptr, (dir / "plain").c_str()));  // a file is not a compositor

    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "wayland-0").string();
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_TRUE(waylandAnnounced(nullptr, dir.c_str()));
    EXPECT_TRUE(waylandAnnounced("", dir.c_str()));
    ::close(listener);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace love::platform::desktop
