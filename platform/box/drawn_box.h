// Our own message box for desktops that have none: a title, the text wrapped in a CJK face, an
// optional icon and the buttons the style word selects. This is the box itself: its layout, its
// pixels and its answers to keys and the pointer. A backend gives it a window of size(), presents
// what draw() paints, and feeds it the window's input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/box/box_style.h"
#include "platform/platform.h"

namespace love::platform::box {

class DrawnBox {
public:
    // monitorWidth: of the screen it is centred on (the text wraps to a share of it).
    // ownTitleBar: no window manager or compositor draws one, so the box does.
    DrawnBox(std::string_view gbkText, std::string_view gbkTitle, std::uint32_t style, std::int32_t monitorWidth,
             bool ownTitleBar);

    Size size() const { return size_; }
    // Paints the whole box; the view is size() large.
    void draw(PixelView view) const;

    // Input. Each returns true when the box now looks different and must be drawn again.
    // keysym: an X keysym (xkbcommon on Wayland gives the same values); shift: Shift is held.
    bool keyPressed(std::uint32_t keysym, bool shift);
    bool pointerPressed(std::int32_t x, std::int32_t y);  // the primary button, in box coordinates
    bool pointerReleased(std::int32_t x, std::int32_t y);
    void closeRequested();  // the window's close command: the close answer, where there is one

    bool done() const { return result_ != 0; }
    int result() const { return result_; }  // a Win32 button id once done

private:
    struct Button {
        int id;
        Rect rect;
    };
    void layout(std::string_view gbkText, std::int32_t monitorWidth);
    void choose(int id);
    void moveFocus(int step);
    int buttonAt(std::int32_t x, std::int32_t y) const;

    std::uint32_t style_;
    ButtonSet buttons_;
    std::vector<Button> buttonRects_;
    std::size_t focus_ = 0;
    int pressed_ = -1;
    int result_ = 0;
    bool ownTitleBar_ = false;
    std::unique_ptr<Font> font_;
    std::vector<std::string> lines_;  // GBK, wrapped
    std::string title_;               // GBK
    Size size_;
    Rect textArea_;
    int lineHeight_ = 0;
};

}  // namespace love::platform::box
