#include "platform/box/drawn_box.h"

#include <X11/keysym.h>  // keysym values only: X and xkbcommon share them

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/host_text.h"
#include "platform/utf8.h"

namespace love::platform::box {

namespace {

constexpr std::uint32_t kFace = 0xFFFFFF;         // the text area
constexpr std::uint32_t kButtonStrip = 0xF0F0F0;  // the row of buttons
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonEdge = 0xADADAD;
constexpr std::uint32_t kFocusEdge = 0x0078D7;
constexpr std::uint32_t kFocusFace = 0xE5F1FB;
constexpr std::uint32_t kPressedFace = 0xCCE4F7;
constexpr std::uint32_t kTitleBar = 0x2B579A;
constexpr std::uint32_t kInk = 0x000000;
constexpr int kTitleBarHeight = 28;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kStripHeight = kButtonHeight + 2 * 12;
constexpr int kIconSize = 32;
constexpr int kMargin = 22;

// Each button's label (GBK) and the letter that chooses it.
struct ButtonText {
    int id;
    std::string_view label;
    char letter;
};
constexpr ButtonText kButtonTexts[] = {
    {kIdOk, "\xC8\xB7\xB6\xA8", 0},             // 确定
    {kIdCancel, "\xC8\xA1\xCF\xFB", 0},         // 取消
    {kIdAbort, "\xD6\xD0\xD6\xB9(A)", 'a'},     // 中止(A)
    {kIdRetry, "\xD6\xD8\xCA\xD4(R)", 'r'},     // 重试(R)
    {kIdIgnore, "\xBA\xF6\xC2\xD4(I)", 'i'},    // 忽略(I)
    {kIdYes, "\xCA\xC7(Y)", 'y'},               // 是(Y)
    {kIdNo, "\xB7\xF1(N)", 'n'},                // 否(N)
    {kIdTryAgain, "\xD6\xD8\xCA\xD4(T)", 't'},  // 重试(T)
    {kIdContinue, "\xBC\xCC\xD0\xF8(C)", 'c'},  // 继续(C)
};

const ButtonText* textOf(int id) {
    for (const ButtonText& text : kButtonTexts) {
        if (text.id == id) return &text;
    }
    return nullptr;
}

// One GBK character: a lead byte 0x81..0xFE takes the next byte with it.
std::size_t gbkCharLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    return (lead >= 0x81 && lead <= 0xFE && at + 1 < text.size()) ? 2 : 1;
}

std::string escapedUtf8(std::string_view gbk) {
    std::string out;
    for (char32_t c : host::decodeGbk(gbk)) {
        if (c == U'\r') {
            out += "\\r";
        } else if (c == U'\n') {
            out += "\\n";
        } else {
            out += toUtf8(std::u32string(1, c));
        }
    }
    return out;
}

bool tracing() { return std::getenv("LOVE_SHOW_TRACE_BOXES") != nullptr; }

void fill(PixelView view, Rect r, std::uint32_t rgb) {
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, view.height); ++y) {
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, view.width); ++x) view.at(x, y) = rgb;
    }
}

void frame(PixelView view, Rect r, std::uint32_t rgb, int thickness) {
    fill(view, {r.x, r.y, r.width, thickness}, rgb);
    fill(view, {r.x, r.y + r.height - thickness, r.width, thickness}, rgb);
    fill(view, {r.x, r.y, thickness, r.height}, rgb);
    fill(view, {r.x + r.width - thickness, r.y, thickness, r.height}, rgb);
}

void drawMask(PixelView view, const TextMask& mask, int left, int top, std::uint32_t rgb) {
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const int px = left + x, py = top + y;
            if (mask.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.width) +
                              static_cast<std::size_t>(x)] != 0 &&
                px >= 0 && py >= 0 && px < view.width && py < view.height) {
                view.at(px, py) = rgb;
            }
        }
    }
}

// The icons: a stop sign (a red disc with a white cross), and discs with a sign for the others.
void drawIcon(PixelView view, int left, int top, Icon icon, const Font& font) {
    std::uint32_t disc = 0xE81123;
    std::string_view sign;
    if (icon == Icon::Question) {
        disc = 0x0063B1;
        sign = "?";
    } else if (icon == Icon::Exclamation) {
        disc = 0xF2B600;
        sign = "!";
    } else if (icon == Icon::Information) {
        disc = 0x0063B1;
        sign = "i";
    }
    const double centre = (kIconSize - 1) / 2.0, radius = kIconSize / 2.0 - 0.5;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const double dx = x - centre, dy = y - centre;
            if (dx * dx + dy * dy > radius * radius) continue;
            std::uint32_t colour = disc;
            // The cross: two bars of width 4 along the diagonals, within a square of side 16.
            if (icon == Icon::Stop && std::abs(dx) <= 8 && std::abs(dy) <= 8 &&
                (std::abs(dx - dy) <= 2.2 || std::abs(dx + dy) <= 2.2)) {
                colour = 0xFFFFFF;
            }
            const int px = left + x, py = top + y;
            if (px >= 0 && py >= 0 && px < view.width && py < view.height) view.at(px, py) = colour;
        }
    }
    if (!sign.empty()) {
        const TextMask mask = font.render(sign);
        drawMask(view, mask, left + (kIconSize - mask.width) / 2, top + (kIconSize - mask.height) / 2, 0xFFFFFF);
    }
}

}  // namespace

DrawnBox::DrawnBox(std::string_view gbkText, std::string_view gbkTitle, std::uint32_t style, std::int32_t monitorWidth,
                   bool ownTitleBar)
    : style_(style), buttons_(buttonsForStyle(style)), ownTitleBar_(ownTitleBar), title_(gbkTitle) {
    focus_ = buttons_.defaultIndex;
    FontRequest request;
    request.face = "AR PL KaitiM GB";
    request.height = -17;
    request.weight = 400;
    request.charset = 134;
    font_ = host::createFont(request);
    if (tracing()) {
        std::fprintf(stderr, "message box: title \"%s\" style 0x%x text \"%s\"\n", escapedUtf8(gbkTitle).c_str(), style,
                     escapedUtf8(gbkText).c_str());
        std::fflush(stderr);
    }
    layout(gbkText, monitorWidth);
}

void DrawnBox::layout(std::string_view gbkText, std::int32_t monitorWidth) {
    lineHeight_ = font_->cellHeight() + 4;
    const int maxTextWidth = std::clamp(monitorWidth * 5 / 8 - 2 * kMargin - kIconSize, 200, 900);

    // Paragraphs at CR, LF or CR LF; each wrapped at the last character that still fits.
    int widest = 0;
    std::size_t start = 0;
    while (start <= gbkText.size()) {
        std::size_t end = start;
        while (end < gbkText.size() && gbkText[end] != '\r' && gbkText[end] != '\n') end += gbkCharLength(gbkText, end);
        std::string_view paragraph = gbkText.substr(start, end - start);
        std::size_t lineStart = 0;
        do {
            std::size_t lineEnd = lineStart, fits = lineStart;
            while (lineEnd < paragraph.size()) {
                lineEnd += gbkCharLength(paragraph, lineEnd);
                if (font_->render(paragraph.substr(lineStart, lineEnd - lineStart)).width > maxTextWidth &&
                    fits > lineStart)
                    break;
                fits = lineEnd;
            }
            const std::string line(paragraph.substr(lineStart, fits - lineStart));
            widest = std::max(widest, font_->render(line).width);
            lines_.push_back(line);
            lineStart = fits;
        } while (lineStart < paragraph.size());
        if (end >= gbkText.size()) break;
        start = end + ((gbkText[end] == '\r' && end + 1 < gbkText.size() && gbkText[end + 1] == '\n') ? 2 : 1);
    }
    // A text ending in a line break leaves no empty last line behind.
    while (lines_.size() > 1 && lines_.back().empty()) lines_.pop_back();

    const bool icon = iconForStyle(style_) != Icon::NoIcon;
    const int titleHeight = ownTitleBar_ ? kTitleBarHeight : 0;
    const int textLeft = kMargin + (icon ? kIconSize + 14 : 0);
    const int textHeight = static_cast<int>(lines_.size()) * lineHeight_;
    const int contentHeight = std::max(textHeight, icon ? kIconSize : 0);
    const int buttonsWidth = static_cast<int>(buttons_.ids.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int titleWidth = ownTitleBar_ ? font_->render(title_).width + 40 : 0;
    size_.width = std::max({textLeft + widest + kMargin, buttonsWidth + 2 * kMargin, titleWidth, 220});
    size_.height = titleHeight + kMargin + contentHeight + kMargin + kStripHeight;
    textArea_ = {textLeft, titleHeight + kMargin + (contentHeight - textHeight) / 2, widest, textHeight};
    int x = size_.width - kMargin - buttonsWidth + 0;
    if (buttons_.ids.size() == 1) x = size_.width - kMargin - kButtonWidth;
    for (int id : buttons_.ids) {
        buttonRects_.push_back({id, Rect{x, size_.height - kStripHeight + (kStripHeight - kButtonHeight) / 2,
                                         kButtonWidth, kButtonHeight}});
        x += kButtonWidth + kButtonGap;
    }
}

void DrawnBox::draw(PixelView view) const {
    fill(view, {0, 0, size_.width, size_.height}, kFace);
    const int titleHeight = ownTitleBar_ ? kTitleBarHeight : 0;
    if (ownTitleBar_) {
        fill(view, {0, 0, size_.width, kTitleBarHeight}, kTitleBar);
        const TextMask mask = font_->render(title_);
        drawMask(view, mask, 10, (kTitleBarHeight - mask.height) / 2, 0xFFFFFF);
    }
    const Icon icon = iconForStyle(style_);
    if (icon != Icon::NoIcon)
        drawIcon(view, kMargin, titleHeight + kMargin + std::max(0, (textArea_.height - kIconSize) / 2), icon, *font_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        drawMask(view, font_->render(lines_[i]), textArea_.x, textArea_.y + static_cast<int>(i) * lineHeight_ + 2,
                 kInk);
    }
    fill(view, {0, size_.height - kStripHeight, size_.width, kStripHeight}, kButtonStrip);
    for (std::size_t i = 0; i < buttonRects_.size(); ++i) {
        const Rect r = buttonRects_[i].rect;
        const bool focused = i == focus_;
        fill(view, r, pressed_ == static_cast<int>(i) ? kPressedFace : focused ? kFocusFace : kButtonFace);
        frame(view, r, focused ? kFocusEdge : kButtonEdge, focused ? 2 : 1);
        const ButtonText* text = textOf(buttonRects_[i].id);
        const TextMask label = font_->render(text != nullptr ? text->label : std::string_view());
        drawMask(view, label, r.x + (r.width - label.width) / 2, r.y + (r.height - label.height) / 2, kInk);
    }
    frame(view, {0, 0, size_.width, size_.height}, ownTitleBar_ ? kTitleBar : kButtonEdge, 1);
}

void DrawnBox::choose(int id) {
    result_ = id;
    if (tracing()) {
        std::fprintf(stderr, "message box: answered %d\n", id);
        std::fflush(stderr);
    }
}

void DrawnBox::moveFocus(int step) {
    const int count = static_cast<int>(buttonRects_.size());
    focus_ = static_cast<std::size_t>(((static_cast<int>(focus_) + step) % count + count) % count);
}

int DrawnBox::buttonAt(std::int32_t x, std::int32_t y) const {
    for (std::size_t i = 0; i < buttonRects_.size(); ++i) {
        const Rect r = buttonRects_[i].rect;
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return static_cast<int>(i);
    }
    return -1;
}

bool DrawnBox::keyPressed(std::uint32_t keysym, bool shift) {
    switch (keysym) {
        case XK_Return:
        case XK_KP_Enter:
        case XK_space:
            choose(buttonRects_[focus_].id);
            return false;
        case XK_Tab:
            moveFocus(shift ? -1 : 1);
            return true;
        case XK_ISO_Left_Tab:
        case XK_Left:
        case XK_Up:
            moveFocus(-1);
            return true;
        case XK_Right:
        case XK_Down:
            moveFocus(1);
            return true;
        case XK_Escape:
            if (buttons_.closeResult != 0) choose(buttons_.closeResult);
            return false;
        default:
            break;
    }
    // A button's letter, in either case, chooses it when the box has that button.
    const std::uint32_t lower = (keysym >= XK_A && keysym <= XK_Z) ? keysym - XK_A + XK_a : keysym;
    for (int id : buttons_.ids) {
        const ButtonText* text = textOf(id);
        if (text != nullptr && text->letter != 0 && lower == static_cast<std::uint32_t>(text->letter)) {
            choose(id);
            break;
        }
    }
    return false;
}

bool DrawnBox::pointerPressed(std::int32_t x, std::int32_t y) {
    pressed_ = buttonAt(x, y);
    if (pressed_ < 0) return false;
    focus_ = static_cast<std::size_t>(pressed_);
    return true;
}

bool DrawnBox::pointerReleased(std::int32_t x, std::int32_t y) {
    if (pressed_ < 0) return false;
    const int released = buttonAt(x, y);
    const int wasPressed = pressed_;
    pressed_ = -1;
    if (released == wasPressed) {
        choose(buttonRects_[static_cast<std::size_t>(released)].id);
        return false;
    }
    return true;
}

void DrawnBox::closeRequested() {
    if (buttons_.closeResult != 0) choose(buttons_.closeResult);
}

}  // namespace love::platform::box
