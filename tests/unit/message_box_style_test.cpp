// The style word of a message box, as every backend without the real box reads it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/box/box_style.h"

namespace love::platform::box {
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
        {0x6, {kIdCancel, kIdTryAgain, kIdContinue}, 0, kIdCancel},
        {0x206, {kIdCancel, kIdTryAgain, kIdContinue}, 2, kIdCancel},  // MB_DEFBUTTON3
        {0x203, {kIdYes, kIdNo, kIdCancel}, 2, kIdCancel},
        {0x7, {kIdOk}, 0, kIdOk},
    };
    for (const Case& c : cases) {
        const ButtonSet set = buttonsForStyle(c.style);
        EXPECT_EQ(set.ids, c.ids) << "style 0x" << std::hex << c.style;
        EXPECT_EQ(set.defaultIndex, c.focused) << "style 0x" << std::hex << c.style;
        EXPECT_EQ(set.closeResult, c.onClose) << "style 0x" << std::hex << c.style;
        EXPECT_EQ(set.defaultId(), c.ids[c.focused]) << "style 0x" << std::hex << c.style;
    }
}

TEST(MessageBoxIcons, FollowTheStyleWord) {
    const std::pair<std::uint32_t, Icon> cases[] = {
        {0x0, Icon::NoIcon},       {0x10, Icon::Stop},        {0x2010, Icon::Stop}, {0x24, Icon::Question},
        {0x30, Icon::Exclamation}, {0x40, Icon::Information}, {0x50, Icon::NoIcon}, {0xF0, Icon::NoIcon},
    };
    for (const auto& [style, icon] : cases) EXPECT_EQ(iconForStyle(style), icon) << "style 0x" << std::hex << style;
}

}  // namespace
}  // namespace love::platform::box
