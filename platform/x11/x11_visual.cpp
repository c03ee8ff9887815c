// Which visual the windows use. The client pixels are 0x00RRGGBB whatever the display; a 24-bit
// 0xRRGGBB visual takes them as they are, any other TrueColor visual of 15 to 32 bits (the 5-6-5
// of many VNC and remote-desktop sessions) through a conversion. Colour-mapped and grey displays
// cannot show the show's colours, nor can a TrueColor visual of fewer bits tell the key white
// from near-white.
#include <X11/Xutil.h>

#include <cstdio>

#include "platform/x11/x11_platform.h"

namespace love::platform::x11 {

namespace {

const char* className(int visualClass) {
    switch (visualClass) {
        case StaticGray:
            return "StaticGray";
        case GrayScale:
            return "GrayScale";
        case StaticColor:
            return "StaticColor";
        case PseudoColor:
            return "PseudoColor";
        case TrueColor:
            return "TrueColor";
        case DirectColor:
            return "DirectColor";
        default:
            return "unknown";
    }
}

int score(const XVisualInfo& info, VisualID defaultVisual) {
    if (info.c_class != TrueColor || info.depth < 15 || info.depth > 32) return -1;
    const bool rgb888 = info.red_mask == 0xFF0000 && info.green_mask == 0xFF00 && info.blue_mask == 0xFF;
    if (rgb888 && info.depth == 24) return 1000 + (info.visualid == defaultVisual ? 1 : 0);
    return info.depth * 2 + (info.visualid == defaultVisual ? 1 : 0);
}

}  // namespace

bool X11Platform::chooseVisual() {
    XVisualInfo wanted{};
    wanted.screen = screen_;
    int count = 0;
    XVisualInfo* all = XGetVisualInfo(display_, VisualScreenMask, &wanted, &count);
    const VisualID defaultVisual = XVisualIDFromVisual(DefaultVisual(display_, screen_));
    int best = -1;
    for (int i = 0; i < count; ++i) {
        if (score(all[i], defaultVisual) > (best < 0 ? -1 : score(all[best], defaultVisual))) best = i;
    }
    if (best < 0) {
        std::fprintf(stderr,
                     "love-show: the X display offers no TrueColor visual of 15 to 32 bits (its default visual is "
                     "%d-bit %s), so the show's colours and its see-through white cannot be shown\n",
                     DefaultDepth(display_, screen_), className(DefaultVisual(display_, screen_)->c_class));
        if (all != nullptr) XFree(all);
        return false;
    }
    visual_ = all[best].visual;
    depth_ = all[best].depth;
    pixelFormat_ = PixelFormat(visual_);
    XFree(all);
    return true;
}

void X11Platform::chooseTileVisual() {
    XVisualInfo argb{};
    if (depth_ != 24 || !pixelFormat_.isRgb888() || !XMatchVisualInfo(display_, screen_, 32, TrueColor, &argb) ||
        argb.red_mask != 0xFF0000 || argb.green_mask != 0xFF00 || argb.blue_mask != 0xFF)
        return;
    tileVisual_ = argb.visual;
    tileColormap_ = XCreateColormap(display_, root_, tileVisual_, AllocNone);
    const Pixmap ofDepth = XCreatePixmap(display_, root_, 1, 1, 32);
    tileGc_ = XCreateGC(display_, ofDepth, 0, nullptr);
    XFreePixmap(display_, ofDepth);
}

}  // namespace love::platform::x11
