# Shared by the Wayland integration tests: a private headless weston (pixman renderer, --debug
# for screenshots, a known output size) that goes away with the test, and small waiting helpers
# from the display library the X11 and Wine tests share. Exit code 77 means "skipped".
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/display_lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/love-wayland-test.XXXXXX")
pids=()
weston_pid=

cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# start_weston SHELL WIDTH HEIGHT [EXTRA...]: SHELL is desktop or kiosk. Sets WAYLAND_DISPLAY and
# XDG_RUNTIME_DIR for what follows and unsets DISPLAY, so nothing reaches an X server.
start_weston() {
    need weston
    local shell=$1 width=$2 height=$3
    shift 3
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
    export WAYLAND_DISPLAY="love-test-$$"
    unset DISPLAY
    weston --backend=headless-backend.so --use-pixman --shell="$shell-shell.so" --width="$width" --height="$height" \
        --socket="$WAYLAND_DISPLAY" --idle-time=0 --debug "$@" >"$work/weston.log" 2>&1 &
    weston_pid=$!
    pids+=("$weston_pid")
    wait_until 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start: $(tail -5 "$work/weston.log")"
    # The shell client (panel, background) draws a moment after the socket appears.
    sleep 1
}

# screenshot FILE: the compositor's own picture of its output.
screenshot() {
    need weston-screenshooter
    local dir="$work/shot.$$.$RANDOM"
    mkdir -p "$dir"
    (cd "$dir" && timeout 20 weston-screenshooter >/dev/null 2>&1) || fail "weston-screenshooter failed"
    mv "$dir"/wayland-screenshot-*.png "$1"
    rm -rf "$dir"
}

# start_weston_on_x SHELL: weston on its X11 backend, in a window on a private Xvfb, 1600 x 900.
# Keys sent there with XTest reach Wayland clients as real input (the headless backend has no
# input devices), and kiosk-shell draws there (on the headless backend weston 10's kiosk-shell
# leaves its screenshots black, even for weston-simple-shm). DISPLAY stays set for xdotool
# only; run the program under "env -u DISPLAY".
start_weston_on_x() {
    local shell=$1
    need weston
    need Xvfb
    need xdotool
    need xwininfo
    start_xvfb 1700x1000x24 "$work"
    pids+=("$xvfb_pid")
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
    export WAYLAND_DISPLAY="love-test-$$"
    weston --backend=x11-backend.so --use-pixman --shell="$shell-shell.so" --width=1600 --height=900 \
        --socket="$WAYLAND_DISPLAY" --idle-time=0 --debug >"$work/weston.log" 2>&1 &
    weston_pid=$!
    pids+=("$weston_pid")
    wait_until 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start: $(tail -5 "$work/weston.log")"
    local window
    wait_until 10 bash -c "xwininfo -root -tree | grep -q 'Weston Compositor'" || fail "no weston window on the X display"
    window=$(xwininfo -root -tree | awk '/Weston Compositor/ {print $1; exit}')
    xdotool windowfocus --sync "$window"
    sleep 1
}

# click_at X Y: a real click at X,Y on weston's output (weston on its X11 backend). The pointer
# leaves weston's window first and comes back in at the point: weston's X11 backend takes the
# pointer's place from the enter, and a pointer already inside when weston started would click
# wherever weston last thought it was. (1650, 950) lies on the Xvfb screen of start_weston_on_x,
# outside weston's 1600 x 900 window.
click_at() {
    xdotool mousemove 1650 950
    sleep 0.2
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool click 1
}

# steady_desktop FILE: a screenshot of the desktop once its start-up fade has settled (two in a
# row alike below the panel, whose clock may tick).
steady_desktop() {
    local tries=0
    screenshot "$1"
    while :; do
        sleep 0.5
        screenshot "$work/steady.png"
        [ "$(convert "$1" -chop 0x40 rgb:- | md5sum)" = "$(convert "$work/steady.png" -chop 0x40 rgb:- | md5sum)" ] && return 0
        mv "$work/steady.png" "$1"
        tries=$((tries + 1))
        [ $tries -lt 20 ] || fail "the desktop never settled"
    done
}

# pixel FILE X Y: prints "R,G,B,A" of one pixel of a PNG.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)],%[fx:int(255*p{$2,$3}.a)]" info:; }
