#!/usr/bin/python3
"""Drives the tests' private GNOME Shell over its session bus (DBUS_SESSION_BUS_ADDRESS).

usage: gnome_shell.py eval CODE          the JSON value of CODE, evaluated in the shell
       gnome_shell.py ready SECONDS      waits for start-up to end, then hides the overview
       gnome_shell.py windows            one JSON line per window, bottom to top
       gnome_shell.py screenshot FILE    the shell's own picture of the whole screen
       gnome_shell.py click X Y          a real left click at X,Y (a virtual pointer)
       gnome_shell.py keys NAME...       real key presses, one after another (Escape, y, Tab, ...)

Eval needs the shell's unsafe mode, which the session's extension turns on. The screenshot is
allowed only to a caller that owns an allow-listed name, so this one takes org.gnome.Screenshot.
Exits 1 with a message when the shell refuses.
"""
import json
import sys
import time

from gi.repository import Gio, GLib

SHELL = ("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell")
SCREENSHOT = ("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot")

# The virtual devices live in the shell for the session: one pointer and one keyboard, made on first use.
POINTER = """(globalThis.lovePointer ??= Clutter.get_default_backend().get_default_seat()
    .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE))"""
KEYBOARD = """(globalThis.loveKeyboard ??= Clutter.get_default_backend().get_default_seat()
    .create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE))"""
PRELUDE = "const Clutter = imports.gi.Clutter; const GLib = imports.gi.GLib; "

WINDOWS = """global.get_window_actors().map(actor => {
    const w = actor.meta_window, f = w.get_frame_rect(), b = w.get_buffer_rect();
    return {title: w.get_title(), frame: [f.x, f.y, f.width, f.height], buffer: [b.x, b.y, b.width, b.height],
            layer: w.get_layer(), above: w.is_above(), fullscreen: w.is_fullscreen(),
            maximized: w.get_maximized() !== 0, focus: w.has_focus(), type: w.get_window_type(), pid: w.get_pid()};
})"""


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(connection, target, method, args, reply):
    return connection.call_sync(*target, method, args, GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 20000,
                                None).unpack()


def shell_eval(connection, code):
    ok, value = call(connection, SHELL, "Eval", GLib.Variant("(s)", (PRELUDE + code,)), "(bs)")
    if not ok:
        raise RuntimeError(f"Eval refused or failed: {value or 'no unsafe mode'}")
    return json.loads(value) if value else None


def ready(connection, seconds):
    deadline = time.monotonic() + seconds
    last = None
    while True:
        try:
            if shell_eval(connection, "!Main.layoutManager._startingUp"):
                break
        except (GLib.Error, RuntimeError) as error:
            last = error
        if time.monotonic() > deadline:
            sys.exit(f"the shell never became ready: {last}")
        time.sleep(0.2)
    # A new virtual device drops what it is given until the seat has taken it in: make them now.
    shell_eval(connection, f"{POINTER}, {KEYBOARD}, true")
    time.sleep(0.5)
    shell_eval(connection, "Main.overview.hide()")
    while shell_eval(connection, "Main.overview.visible || Main.overview.animationInProgress"):
        if time.monotonic() > deadline:
            sys.exit("the overview never went away")
        time.sleep(0.1)


def screenshot(connection, path):
    owned = call(connection, ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus"),
                 "RequestName", GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), "(u)")[0]
    if owned not in (1, 4):  # primary owner, or already
        sys.exit("could not own org.gnome.Screenshot")
    ok, _ = call(connection, SCREENSHOT, "Screenshot", GLib.Variant("(bbs)", (False, False, path)), "(bs)")
    if not ok:
        sys.exit("the shell took no screenshot")


def click(connection, x, y):
    shell_eval(connection, f"{POINTER}.notify_absolute_motion(GLib.get_monotonic_time(), {x}, {y}), true")
    time.sleep(0.1)  # the pointer's new place reaches the clients before the press does
    for state in ("PRESSED", "RELEASED"):
        shell_eval(connection,
                   f"{POINTER}.notify_button(GLib.get_monotonic_time(), Clutter.BUTTON_PRIMARY, "
                   f"Clutter.ButtonState.{state}), true")


def keys(connection, names):
    for name in names:
        for state in ("PRESSED", "RELEASED"):
            shell_eval(connection,
                       f"{KEYBOARD}.notify_keyval(GLib.get_monotonic_time(), Clutter.KEY_{name}, "
                       f"Clutter.KeyState.{state}), true")
        time.sleep(0.05)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command, args = sys.argv[1], sys.argv[2:]
    connection = bus()
    try:
        if command == "eval" and len(args) == 1:
            print(json.dumps(shell_eval(connection, args[0]), ensure_ascii=False))
        elif command == "ready" and len(args) == 1:
            ready(connection, float(args[0]))
        elif command == "windows" and not args:
            for window in shell_eval(connection, WINDOWS):
                print(json.dumps(window, ensure_ascii=False))
        elif command == "screenshot" and len(args) == 1:
            screenshot(connection, args[0])
        elif command == "click" and len(args) == 2:
            click(connection, int(args[0]), int(args[1]))
        elif command == "keys" and args:
            keys(connection, args)
        else:
            sys.exit(__doc__)
    except (GLib.Error, RuntimeError) as error:
        sys.exit(f"gnome_shell.py {command}: {error}")


if __name__ == "__main__":
    main()
