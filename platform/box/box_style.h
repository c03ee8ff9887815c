// The message-box style word and what a box answers, in Win32's terms, for every backend that
// does not have the real message box: which buttons the style's low bits give, which one is the
// default, what closing the box without choosing means, and which icon it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace love::platform::box {

// The Win32 button ids a box returns.
enum ButtonId : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
    kIdTryAgain = 10,
    kIdContinue = 11,
};

struct ButtonSet {
    std::vector<int> ids;          // left to right
    std::size_t defaultIndex = 0;  // the button that has the focus first
    int closeResult = 0;           // the answer when closed without choosing (0: it cannot be)
    int defaultId() const { return ids[defaultIndex]; }
};

// The button set (style & 0xF; unknown sets are OK alone) and the default (style & 0xF00; one
// past the last button stays on the last).
ButtonSet buttonsForStyle(std::uint32_t style);

enum class Icon { NoIcon, Stop, Question, Exclamation, Information };
Icon iconForStyle(std::uint32_t style);  // style & 0xF0

}  // namespace love::platform::box
