// How wide a line of the show is on the screen, measured as the show's board writes it.
#pragma once

#include <cstdint>
#include <string_view>

namespace love::card {

// The advance width in pixels of one GBK line in the board's font, as this machine renders it.
std::int32_t lineWidth(std::string_view gbkLine);

}  // namespace love::card
