#!/usr/bin/env bash
# The whole show with a display server far away: love-delay-proxy holds every message from the
# server DELAY_MS before the program gets it, natively on Wayland (a headless weston with
# desktop-shell) or on X11 (a bare Xvfb), both 1600 x 900. The program must not wait on the
# server: it ends with 0 within 2 s of drawing over its 55.78 s of waits, and the screenshot 12 s
# in (taken straight from the server, not through the proxy) shows the trace tool's board over
# the desktop. The screenshot stays in OUT_DIR.
# usage: show_through_proxy.sh wayland|x11 DELAY_MS LOVE_SHOW TRACE_TOOL PROXY OUT_DIR
platform=$1 delay=$2 show=$3 trace=$4 proxy=$5 out=$6
here=$(dirname "$0")
width=1600 height=900
limit=$(awk 'BEGIN { print 55.78 + 2 }')

case $platform in
wayland)
    source "$here/../wayland/weston_session.sh"
    start_weston desktop $width $height
    take_screenshot() { screenshot "$1"; }
    steady_desktop "$work/desktop.png"
    "$proxy" --delay-ms "$delay" --connect "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" \
        --listen "$XDG_RUNTIME_DIR/love-proxy-$$" >"$work/proxy.out" 2>"$work/proxy.log" &
    pids+=("$!")
    skip_top=40  # desktop-shell's panel, whose clock ticks
    ;;
x11)
    source "$here/../x11/x11_test_lib.sh"
    need import
    start_display ${width}x${height}x24
    take_screenshot() { import -window root "$1"; }
    take_screenshot "$work/desktop.png"
    "$proxy" --delay-ms "$delay" --connect "/tmp/.X11-unix/X${DISPLAY#:}" --x11-display \
        >"$work/proxy.out" 2>"$work/proxy.log" &
    pids+=("$!")
    skip_top=0
    ;;
*)
    echo "usage: show_through_proxy.sh wayland|x11 DELAY_MS LOVE_SHOW TRACE_TOOL PROXY OUT_DIR" >&2
    exit 2
    ;;
esac
need convert
need python3
mkdir -p "$out"
wait_until 10 test -s "$work/proxy.out" || fail "the proxy did not start: $(cat "$work/proxy.log")"
# The program reaches the server only through the proxy.
case $platform in
wayland) program_env=(LOVE_SHOW_PLATFORM=wayland WAYLAND_DISPLAY="love-proxy-$$") ;;
x11) program_env=(LOVE_SHOW_PLATFORM=x11 DISPLAY=":$(cat "$work/proxy.out")") ;;
esac

# The board around the screenshot's moment: the heart and the first line are drawn by 9.72 s of
# waits, the second line comes at 11.72 s, the third at 13.72 s.
"$trace" --screen ${width}x$height --png 10000 "$work/early.png" --png 13500 "$work/late.png" >/dev/null

started=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY "${program_env[@]}" "$show" >"$work/show.log" 2>&1 &
program=$!
pids+=("$program")
sleep 12
shot="$out/proxy-$platform-12s.png"
take_screenshot "$shot"
echo "screenshot: $shot"
# Long enough to tell a near miss from a show that waits on every message; not the whole of it.
wait_for_exit $program 80
took=$(seconds_since "$started")
cat "$work/show.log"
board_ok=1
python3 "$here/../wayland/check_screenshot.py" "$shot" "$work/desktop.png" "$work/early.png" "$work/late.png" \
    $width $height $skip_top || board_ok=0
[ "$exit_status" != timeout ] || fail "the show was not over after $took s (at most $limit s allowed): it waits on the server"
echo "the show ended with $exit_status after $took s with the server's messages held $delay ms (55.78 s of that are waits)"
[ "$exit_status" = 0 ] || fail "the show ended with $exit_status"
awk -v t="$took" -v l="$limit" 'BEGIN { exit !(t <= l) }' || fail "the show took $took s, more than $limit s"
[ $board_ok = 1 ] || fail "12 s in, the screenshot does not show the board over the desktop"
echo "PASS"
