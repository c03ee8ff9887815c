// The Linux desktop backend: Xlib with SHAPE (colour keys), MIT-SHM (presenting), RandR
// (the primary monitor) and ALSA (sound). One object holds all of its state.
//
// How a window gets on screen
// - A top-level window is an X window of exactly its outer rectangle; frames, where there are
//   any, come from the window manager. Its client pixels live in a ClientImage of its size.
// - A child surface is a real X child window with its own ClientImage, so the server does the
//   clipping and stacking (the first surface created lies on top, as in the descriptions).
// - present(area) sends the area of the image (XShmPutImage through the connection's shared
//   segment, or XPutImage without MIT-SHM) and flushes, so the server has it when present
//   returns and draws it in order; presentFill sends an XFillRectangle. Neither waits for the
//   server's answer (x11_shm_upload.h says when a put may wait).
// - Nothing drawn is lost while the loop does not turn: windows and their surfaces ask for
//   backing store, and an Expose that does come becomes paintRequested, whose repaint is the
//   runtime's own business. A tile's Expose is the backend's: repainted from the composed image,
//   while the program sleeps too (see repaintExposedTiles).
//
// The colour key (emulated SetLayeredWindowAttributes with LWA_COLORKEY on a WS_EX_LAYERED
// window) is a SHAPE region, bounding and input alike: every pixel of the composed window (its
// own pixels with its visible surfaces over them) that is not the key colour is inside it.
// - Keying starts, the window is resized, or it is mapped: the region is built once from the
//   whole composed content.
// - present(area): the area's pixels are compared with a client-side copy of the region, and
//   only the spans that turn see-through are subtracted and only those that turn opaque are
//   united (a sprite drawn with its white left out is one union); the rest of the window's
//   region is never rebuilt.
// - presentFill(area) on the topmost layer there: the key colour subtracts the area, any other
//   colour unites it; under another surface it falls back to the spans of the area.
// - Only the bounding region is set: X clips input to it (the input region only narrows it
//   further), so pointer input passes wherever the window is see-through, and every change
//   costs the server one region operation instead of two.
// - A surface shown, hidden, moved or destroyed: the areas it leaves and covers are redone.
// - A colour-keyed window kept out of the window manager's hands (see show) is shown through
//   tiles: override-redirect windows stacked just above it, one for each arm of ten L-shaped
//   bands around its top-left corner (platform/region/corner_bands.h), each with its own part
//   of the region, while the window itself keeps an empty region and the focus. Each change of
//   a region makes the server work through all of that region's rectangles (and a compositing
//   manager fetch them all again), so after a screen of scattered roses every change was slow;
//   a tile's region holds only its own part, and each step of the wipe, a rectangle growing
//   from that corner, changes the tiles of one band. Each presented area goes to the tiles it
//   touches straight from the one layer that shows there (the board, under every sprite), or
//   where surfaces overlap, composed into one image of the window first.
// The start window is 1 x 1 (X has no empty windows) with an empty region, so nothing of it
// shows and no input reaches it, while it still carries the taskbar entry and the focus.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/emulated/emulated_libraries.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/posted_queue.h"
#include "platform/region/keyed_row_diff.h"
#include "platform/window_table/composed_area.h"
#include "platform/window_table/window_table.h"
#include "platform/x11/x11_image.h"
#include "platform/x11/x11_key_region.h"
#include "platform/x11/x11_paint_log.h"
#include "platform/x11/x11_shm_upload.h"
#include "platform/x11/x11_tile.h"

namespace love::platform::x11 {

class MessageBoxWindow;

struct WindowRecord : window_table::WindowState {
    ::Window xid = 0;
    bool mapped = false;  // MapNotify seen (the window manager may map later than asked)
    // Kept out of the window manager's hands (override-redirect); see X11Platform::show.
    bool unmanaged = false;
    unsigned long configureSerial = 0;  // request number of our last move/resize: older reports are stale
    std::unique_ptr<ClientImage> image;
    // Client pixels the server does not have: key-colour fills outside the region are not sent,
    // since nothing there shows; a new region sends them first.
    Rect unsent;
    KeyRegion keyRegion;  // a colour-keyed window's region as the server has it
    // A tiled window's tiles, and its composed pixels (where more than one layer shows in an
    // area, or the tiles' format or a missing shared segment needs an image; read only right after
    // composing them).
    std::vector<TileWindow> tiles;
    std::unique_ptr<ClientImage> composed;
    PaintLog paints;  // what was sent to the tiles, for the Expose events the server makes meanwhile
    bool tiled() const { return !tiles.empty(); }
    // After the connection is gone no request may be made; the memory is still released.
    void forgetDisplay() {
        if (image) image->forgetDisplay();
        if (composed) composed->forgetDisplay();
        for (TileWindow& tile : tiles) tile.forgetDisplay();
    }
};

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmTransientFor, netWmName, netWmIcon, netWmState, netWmStateFullscreen,
        netWmStateSkipTaskbar, netWmStateAbove, netWmStateHidden, netWmStateMaximisedVert, netWmStateMaximisedHorz,
        netActiveWindow, netSupportingWmCheck, netWmWindowType, netWmWindowTypeDialog, netWmPid, motifWmHints,
        utf8String;
};

class X11Platform final : public posix::PosixPlatform, private emulated::LayeredWindowHost {
public:
    // Null (with a line on stderr) when there is no display or it lacks SHAPE.
    static std::unique_ptr<X11Platform> open();
    ~X11Platform() override;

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

    Size screenSize() const override;
    int messageBox(std::string_view gbkText, std::string_view gbkTitle, std::uint32_t style) override;
    void sleep(std::uint32_t milliseconds) override;

    LibraryHandle loadLibrary(std::string_view name) override;
    void freeLibrary(LibraryHandle library) override;
    FunctionHandle findFunction(LibraryHandle library, std::string_view name) override;
    FunctionHandle findOrdinal(LibraryHandle library, std::uint32_t ordinal) override;
    CallResult callFunction(FunctionHandle function, std::span<const std::uint32_t> args) override;

    std::unique_ptr<Font> createFont(const FontRequest& request) override;
    std::u32string decodeGbk(std::string_view gbk) const override;

    bool hasAudioOutput() override;
    std::unique_ptr<AudioOutput> openAudio(std::span<const std::uint8_t> format, AudioDoneCallback done) override;

    // --- for the emulated window functions ---
    bool isWindow(NativeHandle handle) const override { return windows_.isWindow(handle); }
    // Starts (or changes) the colour key (a COLORREF, 0x00BBGGRR) of a top-level window.
    void setColourKey(NativeHandle window, std::uint32_t colorref) override;

    // --- for the message box, which is a window of this backend ---
    Display* display() const { return display_; }
    Visual* visual() const { return visual_; }
    int depth() const { return depth_; }
    ShmUpload* upload() const { return upload_.get(); }
    ::Window rootWindow() const { return root_; }
    const Atoms& atoms() const { return atoms_; }
    // Asked of the server once, and again only after the root window's check property changed.
    bool windowManagerPresent() const;
    void windowManagerChanged() { windowManager_.reset(); }
    // Asked of the server only after it said that the screen or its monitors changed.
    Rect primaryMonitor() const;
    void monitorsChanged() { monitor_.reset(); }
    // Whether the Expose is on a tile, for an area painted after the server made it (as Xlib
    // reads it: nothing here talks to the server).
    bool exposurePaintedOver(const XExposeEvent& exposure);
    // Handles one X event or timer as the queue would, on behalf of a modal loop; waits at most
    // until the next timer is due. Events for the box itself go to the box.
    void runModalStep(MessageBoxWindow& box);

private:
    X11Platform() = default;
    using Clock = std::chrono::steady_clock;

    WindowRecord* find(NativeHandle handle) { return windows_.find(handle); }
    const WindowRecord* find(NativeHandle handle) const { return windows_.find(handle); }
    WindowRecord* topLevelOf(::Window xid);
    NativeHandle handleOf(::Window xid) const;
    bool live() const { return display_ != nullptr && !displayLost_; }

    // The visual of every window: 24-bit 0xRRGGBB TrueColor where there is one, else the best
    // TrueColor visual of 15 to 32 bits; false (with a line on stderr) when there is none.
    bool chooseVisual();
    // Asks for the events that say the screen or its monitors changed, and notes them as read.
    void watchMonitors(int randrEventBase);
    // Asks for the root window's property changes, which say that a window manager came or went;
    // the others are dropped as Xlib reads them.
    void watchWindowManager();
    // Drops each Expose on a tile that a paint already sent covers (see PaintLog).
    void watchTileExposures();
    // The tiles' visual: 32-bit ARGB with 0xRRGGBB colour where the server has one, since a
    // compositing window manager (GNOME's) draws a shadow around an opaque unmanaged window,
    // darkening the desktop beside the roses and the tiles beneath; it draws none around a window
    // with alpha. The tiles' pixels are then all opaque. Elsewhere the windows' own visual.
    void chooseTileVisual();

    // windows
    void setWindowProperties(WindowRecord& record, const WindowSpec& windowSpec);
    void setFullscreenHint(WindowRecord& record, bool fullscreen);
    void resizeImage(WindowRecord& record, std::int32_t width, std::int32_t height);
    void raiseOwnedAbove(NativeHandle owner);
    void keepUnmanagedIfKeyed(WindowRecord& record);
    // Whether the window manager, if there is one, places and stacks this window.
    bool managed(const WindowRecord& record) const { return !record.unmanaged && windowManagerPresent(); }
    // A timestamp for requests the window manager judges by time: the last event's, else the
    // server's present time (fetched once through a property change on the window).
    Time userTime(const WindowRecord& record);
    void forgetHandle(NativeHandle handle);  // what else is kept of a window that goes

    // shape
    void rebuildShape(WindowRecord& topLevel);
    // The area's region from the composed pixels, in the window where it lies: the top-level
    // itself, or a tile at its offset.
    void buildShapePiece(WindowRecord& topLevel, ::Window target, Rect piece, Rect origin);
    // An area of the composed window (client coordinates): where one layer alone shows there,
    // in that layer's own pixels; else composed into a tiled window's composed image, or into
    // scratch memory that the next call reuses.
    window_table::AreaPixels composedArea(WindowRecord& topLevel, Rect area);
    // area in the top-level's client coordinates; putPixels runs once the region is current:
    // pixels drawn where the window is still shaped away would be clipped and lost, and what
    // a growing region uncovers is not kept by the server.
    void updateShapeArea(WindowRecord& topLevel, Rect area, const std::function<void()>& putPixels = {});
    // The area (on the topmost layer there) was filled with one colour.
    void shapeAreaFilled(WindowRecord& topLevel, Rect area, bool opaque);
    bool topmostOver(const WindowRecord& topLevel, NativeHandle layer, Rect area) const;

    // tiles
    // Whether the window is shown through tiles: colour-keyed and unmanaged.
    static bool wantsTiles(const WindowRecord& record) { return record.colourKeyed && record.unmanaged; }
    // Makes (or drops) the tiles as the window's state and size ask; new ones are mapped if it is.
    void arrangeTiles(WindowRecord& topLevel);
    void mapTiles(WindowRecord& topLevel, bool mapped);
    // Puts the tiles where the window's rect says it is.
    void moveTiles(const WindowRecord& topLevel);
    // Raises the window, and its tiles above it.
    void raise(WindowRecord& record);
    // Sends the area (client coordinates) of the composed window to the tiles it touches.
    void composeArea(WindowRecord& topLevel, Rect area);
    // Sends the area's composed pixels (as composedArea gave them) to the tiles it touches.
    void putComposed(WindowRecord& topLevel, Rect area, window_table::AreaPixels pixels);
    // An Expose on a tile: true when the window was a tile (and it was repainted).
    bool repaintTile(const XExposeEvent& exposure);
    // The tile with this id and the window it shows; both null when it is none.
    struct TileOf {
        WindowRecord* window = nullptr;
        const TileWindow* tile = nullptr;
    };
    TileOf tileOf(::Window xid);
    // Repaints the tiles' waiting exposures, and only those: the tiles stand for the window's
    // surface as the desktop compositor keeps it elsewhere, which shows again whatever uncovers
    // it while the program sleeps; on a server without backing store it would stay blank.
    void repaintExposedTiles();

    // presenting
    void finishPresent();

    // queue
    bool takeOne(bool mayWait, MessageBoxWindow* modal);
    void handleEvent(XEvent& event, MessageBoxWindow* modal);
    void waitForInput(int timeoutMs);

    // X callbacks
    static int onXError(Display*, XErrorEvent*);
    static int onXIOError(Display*);
    [[noreturn]] void displayWentAway();

    Display* display_ = nullptr;
    int screen_ = 0;
    ::Window root_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    PixelFormat pixelFormat_{nullptr};
    GC gc_ = nullptr;
    std::unique_ptr<ShmUpload> upload_;  // null without MIT-SHM: pixels then go in the requests
    Visual* tileVisual_ = nullptr;       // null: the tiles use visual_
    Colormap tileColormap_ = None;
    GC tileGc_ = nullptr;
    bool randrAvailable_ = false;
    mutable std::optional<Rect> monitor_;               // the primary monitor, until a change is noted
    mutable Clock::time_point lastLookedForChanges_{};  // when primaryMonitor last read the connection
    mutable std::optional<bool> windowManager_;
    long rootEvents_ = NoEventMask;
    int shapeEventBase_ = 0;
    bool displayLost_ = false;
    Atoms atoms_{};
    EventSink* sink_ = nullptr;

    window_table::WindowTable<WindowRecord> windows_;
    posix::PostedQueue queue_;
    Time lastEventTime_ = CurrentTime;  // of the last event that carried one
    Atom timestampProperty_ = None;
    NativeHandle focused_ = 0;  // the top-level window that last took the keyboard focus
    MessageBoxWindow* openBox_ = nullptr;
    region::RegionChange change_;         // scratch: what an area changes in a region
    std::vector<std::uint32_t> scratch_;  // composed pixels of a window without an image for them
    emulated::EmulatedLibraries libraries_{*this};
};

}  // namespace love::platform::x11
