// The show script: the whole show, played inside the show timer's first periodic event.
#pragma once

#include <cstdint>

#include "show/card.h"

namespace love::show {

// The x at which a block's lines start on a screen this wide, as the script places them (the
// second block continues the first, the last continues the closing one).
std::int32_t blockLeft(TextBlock block, std::int32_t screenWidth);

// The periodic handler of the show window's 时钟1; ends the program.
void showScript();

}  // namespace love::show
