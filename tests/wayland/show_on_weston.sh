# The whole show on weston (SHELL: desktop, headless; or kiosk, on weston's X11 backend inside
# Xvfb, where its screenshots are not black), natively on Wayland: it ends
# with 0 in time, and the compositor's screenshot 12 s in shows the desktop wherever the board is
# white, and the violet text and the roses where the trace tool draws them.
# usage: show_on_weston.sh SHELL LOVE_SHOW TRACE_TOOL OUT_DIR
source "$(dirname "$0")/weston_session.sh"
shell=$1 show=$2 trace=$3 out=$4
need convert
need python3
mkdir -p "$out"
width=1600 height=900
if [ "$shell" = kiosk ]; then
    start_weston_on_x kiosk
else
    start_weston "$shell" $width $height
fi

# The desktop as it is without the show, and the board around the screenshot's moment.
steady_desktop "$work/desktop.png"
"$trace" --screen ${width}x$height --png 10000 "$work/early.png" --png 13500 "$work/late.png" >/dev/null

started=$(date +%s%N)
env -u DISPLAY "$show" >"$work/show.log" 2>&1 &
show_pid=$!
sleep 12
screenshot "$out/weston-$shell-12s.png"
wait_for_exit $show_pid 75
took=$(seconds_since "$started")
echo "exit $exit_status after $took s"
cat "$work/show.log"
[ "$exit_status" = 0 ] || fail "the show ended with $exit_status"
awk -v t="$took" 'BEGIN { exit !(t <= 55.78 + 4) }' || fail "the show took $took s, more than 59.78 s"

# desktop-shell keeps a panel with a clock along the top.
skip_top=0
[ "$shell" = desktop ] && skip_top=40
python3 "$(dirname "$0")/check_screenshot.py" "$out/weston-$shell-12s.png" "$work/desktop.png" "$work/early.png" \
    "$work/late.png" $width $height $skip_top || fail "the screenshot does not show the board over the desktop"
