# Shared by the X11 integration tests: a private Xvfb (and, if asked, a window manager or a sound
# server) that goes away with the test. Exit code 77 means "skipped".
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/display_lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/love-x11-test.XXXXXX")
# These tests are about X11 even on a desktop where a Wayland compositor is announced.
unset WAYLAND_DISPLAY
export LOVE_SHOW_PLATFORM=x11
pids=()
groups=()  # process groups of their own (a window manager with its session bus), ended whole

cleanup() {
    local pid
    for pid in "${groups[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "${PULSE_RUNTIME_PATH:-}" ] && command -v pulseaudio >/dev/null; then pulseaudio --kill 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# start_display [SCREEN] [OPTION...]: the test's own Xvfb (1920x1080x24 unless asked otherwise).
start_display() {
    start_xvfb "${1:-1920x1080x24}" "$work" "${@:2}"
    pids+=("$xvfb_pid")
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# start_desktop NAME PROBE: a desktop on the display, each logging to $work/wm.log:
#   bare            no window manager
#   openbox         openbox
#   openbox-picom   openbox with the picom compositor (xrender)
#   xfwm4           xfwm4 with its own compositor
#   metacity        metacity
#   mutter          GNOME's mutter as X11 window manager and compositor
start_desktop() {
    local name=$1 probe=$2
    : >"$work/wm.log"
    case $name in
    bare) return 0 ;;
    openbox | openbox-picom) need openbox; HOME="$work" openbox --sm-disable >>"$work/wm.log" 2>&1 & ;;
    xfwm4)
        # Its settings come through xfconf on the session bus; with dbus-user-session installed (as
        # the compositors' packages bring it) no bus is started for it on demand, so it gets its own.
        need xfwm4
        need dbus-run-session
        HOME="$work" XDG_RUNTIME_DIR="$work" setsid dbus-run-session -- xfwm4 --compositor=on --sm-client-disable \
            >>"$work/wm.log" 2>&1 &
        groups+=($!)
        ;;
    metacity) need metacity; HOME="$work" metacity --sm-disable >>"$work/wm.log" 2>&1 & ;;
    mutter)
        need mutter
        need dbus-run-session
        # In a process group of its own: the session bus outlives dbus-run-session when that is ended.
        HOME="$work" XDG_RUNTIME_DIR="$work" setsid dbus-run-session -- mutter --x11 --replace --sm-disable \
            >>"$work/wm.log" 2>&1 &
        groups+=($!)
        ;;
    *) fail "unknown desktop $name" ;;
    esac
    pids+=($!)
    need xprop
    wait_until 30 wm_running || fail "$name did not start: $(cat "$work/wm.log")"
    if [ "$name" = openbox-picom ]; then
        need picom
        HOME="$work" picom --backend xrender >>"$work/wm.log" 2>&1 &
        pids+=($!)
    fi
    case $name in
    openbox-picom | xfwm4 | mutter)
        wait_until 30 "$probe" owner _NET_WM_CM_S0 || fail "$name: no compositing manager came up: $(cat "$work/wm.log")"
        ;;
    esac
}

# start_sound_server: the test's own PulseAudio daemon, whose default sink is a null sink "cap"
# (record it from cap.monitor). Skips where no sound server can run.
start_sound_server() {
    need pulseaudio
    need pactl
    need parec
    export HOME="$work/home" PULSE_RUNTIME_PATH="$work/pulse"
    mkdir -p "$HOME" "$PULSE_RUNTIME_PATH"
    pulseaudio -D --exit-idle-time=-1 --disallow-exit -n --load="module-null-sink sink_name=cap" \
        --load=module-native-protocol-unix >"$work/pulse.log" 2>&1 || skip "the sound server does not start here"
    wait_until 10 pactl info || skip "the sound server does not answer"
    pactl set-default-sink cap
}
