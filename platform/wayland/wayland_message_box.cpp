// The message box on Wayland: the shared drawn box in a toplevel of its own. Compositors here
// draw no title bars for xdg toplevels (weston has no server-side decorations), so the box
// draws its own. While it is up, the program's other windows take no input (task-modal), and
// the queue goes on: posted requests and timers are delivered as in the message loop.
#include <linux/input-event-codes.h>

#include "platform/box/drawn_box.h"
#include "platform/wayland/wayland_platform.h"

namespace love::platform::wayland {

int WaylandPlatform::messageBox(std::string_view gbkText, std::string_view gbkTitle, std::uint32_t style) {
    if (!live()) return 0;
    box::DrawnBox box(gbkText, gbkTitle, style, outputSize_.width, true);
    const Size size = box.size();
    WindowSpec boxRequest;
    boxRequest.title = std::string(gbkTitle);
    boxRequest.rect = {(outputSize_.width - size.width) / 2, (outputSize_.height - size.height) / 2, size.width,
                       size.height};
    boxRequest.style.caption = true;
    boxRequest.style.systemMenu = true;
    const NativeHandle window = createWindow(boxRequest);
    if (window == 0) return 0;
    OpenBox open{&box, window, openBox_};
    openBox_ = &open;
    WindowRecord* record = find(window);
    box.draw({record->pixels.data(), size.width, size.height});
    record->visible = true;
    mapToplevel(*record);
    while (!box.done() && live()) {
        endOnSignal(sink_);
        if (open.redraw) {
            open.redraw = false;
            record = find(window);
            box.draw({record->pixels.data(), size.width, size.height});
            presentTopLevelArea(*record, {0, 0, size.width, size.height});
            continue;
        }
        if (queue_.takePostedDestroy(sink_) || queue_.takeDueTimer(sink_)) continue;
        pump(queue_.millisecondsToNextTimer());
    }
    openBox_ = open.outer;
    destroy(window);
    return box.result();
}

void WaylandPlatform::boxKey(std::uint32_t keysym) {
    const bool shift = xkbState_ != nullptr &&
                       xkb_state_mod_name_is_active(xkbState_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
    if (openBox_->box->keyPressed(keysym, shift)) openBox_->redraw = true;
}

void WaylandPlatform::pointerButton(std::uint32_t button, bool pressed) {
    if (openBox_ == nullptr || button != BTN_LEFT) return;
    const WindowRecord* record = byWlSurface(pointerFocus_);
    if (record == nullptr || record->handle != openBox_->window) return;
    const bool changed = pressed ? openBox_->box->pointerPressed(pointerX_, pointerY_)
                                 : openBox_->box->pointerReleased(pointerX_, pointerY_);
    if (changed) openBox_->redraw = true;
}

}  // namespace love::platform::wayland
