// Our own message box without a window: its answers to keys and the pointer, and that what it
// draws shows the buttons where it takes clicks.
#include "platform/box/drawn_box.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace love::platform::box {
namespace {

const std::string kText = "\xC0\xCF\xC6\xC5\xB8\xD0\xB6\xAF\xC1\xCB\xB0\xC9\xA3\xA1";  // 老婆感动了吧！
const std::string kTitle = "\xC9\xB5\xB9\xCF";                                         // 傻瓜

constexpr std::uint32_t kStrip = 0xF0F0F0;
constexpr std::uint32_t kFocusEdge = 0x0078D7;

struct Canvas {
    std::vector<std::uint32_t> pixels;
    PixelView view;
    explicit Canvas(const DrawnBox& box) : pixels(static_cast<std::size_t>(box.size().width * box.size().height)) {
        view = {pixels.data(), box.size().width, box.size().height};
        box.draw(view);
    }
    // The buttons as drawn: runs across the middle of the button strip that are not the strip.
    std::vector<Rect> buttons() const {
        std::vector<Rect> found;
        const int y = view.height - 26;
        for (int x = 0; x < view.width; ++x) {
            if (view.at(x, y) == kStrip || x == 0 || x == view.width - 1) continue;
            int end = x;
            while (end < view.width - 1 && view.at(end, y) != kStrip) ++end;
            found.push_back({x, y, end - x, 1});
            x = end;
        }
        return found;
    }
    int focusedButton() const {
        const auto all = buttons();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (view.at(all[i].x, all[i].y) == kFocusEdge) return static_cast<int>(i);
        }
        return -1;
    }
    bool has(std::uint32_t rgb) const {
        for (std::uint32_t p : pixels) {
            if (p == rgb) return true;
        }
        return false;
    }
};

TEST(DrawnBox, AnswersKeys) {
    struct Case {
        std::uint32_t style;
        std::vector<std::pair<std::uint32_t, bool>> keys;  // keysym, shift
        int result;                                        // 0: still open
    };
    const Case cases[] = {
        {0x4, {{XK_Return, false}}, kIdYes},
        {0x104, {{XK_space, false}}, kIdNo},  // the default button has the focus
        {0x4, {{XK_Tab, false}, {XK_Return, false}}, kIdNo},
        {0x4, {{XK_Tab, false}, {XK_Tab, false}, {XK_KP_Enter, false}}, kIdYes},  // focus wraps
        {0x3, {{XK_Tab, true}, {XK_Return, false}}, kIdCancel},                   // Shift+Tab goes back
        {0x3, {{XK_ISO_Left_Tab, false}, {XK_Left, false}, {XK_Return, false}}, kIdNo},
        {0x3, {{XK_Right, false}, {XK_Down, false}, {XK_Return, false}}, kIdCancel},
        {0x4, {{XK_n, false}}, kIdNo},
        {0x4, {{XK_Y, true}}, kIdYes},                                 // a letter in either case
        {0x4, {{XK_Escape, false}, {XK_a, false}, {XK_c, false}}, 0},  // a question must be answered
        {0x1, {{XK_Escape, false}}, kIdCancel},
        {0x0, {{XK_Escape, false}}, kIdOk},
        {0x2, {{XK_i, false}}, kIdIgnore},
        {0x6, {{XK_t, false}}, kIdTryAgain},
    };
    for (const Case& c : cases) {
        DrawnBox box(kText, kTitle, c.style, 1920, false);
        for (const auto& [keysym, shift] : c.keys) box.keyPressed(keysym, shift);
        EXPECT_EQ(box.result(), c.result) << "style 0x" << std::hex << c.style << ", first key 0x" << c.keys[0].first;
        EXPECT_EQ(box.done(), c.result != 0);
    }
}

TEST(DrawnBox, DrawsTheFocusWhereTheKeysMoveIt) {
    DrawnBox box(kText, kTitle, 0x3, 1920, false);
    ASSERT_EQ(Canvas(box).buttons().size(), 3u);
    EXPECT_EQ(Canvas(box).focusedButton(), 0);
    EXPECT_TRUE(box.keyPressed(XK_Tab, false));
    EXPECT_EQ(Canvas(box).focusedButton(), 1);
    EXPECT_TRUE(box.keyPressed(XK_Left, false));
    EXPECT_TRUE(box.keyPressed(XK_Left, false));
    EXPECT_EQ(Canvas(box).focusedButton(), 2);
}

TEST(DrawnBox, TakesAClickOnTheButtonDrawnThere) {
    DrawnBox box(kText, kTitle, 0x4, 1920, false);
    const auto buttons = Canvas(box).buttons();
    ASSERT_EQ(buttons.size(), 2u);
    const Rect no = buttons[1], yes = buttons[0];
    EXPECT_FALSE(box.pointerPressed(no.x - 5, no.y));  // between the buttons: nothing
    EXPECT_FALSE(box.pointerReleased(no.x - 5, no.y));
    EXPECT_TRUE(box.pointerPressed(no.x + 2, no.y));  // pressed: the focus comes with it
    EXPECT_EQ(Canvas(box).focusedButton(), 1);
    EXPECT_TRUE(box.pointerReleased(yes.x + 2, yes.y));  // released elsewhere: no answer
    EXPECT_FALSE(box.done());
    box.pointerPressed(no.x + no.width - 1, no.y);
    box.pointerReleased(no.x + no.width - 1, no.y);
    EXPECT_EQ(box.result(), kIdNo);
}

TEST(DrawnBox, ClosingGivesTheCloseAnswerWhereThereIsOne) {
    DrawnBox question(kText, kTitle, 0x4, 1920, false);
    question.closeRequested();
    EXPECT_FALSE(question.done());
    DrawnBox notice(kText, kTitle, 0x2000, 1920, false);
    notice.closeRequested();
    EXPECT_EQ(notice.result(), kIdOk);
}

TEST(DrawnBox, WrapsLongTextAndDrawsIconAndTitleBar) {
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += kText;
    const DrawnBox narrow(longText, kTitle, 0x0, 1024, false);
    const DrawnBox wide(longText, kTitle, 0x0, 1920, false);
    const DrawnBox oneLine(kText, kTitle, 0x0, 1024, false);
    EXPECT_LE(narrow.size().width, 1024 * 5 / 8);
    EXPECT_GT(narrow.size().height, oneLine.size().height);
    EXPECT_GT(narrow.size().height, wide.size().height);
    const DrawnBox twoParagraphs(kText + "\r\n" + kText + "\n", kTitle, 0x0, 1024, false);
    EXPECT_GT(twoParagraphs.size().height, oneLine.size().height);
    EXPECT_EQ(twoParagraphs.size().width, oneLine.size().width);

    const Canvas plain(DrawnBox(kText, kTitle, 0x0, 1024, false));
    const Canvas stop(DrawnBox(kText, kTitle, 0x10, 1024, true));
    EXPECT_FALSE(plain.has(0xE81123));
    EXPECT_TRUE(plain.has(0x000000));  // the text's ink
    EXPECT_TRUE(stop.has(0xE81123));   // the stop sign
    EXPECT_TRUE(stop.has(0x2B579A));   // the box's own title bar
    EXPECT_FALSE(plain.has(0x2B579A));
}

}  // namespace
}  // namespace love::platform::box
