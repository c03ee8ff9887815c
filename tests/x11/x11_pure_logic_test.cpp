// The parts of the X11 backend that need no display: which buttons a message-box style gives.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/x11_message_box.h"

namespace love::platform::x11 {
namespace {

TEST(MessageBoxButtons, FollowTheStyleWord) {
    struct Case {
        std::uint32_t style;
        std::vector<int> ids;
        std::size_t focused;
        int onClose;
    };
    const Case cases[] = {
        {0x0, {kIdOk}, 0, kIdOk},
        {0x2000, {kIdOk}, 0, kIdOk},  // the task-modal flag changes no button
        {0x10, {kIdOk}, 0, kIdOk},    // the stop icon of the error report
        {0x1, {kIdOk, kIdCancel}, 0, kIdCancel},
        {0x2, {kIdAbort, kIdRetry, kIdIgnore}, 0, 0},
        {0x3, {kIdYes, kIdNo, kIdCancel}, 0, kIdCancel},
        {0x4, {kIdYes, kIdNo}, 0, 0},  // a question cannot be closed without an answer
        {0x2004, {kIdYes, kIdNo}, 0, 0},
        {0x104, {kIdYes, kIdNo}, 1, 0},  // MB_DEFBUTTON2
        {0x300, {kIdOk}, 0, kIdOk},      // a default past the last button stays on the last
        {0x5, {kIdRetry, kIdCancel}, 0, kIdCancel},
        {0xF, {kIdOk}, 0, kIdOk},  // unknown button sets fall back to OK
    };
    for (const Case& c : cases) {
        const ButtonSet set = buttonsForStyle(c.style);
        EXPECT_EQ(set.ids, c.ids) << "style 0x" << std::hex << c.style;
        EXPECT_EQ(set.defaultIndex, c.focused) << "style 0x" << std::hex << c.style;
        EXPECT_EQ(set.closeResult, c.onClose) << "style 0x" << std::hex << c.style;
    }
}

}  // namespace
}  // namespace love::platform::x11
