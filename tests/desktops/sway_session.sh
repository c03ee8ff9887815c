# A private headless Sway for the desktop tests: one 1600 x 900 output at 0,0 on a solid
# background, no XWayland, screenshots with grim, window lists with swaymsg. Windows have no
# title bar or border, whose colour follows the focus and would change the desktop behind the
# show when its start window takes the focus. Sway refuses to run
# as root, so under root it runs as nobody, with a home and runtime folder of its own; its clients
# (root) keep a runtime folder of their own (a root program warns about one it does not own) and
# reach Sway's socket by its full path. Sourced after weston_session.sh, whose work folder, clean-up
# and helpers it shares. Exit code 77 means "skipped".
desktop_width=1600 desktop_height=900
# The background as grim sees it, never a board colour.
sway_background="#336699" sway_background_rgba="51,102,153,255"

# start_desktop: starts Sway and exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK for its clients.
start_desktop() {
    need sway
    need swaymsg
    need swaybg
    need grim
    local home="$work/sway" as_user=()
    mkdir -p "$home/runtime"
    chmod 0700 "$home/runtime"
    if [ "$(id -u)" = 0 ]; then
        need setpriv
        chmod 0711 "$work"
        chown -R 65534:65534 "$home"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    cat >"$home/config" <<CONFIG
xwayland disable
default_border none
default_floating_border none
output HEADLESS-1 mode ${desktop_width}x$desktop_height position 0 0 bg $sway_background solid_color
CONFIG
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
    HOME="$home" XDG_RUNTIME_DIR="$home/runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway -c "$home/config" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    pids+=("$sway_pid")
    # Sway names its sockets itself: wayland-N, then sway-ipc.UID.PID.sock once it is ready.
    wait_until 20 compgen -G "$home/runtime/sway-ipc.*.sock" || fail "sway did not start: $(tail -5 "$work/sway.log")"
    export SWAYSOCK WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    SWAYSOCK=$(compgen -G "$home/runtime/sway-ipc.*.sock" | head -1)
    WAYLAND_DISPLAY=$(compgen -G "$home/runtime/wayland-[0-9]" | head -1)
    wait_until 10 swaymsg -t get_outputs || fail "sway does not answer: $(tail -5 "$work/sway.log")"
    # swaybg draws the background a moment after the output appears.
    local tries=0
    until screenshot "$work/background.png" && [ "$(pixel "$work/background.png" 800 450)" = "$sway_background_rgba" ]; do
        tries=$((tries + 1))
        [ $tries -lt 50 ] || fail "sway never drew its background"
        sleep 0.2
    done
}

# screenshot FILE: the compositor's own picture of its output.
screenshot() {
    timeout 20 grim "$1" || fail "grim failed"
}
