# Click-through on GNOME Shell: a maximised window that logs its clicks lies beneath the show; about
# 12 s in, a real click (a Clutter virtual pointer) on a rose stays with the show and one on a white
# point reaches that window, at that point. The points come from the trace tool's board.
# usage: click_through.sh LOVE_SHOW TRACE_TOOL STAND_IN_WINDOW
source "$(dirname "$0")/gnome_session.sh"
show=$1 trace=$2 stand_in=$3
need convert
width=1600 height=900
start_gnome

"$stand_in" --maximised --title beneath >"$work/beneath.out" 2>&1 &
pids+=("$!")
wait_until 10 grep -q '^configured' "$work/beneath.out" || fail "the window beneath never showed"
presses() { grep -c '^press' "$work/beneath.out" || true; }
more_presses_than() { [ "$(presses)" -gt "$1" ]; }
# The window's top edge on the screen: it lies below the top bar.
top=$(window_line beneath | sed -n 's/.*"frame": \[[0-9-]*, \([0-9-]*\),.*/\1/p')
[ -n "$top" ] || fail "GNOME lists no window beneath"
# Without the show, a click reaches the window: the input path itself works.
shell click 800 450
wait_until 5 more_presses_than 0 || fail "a click never reached the window beneath, even without the show"

"$trace" --screen ${width}x$height --png 6000 "$work/early.png" --png 13500 "$work/late.png" >/dev/null
read -r white_x white_y rose_x rose_y < <(python3 "$(dirname "$0")/../wayland/board_points.py" "$work/early.png" \
    "$work/late.png" $width $height 300 200 1300 700) || fail "no points to click"

"$show" >"$work/show.log" 2>&1 &
show_pid=$!
pids+=("$show_pid")
sleep 12
kill -0 $show_pid || fail "the show ended early: $(cat "$work/show.log")"
# The rose first: a click that reaches the window beneath raises it over the show.
before=$(presses)
shell click "$rose_x" "$rose_y"
sleep 0.5
[ "$(presses)" = "$before" ] || fail "a click on the rose at $rose_x,$rose_y reached the window beneath"
shell click "$white_x" "$white_y"
wait_until 5 more_presses_than "$before" || fail "a click on white at $white_x,$white_y did not reach the window beneath"
last=$(grep '^press' "$work/beneath.out" | tail -1)
[ "$last" = "press $white_x $((white_y - top))" ] ||
    fail "the click on white at $white_x,$white_y reached the window beneath as \"$last\""
echo "a click on the rose at $rose_x,$rose_y stayed with the show; one on white at $white_x,$white_y went through"
echo "windows after the clicks, bottom to top:"
shell windows
