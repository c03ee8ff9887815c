// Top-level windows and child surfaces: creation, xdg-shell roles, placement, visibility.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host_text.h"
#include "platform/utf8.h"
#include "platform/wayland/wayland_platform.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace love::platform::wayland {

namespace {

bool borderless(const WindowStyle& style) { return !style.caption && !style.dialogFrame && !style.sizingFrame; }

std::size_t pixelCount(Rect rect) {
    return static_cast<std::size_t>(std::max(rect.width, 0)) * static_cast<std::size_t>(std::max(rect.height, 0));
}

const xdg_surface_listener kXdgSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, std::uint32_t serial) {
            xdg_surface_ack_configure(surface, serial);
            static_cast<WindowRecord*>(data)->configured = true;
        },
};

const xdg_toplevel_listener kToplevelListener = {
    // The window keeps the size the program gave it: a Win32 program's windows are not resized
    // by anyone but the user, and the compositor's suggestion is only that.
    .configure =
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
            auto* record = static_cast<WindowRecord*>(data);
            record->suggested = {width, height};
            record->forcedFullscreen = false;
            const auto* state = static_cast<const std::uint32_t*>(states->data);
            for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
                if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) record->forcedFullscreen = true;
            }
        },
    .close =
        [](void* data, xdg_toplevel*) {
            auto* record = static_cast<WindowRecord*>(data);
            record->platform->toplevelClosed(record->handle);
        },
#ifdef XDG_TOPLEVEL_CONFIGURE_BOUNDS_SINCE_VERSION
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
#endif
#ifdef XDG_TOPLEVEL_WM_CAPABILITIES_SINCE_VERSION
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
#endif
};

const zwlr_layer_surface_v1_listener kLayerSurfaceListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
            auto* record = static_cast<WindowRecord*>(data);
            record->platform->layerConfigured(*record, serial, width, height);
        },
    .closed =
        [](void* data, zwlr_layer_surface_v1*) {
            auto* record = static_cast<WindowRecord*>(data);
            record->platform->toplevelClosed(record->handle);
        },
};

}  // namespace

void WaylandPlatform::layerConfigured(WindowRecord& record, std::uint32_t serial, std::uint32_t width,
                                      std::uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(record.layerSurface.get(), serial);
    record.suggested = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    record.configured = true;
}

WindowRecord* WaylandPlatform::byWlSurface(wl_surface* surface) {
    if (surface == nullptr) return nullptr;
    for (auto& [handle, record] : windows_) {
        if (record.surface.get() == surface) return &record;
    }
    return nullptr;
}

NativeHandle WaylandPlatform::createWindow(const WindowSpec& windowSpec) {
    if (!live()) return 0;
    wl_surface* surface = wl_compositor_create_surface(compositor_);
    if (surface == nullptr) return 0;
    const NativeHandle handle = nextHandle_++;
    WindowRecord& record = windows_.add(handle);
    record.handle = handle;
    record.platform = this;
    record.surface.reset(surface);
    record.rect = windowSpec.rect;
    record.style = windowSpec.style;
    record.title = toUtf8(host::decodeGbk(windowSpec.title));
    record.owner = windows_.validOwner(windowSpec.owner);
    record.enabled = !windowSpec.style.disabled;
    record.pixels.assign(pixelCount(windowSpec.rect), 0x00FFFFFFu);
    // Wayland has no empty surfaces either: for an empty window an empty input region and a
    // transparent pixel stand in for the missing area.
    makePlanes(record);
    return handle;
}

NativeHandle WaylandPlatform::createSurface(NativeHandle parentHandle, Rect rect, bool visible) {
    WindowRecord* parent = find(parentHandle);
    if (!live() || parent == nullptr || parent->isSurface) return 0;
    const NativeHandle handle = nextHandle_++;
    WindowRecord record = windows_.newSurface(parentHandle, rect, visible);
    record.handle = handle;
    record.pixels.assign(pixelCount(rect), 0x00FFFFFFu);
    windows_.add(handle, std::move(record));
    parent = find(parentHandle);
    if (visible) presentTopLevelArea(*parent, rect);
    return handle;
}

void WaylandPlatform::forgetHandle(NativeHandle handle) {
    // Nothing posted to a window that is gone is delivered.
    queue_.forgetWindow(handle);
    std::erase_if(input_, [handle](const Message& message) { return message.window == handle; });
    if (WindowRecord* record = find(handle); record != nullptr && record->surface.get() == keyboardFocus_) {
        keyboardFocus_ = nullptr;
    }
    libraries_.forgetWindow(handle);
}

void WaylandPlatform::destroy(NativeHandle handle) {
    const window_table::Vacated vacated = windows_.remove(handle, [&](NativeHandle gone, WindowRecord& record) {
        // The role goes before its surface.
        record.layerSurface.reset();
        record.toplevel.reset();
        record.xdgSurface.reset();
        forgetHandle(gone);
    });
    WindowRecord* parent = find(vacated.window);
    if (parent != nullptr && vacated.wasVisible) presentTopLevelArea(*parent, vacated.area);
    flush();
}

bool WaylandPlatform::coversOutput(const WindowRecord& record) const {
    return borderless(record.style) && record.rect.width == outputSize_.width &&
           record.rect.height == outputSize_.height;
}

void WaylandPlatform::makeLayerSurface(WindowRecord& record) {
    // Above every window and panel, over the whole output whatever panels keep for themselves,
    // and never the keyboard's: the start window keeps the focus and Esc.
    record.layerSurface.reset(zwlr_layer_shell_v1_get_layer_surface(layerShell_, record.surface.get(), output_,
                                                                    ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "love-show"));
    zwlr_layer_surface_v1_add_listener(record.layerSurface.get(), &kLayerSurfaceListener, &record);
    zwlr_layer_surface_v1_set_anchor(record.layerSurface.get(),
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(record.layerSurface.get(), 0, 0);  // stretched between the edges
    zwlr_layer_surface_v1_set_exclusive_zone(record.layerSurface.get(), -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(record.layerSurface.get(),
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

void WaylandPlatform::makeToplevel(WindowRecord& record, bool cover) {
    record.xdgSurface.reset(xdg_wm_base_get_xdg_surface(wmBase_, record.surface.get()));
    xdg_surface_add_listener(record.xdgSurface.get(), &kXdgSurfaceListener, &record);
    record.toplevel.reset(xdg_surface_get_toplevel(record.xdgSurface.get()));
    xdg_toplevel_add_listener(record.toplevel.get(), &kToplevelListener, &record);
    xdg_toplevel_set_title(record.toplevel.get(), record.title.c_str());
    xdg_toplevel_set_app_id(record.toplevel.get(), "love-show");
    if (cover) {
        // Without a layer shell, maximised: the window gets the work area (see mapToplevel) with
        // the desktop behind it, and a top panel keeps its rows. Fullscreen would cover those,
        // but weston's desktop-shell and GNOME's compositor (43) both lay black behind a
        // fullscreen window that is not opaque over the whole output, and nothing of the desktop
        // would show through.
        xdg_toplevel_set_maximized(record.toplevel.get());
    } else {
        // A fixed size: the compositor must not stretch it, and a tiling one floats it rather
        // than give it a tile. An empty window is its one transparent pixel.
        const std::int32_t width = std::max(record.rect.width, 1), height = std::max(record.rect.height, 1);
        xdg_toplevel_set_min_size(record.toplevel.get(), width, height);
        xdg_toplevel_set_max_size(record.toplevel.get(), width, height);
    }
}

void WaylandPlatform::mapToplevel(WindowRecord& record, bool activateIt) {
    if (mapped(record)) return;
    const bool cover = coversOutput(record);
    const bool layer = cover && layerShell_ != nullptr;
    if (layer) {
        makeLayerSurface(record);
    } else {
        makeToplevel(record, cover);
    }
    record.suggested = {};
    record.configured = false;
    wl_surface_commit(record.surface.get());
    // The first configure, and with it the right to attach a buffer; a compositor that does not
    // answer within a second leaves the window unmapped rather than the program hanging.
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (!record.configured && Clock::now() < deadline) pump(100);
    if (!record.configured) return;
    if (!layer && cover && record.suggested.width > 0 && record.suggested.height > 0) {
        // Maximised, the window gets the work area: the output less the panels. Its geometry is
        // the lower right part of the buffer, so that the compositor puts the buffer's corner at
        // the output's corner and board pixels stay screen pixels; what lies under a panel at
        // the top or left is hidden there.
        const std::int32_t width = std::min(record.suggested.width, record.rect.width);
        const std::int32_t height = std::min(record.suggested.height, record.rect.height);
        xdg_surface_set_window_geometry(record.xdgSurface.get(), record.rect.width - width, record.rect.height - height,
                                        width, height);
    } else if (!layer && record.blank) {
        // A tiled window is its tiles: its own surface holds a single pixel.
        xdg_surface_set_window_geometry(record.xdgSurface.get(), 0, 0, record.rect.width, record.rect.height);
    }
    if (record.toplevel && (record.style.startMinimised || record.minimised))
        xdg_toplevel_set_minimized(record.toplevel.get());
    const bool empty = record.rect.width <= 0 || record.rect.height <= 0;
    record.underOwned = false;
    for (auto& [handle, other] : windows_) {
        if (empty && record.forcedFullscreen && !other.isSurface && other.owner == record.handle && other.toplevel &&
            other.configured) {
            // A shell that makes every toplevel fullscreen (a kiosk) would lay this empty window,
            // and the black it puts behind fullscreen windows, over the window it owns. As that
            // window's child it stays small and out of sight, and still takes the focus.
            xdg_toplevel_set_parent(record.toplevel.get(), other.toplevel.get());
            record.underOwned = true;
            roundtrip();
            break;
        }
    }
    for (Plane& plane : record.planes) {
        const Rect whole{0, 0, plane.area.width, plane.area.height};
        for (auto& buffer : plane.buffers) buffer->missing().add(whole);
        plane.damage.assign(1, whole);
    }
    commitPlanes(record);
    if (record.blank) {
        // A tiled window's own surface: one transparent pixel, no input. It maps the window
        // after the tiles have their buffers: a shell may size the window by what it holds then
        // (kiosk-shell centres it by that, whatever its window geometry says).
        if (!record.emptyRegion) record.emptyRegion.reset(wl_compositor_create_region(compositor_));
        wl_surface_set_input_region(record.surface.get(), record.emptyRegion.get());
        wl_surface_attach(record.surface.get(), record.blank->buffer(), 0, 0);
        wl_surface_damage_buffer(record.surface.get(), 0, 0, record.blank->width(), record.blank->height());
        wl_surface_commit(record.surface.get());
        roundtrip();
    }
    // Owned windows stay above their owner. Only between mapped toplevels: weston 10 crashes
    // on a parent that has no buffer yet.
    if (WindowRecord* owner = find(record.owner);
        record.toplevel && owner != nullptr && owner->toplevel && owner->configured) {
        xdg_toplevel_set_parent(record.toplevel.get(), owner->toplevel.get());
    }
    if (activateIt) activate(record.handle);
    if (std::getenv("LOVE_SHOW_TRACE_WAYLAND") != nullptr) {
        std::fprintf(stderr, "wayland: mapped \"%s\" %dx%d\n", record.title.c_str(), record.rect.width,
                     record.rect.height);
        std::fflush(stderr);
    }
    for (auto& [handle, other] : windows_) {
        if (!other.isSurface && other.owner == record.handle && other.toplevel && other.configured && record.toplevel &&
            !record.underOwned) {
            xdg_toplevel_set_parent(other.toplevel.get(), record.toplevel.get());
        }
    }
    flush();
    // Stopped here for a test, with everything sent and the focus held (see activate).
    if (empty) posix::pauseAtStartWindowIfAsked();
}

void WaylandPlatform::unmapToplevel(WindowRecord& record) {
    if (!mapped(record)) return;
    record.layerSurface.reset();
    record.toplevel.reset();
    record.xdgSurface.reset();
    wl_surface_attach(record.surface.get(), nullptr, 0, 0);
    wl_surface_commit(record.surface.get());
    record.configured = false;
    roundtrip();
}

void WaylandPlatform::show(NativeHandle handle, ShowCommand command) {
    WindowRecord* record = find(handle);
    if (!live() || record == nullptr || record->isSurface) return;
    switch (command) {
        case ShowCommand::Hide:
            record->visible = false;
            unmapToplevel(*record);
            break;
        case ShowCommand::Minimised:
            record->visible = true;
            record->minimised = true;
            if (record->toplevel) {
                xdg_toplevel_set_minimized(record->toplevel.get());
                flush();
            } else if (!mapped(*record)) {
                mapToplevel(*record);
            }
            break;
        case ShowCommand::Maximised:
        case ShowCommand::Normal: {
            const bool maximise = command == ShowCommand::Maximised;
            record->minimised = false;
            record->visible = true;
            if (maximise && !record->maximised) {
                // The platform's own maximise: the output's size, where the compositor puts it.
                record->maximised = true;
                setRect(handle, {0, 0, outputSize_.width, outputSize_.height});
                record = find(handle);
            } else if (!maximise) {
                record->maximised = false;
            }
            mapToplevel(*record, true);
            break;
        }
    }
}

void WaylandPlatform::activate(NativeHandle handle) {
    // A client cannot take the focus on Wayland. Most compositors give it to the window mapped
    // last, which is how the start window gets it after the show window; GNOME's may keep it on
    // the show window. A window of ours that has the focus may pass it on, though, through an
    // activation token made with the serial of its keyboard enter (now, or when that comes).
    WindowRecord* record = find(handle);
    if (!live() || activation_ == nullptr || keyboard_ == nullptr || record == nullptr || !record->toplevel) return;
    if (record->surface.get() == keyboardFocus_) {
        wantsFocus_ = 0;
        return;
    }
    wantsFocus_ = handle;
    requestActivation();
    // Before the program goes on: the start window must have the focus (and Esc) before the
    // show's first tick. The compositor may focus it itself, or give the focus first to another
    // window of ours, which then passes it on; half a second at most for either.
    const auto passing = [&] {
        return wantsFocus_ == handle || std::any_of(activations_.begin(), activations_.end(),
                                                    [&](const auto& entry) { return entry.second == handle; });
    };
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    while (passing() && Clock::now() < deadline) {
        pump(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    }
    flush();
}

xdg_activation_token_v1* WaylandPlatform::requestActivation() {
    const WindowRecord* focused = byWlSurface(keyboardFocus_);
    const WindowRecord* wanted = find(wantsFocus_);
    if (focused == nullptr || wanted == nullptr || focused == wanted) return nullptr;
    static const xdg_activation_token_v1_listener listener = {
        .done = [](void* data, xdg_activation_token_v1* token,
                   const char* name) { static_cast<WaylandPlatform*>(data)->activationTokenDone(token, name); },
    };
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation_);
    xdg_activation_token_v1_add_listener(token, &listener, this);
    xdg_activation_token_v1_set_serial(token, keyboardSerial_, seat_);
    xdg_activation_token_v1_set_surface(token, keyboardFocus_);
    xdg_activation_token_v1_set_app_id(token, "love-show");
    xdg_activation_token_v1_commit(token);
    activations_[token] = wantsFocus_;
    wantsFocus_ = 0;             // one try: the focus is never taken back from a window the user chose later
    wl_display_flush(display_);  // may run inside a listener: no waiting on a full socket here
    if (std::getenv("LOVE_SHOW_TRACE_WAYLAND") != nullptr) std::fputs("wayland: focus passed on\n", stderr);
    return token;
}

void WaylandPlatform::keyboardEnter(wl_surface* surface, std::uint32_t serial) {
    keyboardFocus_ = surface;
    keyboardSerial_ = serial;
    if (const WindowRecord* wanted = find(wantsFocus_); wanted != nullptr && wanted->surface.get() == surface) {
        wantsFocus_ = 0;  // it has it
    } else if (wantsFocus_ != 0) {
        requestActivation();
    }
}

void WaylandPlatform::activationTokenDone(xdg_activation_token_v1* token, const char* name) {
    const auto it = activations_.find(token);
    if (it == activations_.end()) return;
    const WindowRecord* record = find(it->second);
    if (record != nullptr && record->toplevel) xdg_activation_v1_activate(activation_, name, record->surface.get());
    xdg_activation_token_v1_destroy(token);
    activations_.erase(it);
    wl_display_flush(display_);
}

void WaylandPlatform::resizePixels(WindowRecord& record, std::int32_t width, std::int32_t height) {
    std::vector<std::uint32_t> pixels(pixelCount({0, 0, width, height}), 0x00FFFFFFu);
    const std::int32_t rows = std::min(std::max(record.rect.height, 0), height);
    const std::int32_t columns = std::min(std::max(record.rect.width, 0), width);
    for (std::int32_t y = 0; y < rows; ++y) {
        std::memcpy(&pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                    &record.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(record.rect.width)],
                    static_cast<std::size_t>(columns) * 4);
    }
    record.pixels = std::move(pixels);
}

void WaylandPlatform::setRect(NativeHandle handle, Rect rect) {
    WindowRecord* record = find(handle);
    if (!live() || record == nullptr) return;
    const Rect old = record->rect;
    const bool sizeChanged = old.width != rect.width || old.height != rect.height;
    if (sizeChanged) resizePixels(*record, rect.width, rect.height);
    record->rect = rect;
    if (record->isSurface) {
        if (WindowRecord* parent = find(record->parent); parent != nullptr && record->visible) {
            presentTopLevelArea(*parent, old);
            presentTopLevelArea(*parent, rect);
        }
        return;
    }
    // Where a top-level window goes is the compositor's business; only its size is ours.
    if (!sizeChanged) return;
    makePlanes(*record);
    if (mapped(*record)) {
        // A new size is a new fixed size, and a window of the output's size takes its form.
        unmapToplevel(*record);
        mapToplevel(*record);
    }
}

void WaylandPlatform::setVisible(NativeHandle handle, bool visible) {
    WindowRecord* record = find(handle);
    if (!live() || record == nullptr || !record->isSurface || record->visible == visible) return;
    record->visible = visible;
    if (WindowRecord* parent = find(record->parent)) presentTopLevelArea(*parent, record->rect);
}

PixelView WaylandPlatform::pixels(NativeHandle handle) {
    WindowRecord* record = find(handle);
    if (record == nullptr || record->pixels.empty()) return {};
    return {record->pixels.data(), record->rect.width, record->rect.height};
}

void WaylandPlatform::setColourKey(NativeHandle handle, std::uint32_t colorref) {
    WindowRecord* record = find(handle);
    if (!live() || record == nullptr || record->isSurface) return;
    record->setColourKey(colorref);
    makePlanes(*record);
    if (mapped(*record)) {
        // Shown already: shown afresh with its tiles.
        unmapToplevel(*record);
        mapToplevel(*record);
    }
}

}  // namespace love::platform::wayland
