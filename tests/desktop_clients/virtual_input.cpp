// Real input for desktop tests on Wayland compositors that have no input devices of their own
// (headless Sway, virtual KWin). One instance lives through a test and reads commands on stdin:
//   move X Y     the pointer to X,Y in output coordinates
//   click X Y    move there, then press and release the left button
//   key NAME     press and release the key of an xkb keysym name (Escape, Return, Tab, y, space)
// Each command is answered "ok" once the compositor has taken it (after a round trip), or
// "error: ..." for a command it does not understand. The devices are made once at start, so the
// compositor knows the keyboard long before the first key: a keyboard made just before its key
// reaches the focused window too late.
//
// wlroots compositors offer zwlr_virtual_pointer_v1 and zwp_virtual_keyboard_v1 to any client;
// KWin offers org_kde_kwin_fake_input only to a client its desktop file names.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#ifdef LOVE_HAVE_KDE_FAKE_INPUT
#include "fake-input-client-protocol.h"
#endif

namespace {

template <typename T, void (*Release)(T*)>
struct Releaser {
    void operator()(T* object) const { Release(object); }
};
template <typename T, void (*Release)(T*)>
using Owned = std::unique_ptr<T, Releaser<T, Release>>;

// Proxies without a destructor request of their own go with wl_proxy_destroy.
template <typename T>
void destroyProxy(T* proxy) {
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(proxy));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::uint32_t nowMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The US keymap the keyboard announces, and the Linux key code that types a keysym in it.
class Keymap {
public:
    Keymap()
        : context_(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
          keymap_(context_ ? xkb_keymap_new_from_names(context_.get(), &kNames, XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr) {}

    explicit operator bool() const { return keymap_ != nullptr; }

    std::string text() const {
        const std::unique_ptr<char, decltype(&std::free)> text(
            xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
        return text ? std::string(text.get()) : std::string();
    }

    // The first key whose unshifted level gives the keysym.
    std::optional<std::uint32_t> linuxCode(const std::string& name) const {
        const xkb_keysym_t wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
        if (wanted == XKB_KEY_NoSymbol) return std::nullopt;
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_.get()); code <= xkb_keymap_max_keycode(keymap_.get());
             ++code) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), code, 0, 0, &syms);
            if (count == 1 && syms[0] == wanted && code >= 8) return code - 8;  // xkb codes are Linux codes + 8
        }
        return std::nullopt;
    }

private:
    static constexpr xkb_rule_names kNames{"evdev", "pc105", "us", "", ""};
    Owned<xkb_context, xkb_context_unref> context_;
    Owned<xkb_keymap, xkb_keymap_unref> keymap_;
};

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
#ifdef LOVE_HAVE_KDE_FAKE_INPUT
    org_kde_kwin_fake_input* fakeInput = nullptr;
#endif

    ~Globals() {
        if (pointerManager) zwlr_virtual_pointer_manager_v1_destroy(pointerManager);
        if (keyboardManager) destroyProxy(keyboardManager);
#ifdef LOVE_HAVE_KDE_FAKE_INPUT
        if (fakeInput) org_kde_kwin_fake_input_destroy(fakeInput);
#endif
        if (seat) wl_seat_destroy(seat);
    }
};

void announceGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version) {
    auto& globals = *static_cast<Globals*>(data);
    const auto bind = [&](const wl_interface& wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, &wanted, std::min(version, highest));
    };
    const std::string_view offered(interface);
    if (offered == wl_seat_interface.name && !globals.seat) {
        globals.seat = static_cast<wl_seat*>(bind(wl_seat_interface, 1));
    } else if (offered == zwlr_virtual_pointer_manager_v1_interface.name) {
        globals.pointerManager =
            static_cast<zwlr_virtual_pointer_manager_v1*>(bind(zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (offered == zwp_virtual_keyboard_manager_v1_interface.name) {
        globals.keyboardManager =
            static_cast<zwp_virtual_keyboard_manager_v1*>(bind(zwp_virtual_keyboard_manager_v1_interface, 1));
    }
#ifdef LOVE_HAVE_KDE_FAKE_INPUT
    else if (offered == org_kde_kwin_fake_input_interface.name) {
        globals.fakeInput = static_cast<org_kde_kwin_fake_input*>(bind(org_kde_kwin_fake_input_interface, 4));
    }
#endif
}

void forgetGlobal(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{announceGlobal, forgetGlobal};

// What each protocol does for the three commands.
class Devices {
public:
    virtual ~Devices() = default;
    virtual void moveTo(std::uint32_t x, std::uint32_t y) = 0;
    virtual void button(std::uint32_t code, bool pressed) = 0;
    virtual void key(std::uint32_t code, bool pressed) = 0;
};

class WlrDevices : public Devices {
public:
    WlrDevices(Globals& globals, const std::string& keymap, std::uint32_t width, std::uint32_t height)
        : pointer_(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointerManager, globals.seat)),
          keyboard_(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboardManager, globals.seat)),
          width_(width),
          height_(height) {
        // The keymap travels as a file, its text with the closing NUL.
        const FileDescriptor file(memfd_create("love-virtual-keymap", MFD_CLOEXEC));
        const auto size = keymap.size() + 1;
        if (file.get() < 0 || write(file.get(), keymap.c_str(), size) != static_cast<ssize_t>(size)) {
            throw std::runtime_error(std::string("keymap file: ") + std::strerror(errno));
        }
        zwp_virtual_keyboard_v1_keymap(keyboard_.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file.get(),
                                       static_cast<std::uint32_t>(size));
    }

    void moveTo(std::uint32_t x, std::uint32_t y) override {
        zwlr_virtual_pointer_v1_motion_absolute(pointer_.get(), nowMilliseconds(), x, y, width_, height_);
        zwlr_virtual_pointer_v1_frame(pointer_.get());
    }
    void button(std::uint32_t code, bool pressed) override {
        zwlr_virtual_pointer_v1_button(pointer_.get(), nowMilliseconds(), code,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_.get());
    }
    void key(std::uint32_t code, bool pressed) override {
        zwp_virtual_keyboard_v1_key(keyboard_.get(), nowMilliseconds(), code,
                                    pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    }

private:
    Owned<zwlr_virtual_pointer_v1, zwlr_virtual_pointer_v1_destroy> pointer_;
    Owned<zwp_virtual_keyboard_v1, zwp_virtual_keyboard_v1_destroy> keyboard_;
    std::uint32_t width_, height_;
};

#ifdef LOVE_HAVE_KDE_FAKE_INPUT
class KdeDevices : public Devices {
public:
    explicit KdeDevices(org_kde_kwin_fake_input* input) : input_(input) {
        org_kde_kwin_fake_input_authenticate(input_, "love-show tests", "real input for the desktop tests");
    }
    void moveTo(std::uint32_t x, std::uint32_t y) override {
        org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_int(static_cast<int>(x)),
                                                        wl_fixed_from_int(static_cast<int>(y)));
    }
    void button(std::uint32_t code, bool pressed) override {
        org_kde_kwin_fake_input_button(input_, code,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    }
    void key(std::uint32_t code, bool pressed) override {
        org_kde_kwin_fake_input_keyboard_key(input_, code,
                                             pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    }

private:
    org_kde_kwin_fake_input* input_;
};
#endif

// The extent of the output layout, for the wlr pointer's absolute frame: taken from the command
// line, since the pointer's frame is the compositor's whole layout and the tests know its size.
struct Extent {
    std::uint32_t width = 0, height = 0;
};

std::optional<Extent> parseExtent(const char* text) {
    unsigned width = 0, height = 0;
    char rest = 0;
    if (std::sscanf(text, "%ux%u%c", &width, &height, &rest) != 2 || width == 0 || height == 0) return std::nullopt;
    return Extent{width, height};
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Extent> extent = argc == 2 ? parseExtent(argv[1]) : std::nullopt;
    if (!extent) {
        std::cerr << "usage: " << argv[0] << " WIDTHxHEIGHT   (the output layout's size; commands on stdin)\n";
        return 2;
    }
    const Owned<wl_display, wl_display_disconnect> display(wl_display_connect(nullptr));
    if (!display) {
        std::cerr << "virtual_input: no Wayland display\n";
        return 1;
    }
    const Owned<wl_registry, destroyProxy<wl_registry>> registry(wl_display_get_registry(display.get()));
    Globals globals;
    wl_registry_add_listener(registry.get(), &kRegistryListener, &globals);
    if (wl_display_roundtrip(display.get()) < 0) {
        std::cerr << "virtual_input: the compositor went away\n";
        return 1;
    }
    const Keymap keymap;
    if (!keymap) {
        std::cerr << "virtual_input: no US keymap from xkbcommon\n";
        return 1;
    }

    std::unique_ptr<Devices> devices;
    try {
        if (globals.seat && globals.pointerManager && globals.keyboardManager) {
            devices = std::make_unique<WlrDevices>(globals, keymap.text(), extent->width, extent->height);
        }
#ifdef LOVE_HAVE_KDE_FAKE_INPUT
        else if (globals.fakeInput) {
            devices = std::make_unique<KdeDevices>(globals.fakeInput);
        }
#endif
    } catch (const std::exception& error) {
        std::cerr << "virtual_input: " << error.what() << "\n";
        return 1;
    }
    if (!devices) {
        std::cerr << "virtual_input: the compositor offers this client no virtual pointer and keyboard\n";
        return 3;
    }
    if (wl_display_roundtrip(display.get()) < 0) {
        std::cerr << "virtual_input: the compositor refused the devices\n";
        return 1;
    }
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, name;
        std::uint32_t x = 0, y = 0;
        words >> command;
        if (command.empty()) continue;
        if ((command == "move" || command == "click") && (words >> x >> y) && words.eof() && x < extent->width &&
            y < extent->height) {
            devices->moveTo(x, y);
            if (command == "click") {
                // The move reaches the window under the pointer before the press does.
                if (wl_display_roundtrip(display.get()) < 0) break;
                devices->button(BTN_LEFT, true);
                devices->button(BTN_LEFT, false);
            }
        } else if (command == "key" && (words >> name) && words.eof()) {
            const std::optional<std::uint32_t> code = keymap.linuxCode(name);
            if (!code) {
                std::cout << "error: no key types " << name << std::endl;
                continue;
            }
            devices->key(*code, true);
            devices->key(*code, false);
        } else {
            std::cout << "error: not understood: " << line << std::endl;
            continue;
        }
        if (wl_display_roundtrip(display.get()) < 0) break;
        std::cout << "ok" << std::endl;
    }
    if (wl_display_get_error(display.get()) != 0) {
        std::cerr << "virtual_input: the compositor ended the connection (error " << wl_display_get_error(display.get())
                  << ")\n";
        return 1;
    }
    return 0;
}
