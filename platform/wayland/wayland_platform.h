// The native Wayland backend: libwayland-client, xdg-shell toplevels, wl_shm buffers, xkbcommon.
//
// How a window gets on screen
// - A top-level window is one wl_surface with an xdg_toplevel (or a layer surface, see
//   Placement) while it is shown. Its client
//   pixels and those of its child surfaces (controls) live in memory here; the backend composes
//   them into ARGB8888 wl_shm buffers. An ordinary window is one surface; a colour-keyed one is
//   tiled into desynchronised subsurfaces over a one-pixel transparent surface of its own (see
//   Plane).
// - present(area) composes the area once, for each tile it touches, into a buffer the
//   compositor is not holding, damages only that rectangle, commits and flushes, so every
//   operation is with the compositor when it returns and shows at its next repaint; nothing
//   waits for a round trip, a frame or a release. Each tile has a pool of buffers that grows
//   while the compositor holds them all, up to a cap (see BufferChoice); each buffer remembers
//   the areas it missed (MissingAreas), copied from the buffer attached last before it is
//   attached again. At the cap a present waits for a release a frame at most (once per
//   operation, not for a tile committed within the last frame, and not again for a tile until
//   the compositor gives one of its buffers back),
//   and then keeps the damage: the commit made at the next release (seen by the next present,
//   or while the program sleeps or waits) carries it. A full socket is waited for, a few
//   seconds at most, while what the compositor sends meanwhile is read.
//
// The colour key (emulated SetLayeredWindowAttributes with LWA_COLORKEY) is alpha: pixels of
// the key colour get alpha 0, every other pixel alpha 255. The surface's input region is the set
// of pixels that are not the key, kept per tile in a wl_region that is changed by the spans that
// flip at each present (sent as nested rectangles, see coverSpans) and set again before the
// commit, so see-through is click-through. Only a tile whose spans flipped gets a new region.
//
// Placement: the compositor places windows. A borderless window of the output's size (the show
// window) becomes a layer surface on the overlay layer where the compositor offers the layer
// shell, and otherwise a maximised toplevel (see makeToplevel for why not fullscreen).
// The start window is a 1 x 1 fully transparent toplevel with an empty input region and a fixed
// size (so a tiling compositor floats it): nothing of it shows, but it carries the app id, the
// title, the task bar entry and the keyboard focus.
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/emulated/emulated_libraries.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/posted_queue.h"
#include "platform/wayland/colour_key.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/window_table/window_table.h"

namespace love::platform::box {
class DrawnBox;
}

struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_shell_v1;
struct xdg_activation_v1;
struct xdg_activation_token_v1;
struct zwlr_layer_surface_v1;

namespace love::platform::wayland {

template <typename T, void (*Destroy)(T*)>
struct Destroyer {
    void operator()(T* object) const {
        if (object != nullptr) Destroy(object);
    }
};
template <typename T, void (*Destroy)(T*)>
using Owned = std::unique_ptr<T, Destroyer<T, Destroy>>;

void destroySurface(wl_surface*);
void destroyRegion(wl_region*);
void destroyXdgSurface(xdg_surface*);
void destroyXdgToplevel(xdg_toplevel*);
void destroyLayerSurface(zwlr_layer_surface_v1*);
using SurfacePtr = Owned<wl_surface, destroySurface>;
using RegionPtr = Owned<wl_region, destroyRegion>;
using XdgSurfacePtr = Owned<xdg_surface, destroyXdgSurface>;
using XdgToplevelPtr = Owned<xdg_toplevel, destroyXdgToplevel>;
using LayerSurfacePtr = Owned<zwlr_layer_surface_v1, destroyLayerSurface>;

class WaylandPlatform;

void destroySubsurface(wl_subsurface*);
using SubsurfacePtr = Owned<wl_subsurface, destroySubsurface>;

// A part of a window that the compositor gets as one surface with buffers of its own. An ordinary
// window is one plane, its own surface. A colour-keyed window is tiled into subsurfaces: the
// compositor's work for each change of an input region grows with how many rectangles the region
// holds, and a tile's region holds only a tile's share of the scattered roses.
struct Plane {
    Rect area;                 // in the window's client coordinates
    SurfacePtr surface;        // null: the window's own surface
    SubsurfacePtr subsurface;  // of a tile
    std::vector<std::unique_ptr<ShmBuffer>> buffers;
    RegionPtr inputRegion;  // colour-keyed: the opaque pixels (plane coordinates); null: all of it
    bool inputRegionChanged = false;
    std::vector<Rect> damage;      // presented since the last commit, plane coordinates
    ShmBuffer* current = nullptr;  // attached last and lacking nothing; null when no buffer is whole
    bool starved = false;          // its damage is kept: the compositor held every buffer through a wait
    std::chrono::steady_clock::time_point committed;  // its last commit
};

struct WindowRecord : window_table::WindowState {
    NativeHandle handle = 0;
    std::string title;                  // UTF-8
    std::vector<std::uint32_t> pixels;  // client pixels, 0x00RRGGBB, rect.width x rect.height

    // --- top-level only ---
    WaylandPlatform* platform = nullptr;
    SurfacePtr surface;
    XdgSurfacePtr xdgSurface;
    XdgToplevelPtr toplevel;
    LayerSurfacePtr layerSurface;      // instead of the xdg roles: the show window under a layer shell
    Size suggested;                    // the size of the last toplevel configure (0: the client's choice)
    bool forcedFullscreen = false;     // the last toplevel configure says fullscreen
    bool underOwned = false;           // made the child of a window it owns (see mapToplevel)
    bool configured = false;           // the first configure is acknowledged: buffers may be attached
    std::vector<Plane> planes;         // what the pixels are drawn into (see Plane)
    std::unique_ptr<ShmBuffer> blank;  // a tiled window's own surface: one transparent pixel
    RegionPtr emptyRegion;             // the input region of a surface that takes none
    std::vector<std::uint8_t> opaque;  // colour-keyed windows: 1 per pixel in the input region
};

class WaylandPlatform final : public posix::PosixPlatform, private emulated::LayeredWindowHost {
public:
    static std::unique_ptr<WaylandPlatform> open();
    ~WaylandPlatform() override;

    void setEventSink(EventSink* sink) override { sink_ = sink; }

    NativeHandle createWindow(const WindowSpec& windowSpec) override;
    NativeHandle createSurface(NativeHandle parent, Rect rect, bool visible) override;
    void destroy(NativeHandle windowOrSurface) override;
    void show(NativeHandle window, ShowCommand command) override;
    void activate(NativeHandle window) override;
    void setRect(NativeHandle windowOrSurface, Rect rect) override;
    Rect rect(NativeHandle windowOrSurface) const override { return windows_.rect(windowOrSurface); }
    bool isVisible(NativeHandle windowOrSurface) const override { return windows_.onScreen(windowOrSurface); }
    bool isMinimised(NativeHandle window) const override { return windows_.isMinimised(window); }
    bool isMaximised(NativeHandle window) const override { return windows_.isMaximised(window); }
    void enable(NativeHandle window, bool enabled) override { windows_.enable(window, enabled); }
    void setVisible(NativeHandle surface, bool visible) override;

    PixelView pixels(NativeHandle windowOrSurface) override;
    void present(NativeHandle windowOrSurface, Rect area) override;
    void presentFill(NativeHandle windowOrSurface, Rect area, std::uint32_t rgb) override;
    std::uint32_t buttonFaceColour() const override { return 0x00F0F0F0; }

    bool waitAndDispatch() override;
    void dispatchPending() override;
    void postDestroyRequest(NativeHandle window) override {
        if (windows_.contains(window)) queue_.postDestroy(window);
    }
    void postQuit() override { queue_.postQuit(); }
    void startTimer(NativeHandle window, std::uint32_t timerId, std::uint32_t periodMs) override {
        queue_.startTimer(window, timerId, periodMs);
    }
    void stopTimer(NativeHandle window, std::uint32_t timerId) override { queue_.stopTimer(window, timerId); }

    Size screenSize() const override { return outputSize_; }
    int messageBox(std::string_view gbkText, std::string_view gbkTitle, std::uint32_t style) override;
    void sleep(std::uint32_t milliseconds) override;

    LibraryHandle loadLibrary(std::string_view name) override { return libraries_.loadLibrary(name); }
    void freeLibrary(LibraryHandle library) override { libraries_.freeLibrary(library); }
    FunctionHandle findFunction(LibraryHandle library, std::string_view name) override {
        return libraries_.findFunction(library, name);
    }
    FunctionHandle findOrdinal(LibraryHandle library, std::uint32_t ordinal) override {
        return libraries_.findOrdinal(library, ordinal);
    }
    CallResult callFunction(FunctionHandle function, std::span<const std::uint32_t> args) override {
        return libraries_.callFunction(function, args);
    }

    std::unique_ptr<Font> createFont(const FontRequest& request) override;
    std::u32string decodeGbk(std::string_view gbk) const override;

    bool hasAudioOutput() override;
    std::unique_ptr<AudioOutput> openAudio(std::span<const std::uint8_t> format, AudioDoneCallback done) override;

    bool isWindow(NativeHandle handle) const override { return windows_.isWindow(handle); }
    void setColourKey(NativeHandle window, std::uint32_t colorref) override;

    // --- for the listeners (C callbacks) ---
    void outputMode(std::uint32_t flags, std::int32_t width, std::int32_t height);
    void seatCapabilities(std::uint32_t capabilities);
    void keymap(std::uint32_t format, int fd, std::uint32_t size);
    void keyboardEnter(wl_surface* surface, std::uint32_t serial);
    void activationTokenDone(xdg_activation_token_v1* token, const char* name);
    void keyboardLeave(wl_surface* surface);
    void key(std::uint32_t key, std::uint32_t state);
    void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    void toplevelClosed(NativeHandle handle);
    void layerConfigured(WindowRecord& record, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    void pointerEnter(wl_surface* surface, double x, double y);
    void pointerMotion(double x, double y);
    void pointerButton(std::uint32_t button, bool pressed);
    void registryGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);

private:
    WaylandPlatform() = default;
    using Clock = std::chrono::steady_clock;
    struct OpenBox {
        box::DrawnBox* box;
        NativeHandle window;
        OpenBox* outer;
        bool redraw = false;
    };
    struct Message {
        enum class Kind { Destroy, Quit, Close } kind;
        NativeHandle window = 0;
        CloseCause cause = CloseCause::CloseBox;
    };

    WindowRecord* find(NativeHandle handle) { return windows_.find(handle); }
    const WindowRecord* find(NativeHandle handle) const { return windows_.find(handle); }
    WindowRecord* byWlSurface(wl_surface* surface);
    bool live() const { return display_ != nullptr && !lost_; }

    // windows
    bool coversOutput(const WindowRecord& record) const;
    bool mapped(const WindowRecord& record) const { return record.toplevel || record.layerSurface; }
    // Gives the surface its role and commits it bare, asking for the first configure.
    void makeLayerSurface(WindowRecord& record);
    void makeToplevel(WindowRecord& record, bool cover);
    // Shown afresh; with activateIt, made the active window too before it counts as mapped.
    void mapToplevel(WindowRecord& record, bool activateIt = false);
    void unmapToplevel(WindowRecord& record);
    void resizePixels(WindowRecord& record, std::int32_t width, std::int32_t height);
    void forgetHandle(NativeHandle handle);  // what else is kept of a window that goes

    // presenting (area in the top-level's client coordinates)
    // Composes the area's pixels, surfaces over the window's own, into area_ (0x00RRGGBB).
    void composeArea(const WindowRecord& topLevel, Rect area);
    // The plane's input region brought up to date with the area composed in area_.
    void diffArea(WindowRecord& topLevel, Plane& plane, Rect area);
    // area_ (composed from area, empty for the empty window's stand-in) into the buffer at local.
    void writeArea(const WindowRecord& topLevel, ShmBuffer& buffer, Rect local, Rect area);
    void makePlanes(WindowRecord& topLevel);
    // A buffer the compositor is not holding (see BufferChoice); null: keep the damage. Waits
    // for a release a frame at most, and only when mayWait.
    ShmBuffer* freeBuffer(Plane& plane, bool mayWait);
    void catchUp(const WindowRecord& topLevel, Plane& plane, ShmBuffer& buffer);
    // Each plane's damage into a buffer, the input region with it, committed and flushed. A plane
    // whose buffers the compositor all holds keeps its damage (see damageKept_).
    void commitPlanes(WindowRecord& topLevel, bool mayWait = true);
    // Commits the damage kept back, now that the compositor may have given buffers back.
    void commitKeptDamage();
    void rebuildInputRegion(WindowRecord& topLevel);
    void presentTopLevelArea(WindowRecord& topLevel, Rect area);
    void presentTopLevelAreas(WindowRecord& topLevel, std::span<const Rect> areas);

    // the connection
    // Reads and dispatches what the compositor sent, waiting at most timeoutMs (-1: no limit)
    // for something to arrive; also wakes for a termination signal.
    void pump(int timeoutMs);
    // Sends what is queued; on a full socket waits for the compositor to read (and reads what it
    // sends meanwhile), a few seconds at most before the connection counts as lost.
    void flush();
    void readEvents();
    void roundtrip();
    [[noreturn]] void connectionLost();

    void boxKey(std::uint32_t keysym);
    // Asks for a token to pass the focus from the focused window of ours to wantsFocus_; null
    // when none of ours has it.
    xdg_activation_token_v1* requestActivation();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_output* output_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
    std::map<xdg_activation_token_v1*, NativeHandle> activations_;  // tokens asked for, and for which window
    NativeHandle wantsFocus_ = 0;  // to be activated once a window of ours has the focus to pass on
    bool damageKept_ = false;      // some plane keeps damage no buffer could take (see commitPlanes)
    bool committing_ = false;
    std::size_t frameWaits_ = 0;  // the waits for a full pool's release (and, traced, their time)
    long frameWaitedUs_ = 0;      // in commitPlanes: the pumps inside it leave kept damage alone
    Size outputSize_;
    bool lost_ = false;

    xkb_context* xkbContext_ = nullptr;
    xkb_keymap* xkbKeymap_ = nullptr;
    xkb_state* xkbState_ = nullptr;
    wl_surface* keyboardFocus_ = nullptr;
    std::uint32_t keyboardSerial_ = 0;  // of the last keyboard enter: lets the focus be passed on
    wl_surface* pointerFocus_ = nullptr;
    std::int32_t pointerX_ = 0;
    std::int32_t pointerY_ = 0;
    OpenBox* openBox_ = nullptr;

    EventSink* sink_ = nullptr;
    NativeHandle nextHandle_ = 1;
    window_table::WindowTable<WindowRecord> windows_;
    posix::PostedQueue queue_;
    std::deque<Message> input_;
    std::vector<std::uint32_t> area_;  // scratch: one composed area
    RegionChange change_;              // scratch: what an area changes in an input region
    std::vector<Rect> cover_;          // scratch: the rectangles sent for one side of it
    emulated::EmulatedLibraries libraries_{*this};
};

}  // namespace love::platform::wayland
