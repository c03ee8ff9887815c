# Click-through natively on Wayland: weston (desktop-shell) runs on its X11 backend inside Xvfb
# and takes XTest clicks. A window that logs its clicks lies under the whole show window; about
# 12 s into the show, a real click on a rose stays with the show and one on a white point
# reaches that window. The points come from the trace tool's board.
# usage: click_through.sh LOVE_SHOW TRACE_TOOL
source "$(dirname "$0")/weston_session.sh"
show=$1 trace=$2
need python3
need convert
need weston-eventdemo
need stdbuf
start_weston_on_x desktop
width=1600 height=900

# The window beneath: as large as the output, so desktop-shell puts it at the top left and it
# lies under every point picked below.
stdbuf -oL weston-eventdemo --log-button --width=$width --height=$height >"$work/beneath.out" 2>&1 &
pids+=("$!")
presses() { grep -c 'state: pressed' "$work/beneath.out" || true; }
more_presses_than() { [ "$(presses)" -gt "$1" ]; }
sleep 1.5
# Without the show, a click there reaches the window: the input path itself works.
click_at 800 450
wait_until 5 more_presses_than 0 ||
    fail "a click never reached the window beneath, even without the show: $(cat "$work/beneath.out")"

"$trace" --screen ${width}x$height --png 6000 "$work/early.png" --png 13500 "$work/late.png" >/dev/null
read -r white_x white_y rose_x rose_y < <(python3 "$(dirname "$0")/board_points.py" "$work/early.png" \
    "$work/late.png" $width $height 300 200 1300 700) || fail "no points to click"

env -u DISPLAY "$show" >"$work/show.log" 2>&1 &
show_pid=$!
pids+=("$show_pid")
sleep 12
kill -0 $show_pid || fail "the show ended early: $(cat "$work/show.log")"
# The rose first: a click that reaches the window beneath raises it over the show.
before=$(presses)
click_at "$rose_x" "$rose_y"
sleep 0.5
[ "$(presses)" = "$before" ] || fail "a click on the rose at $rose_x,$rose_y reached the window beneath"
click_at "$white_x" "$white_y"
wait_until 5 more_presses_than "$before" ||
    fail "a click on white at $white_x,$white_y did not reach the window beneath"
echo "a click on the rose at $rose_x,$rose_y stayed with the show; one on white at $white_x,$white_y went through"
