#include "platform/window_table/window_table.h"

namespace love::platform::window_table {

namespace {

// COLORREF (0x00BBGGRR) and 0x00RRGGBB are each other's byte swap.
std::uint32_t swapRedBlue(std::uint32_t colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

}  // namespace

void WindowState::setColourKey(std::uint32_t colorref) {
    colourKeyed = true;
    keyRgb = swapRedBlue(colorref);
}

std::uint32_t WindowState::colourKeyColorref() const { return swapRedBlue(keyRgb); }

}  // namespace love::platform::window_table
