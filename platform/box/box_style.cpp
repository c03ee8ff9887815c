#include "platform/box/box_style.h"

#include <algorithm>

namespace love::platform::box {

ButtonSet buttonsForStyle(std::uint32_t style) {
    ButtonSet set;
    switch (style & 0xF) {
        case 1:  // MB_OKCANCEL
            set = {{kIdOk, kIdCancel}, 0, kIdCancel};
            break;
        case 2:  // MB_ABORTRETRYIGNORE
            set = {{kIdAbort, kIdRetry, kIdIgnore}, 0, 0};
            break;
        case 3:  // MB_YESNOCANCEL
            set = {{kIdYes, kIdNo, kIdCancel}, 0, kIdCancel};
            break;
        case 4:  // MB_YESNO: a question must be answered
            set = {{kIdYes, kIdNo}, 0, 0};
            break;
        case 5:  // MB_RETRYCANCEL
            set = {{kIdRetry, kIdCancel}, 0, kIdCancel};
            break;
        case 6:  // MB_CANCELTRYCONTINUE
            set = {{kIdCancel, kIdTryAgain, kIdContinue}, 0, kIdCancel};
            break;
        default:  // MB_OK, and what is not a button set
            set = {{kIdOk}, 0, kIdOk};
            break;
    }
    set.defaultIndex = std::min<std::size_t>((style >> 8) & 0xF, set.ids.size() - 1);
    return set;
}

Icon iconForStyle(std::uint32_t style) {
    switch (style & 0xF0) {
        case 0x10:
            return Icon::Stop;
        case 0x20:
            return Icon::Question;
        case 0x30:
            return Icon::Exclamation;
        case 0x40:
            return Icon::Information;
        default:
            return Icon::NoIcon;
    }
}

}  // namespace love::platform::box
