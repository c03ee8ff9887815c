// What the desktop benchmarks draw: a rose-like sprite on pure white, drawn and filled the way
// the drawing board does it, and the clocks they read. Header only; for bench programs.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/emulated/emulated_libraries.h"
#include "platform/platform.h"

namespace love::platform::bench {

using Clock = std::chrono::steady_clock;

inline constexpr int kSpriteWidth = 99, kSpriteHeight = 87;
inline constexpr std::uint32_t kWhite = 0x00FFFFFF;

// A rose-like blob on pure white: a flower of five lobes and a stem, no white inside.
inline std::vector<std::uint32_t> makeSprite() {
    std::vector<std::uint32_t> pixels(kSpriteWidth * kSpriteHeight, kWhite);
    for (int y = 0; y < kSpriteHeight; ++y) {
        for (int x = 0; x < kSpriteWidth; ++x) {
            const double dx = x - 49.0, dy = y - 36.0;
            const double angle = std::atan2(dy, dx), radius = std::hypot(dx, dy);
            if (radius < 26 + 8 * std::cos(5 * angle)) {
                pixels[y * kSpriteWidth + x] = 0x00C00000u + (static_cast<std::uint32_t>(radius * 2) << 8);
            } else if (std::abs(x - 49) < 3 && y > 60) {
                pixels[y * kSpriteWidth + x] = 0x00208020;
            }
        }
    }
    return pixels;
}

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Draws the sprite as the drawing board does (white left out), then presents the rectangle.
inline void drawSprite(Platform& platform, NativeHandle board, const std::vector<std::uint32_t>& sprite, int left,
                       int top) {
    const auto view = platform.pixels(board);
    for (int y = 0; y < kSpriteHeight; ++y) {
        for (int x = 0; x < kSpriteWidth; ++x) {
            const int px = left + x, py = top + y;
            const std::uint32_t colour = sprite[y * kSpriteWidth + x];
            if (colour != kWhite && px >= 0 && py >= 0 && px < view.width && py < view.height) view.at(px, py) = colour;
        }
    }
    platform.present(board, Rect{left, top, kSpriteWidth, kSpriteHeight});
}

inline void fillBoard(Platform& platform, NativeHandle board, Rect area, std::uint32_t rgb) {
    const auto view = platform.pixels(board);
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, view.height); ++y) {
        std::fill_n(&view.at(std::max(area.x, 0), y),
                    std::max(0, std::min(area.x + area.width, view.width) - std::max(area.x, 0)), rgb);
    }
    platform.presentFill(board, area, rgb);
}

struct ShowWindows {
    NativeHandle start = 0;
    NativeHandle show = 0;
    NativeHandle board = 0;
};

// The show's windows as the program opens them: an empty start window, a screen-sized show
// window it owns with a white board, colour-keyed on white through the window functions, then
// both shown.
inline ShowWindows openShowWindows(Platform& platform) {
    const Size screen = platform.screenSize();
    ShowWindows windows;
    WindowSpec start;
    start.rect = {screen.width / 2, screen.height / 2, 0, 0};
    windows.start = platform.createWindow(start);
    WindowSpec show;
    show.rect = {0, 0, screen.width, screen.height};
    show.owner = windows.start;
    windows.show = platform.createWindow(show);
    windows.board = platform.createSurface(windows.show, {0, 0, screen.width, screen.height}, true);
    fillBoard(platform, windows.board, {0, 0, screen.width, screen.height}, kWhite);

    const auto user32 = platform.loadLibrary("User32.dll");
    const auto getLong = platform.findFunction(user32, "GetWindowLongA");
    const auto setLong = platform.findFunction(user32, "SetWindowLongA");
    const auto setLayered = platform.findFunction(user32, "SetLayeredWindowAttributes");
    const std::uint32_t exStyleIndex = static_cast<std::uint32_t>(emulated::kGwlExStyle);
    const std::uint32_t style =
        platform.callFunction(getLong, std::vector<std::uint32_t>{windows.show, exStyleIndex}).value;
    platform.callFunction(setLong,
                          std::vector<std::uint32_t>{windows.show, exStyleIndex, style | emulated::kWsExLayered});
    platform.callFunction(setLayered, std::vector<std::uint32_t>{windows.show, 0x00FFFFFF, 200, 1});
    platform.show(windows.show, ShowCommand::Normal);
    platform.show(windows.start, ShowCommand::Normal);
    platform.dispatchPending();
    return windows;
}

}  // namespace love::platform::bench
