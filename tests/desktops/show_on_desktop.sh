# The whole show on a Wayland desktop (sway or kwin, headless at 1600 x 900) over a window that
# was open before it, as a person would meet it there:
#   - it ends with 0 in at most its waits + 4 s;
#   - the compositor's screenshot 12 s in shows the trace tool's board over the desktop: violet
#     text and roses where they belong, the window beneath at white points, over the whole
#     output from 0,0 (nothing hidden under anything);
#   - right after, a real click on a rose stays with the show and one on white reaches the
#     window beneath;
#   - on Sway, the window beneath keeps its size and no window of the show takes a tile;
#   - a window opened 20 s in stays below the show: 3 s later, inside that window's rectangle,
#     the board is still there, over that window (where the random draws do not decide it).
# Every check is made and reported; the test fails if any does.
# usage: show_on_desktop.sh DESKTOP LOVE_SHOW TRACE_TOOL STAND_IN_WINDOW VIRTUAL_INPUT OUT_DIR
source "$(dirname "$0")/desktop_session.sh" "$1"
desktop=$1 show=$2 trace=$3 stand_in=$4 input=$5 out=$6
here=$(dirname "$0")
checks=$here/../wayland
need python3
need convert
mkdir -p "$out"
problems=0
problem() {
    echo "FAIL: $*"
    problems=$((problems + 1))
}
# Window colours: neither white, the text's violet, a rose's pink nor the Sway background.
beneath_colour=2e8b57 opened_colour=2040c0

start_desktop "$input"
width=$desktop_width height=$desktop_height

# open_window NAME COLOUR ARGS...: a stand-in window, back once it is on screen.
open_window() {
    local name=$1 colour=$2
    shift 2
    "$stand_in" --colour "$colour" --title "$name" "$@" >"$work/$name.out" 2>&1 &
    pids+=("$!")
    wait_until 10 grep -q '^configured' "$work/$name.out" || fail "the $name window never showed: $(cat "$work/$name.out")"
}
presses() { grep -c '^press' "$work/beneath.out" || true; }
more_presses_than() { [ "$(presses)" -gt "$1" ]; }
# sway_box PID: the box of the first window Sway lists for a program ("kind x y w h").
sway_box() { swaymsg -t get_tree | python3 "$here/sway_windows.py" | awk -v pid="$1" '$2 == pid {print $1, $4, $5, $6, $7; exit}'; }

open_window beneath $beneath_colour --maximised
beneath_pid=${pids[-1]}
sleep 0.5
start_virtual_input "$input"
# Without the show, a click reaches the window: the input path itself works.
real_input click 800 450
wait_until 5 more_presses_than 0 || fail "a click never reached the window beneath, even without the show"
# The pointer waits in the corner, where it hides least: some compositors draw it into their screenshots.
real_input move $((desktop_width - 1)) $((desktop_height - 1))
steady_desktop "$work/desktop.png"
[ "$desktop" = sway ] && beneath_box=$(sway_box "$beneath_pid")

# The board around each moment looked at: the screenshot at 12 s, the clicks just after, and
# the screenshot 3 s after the new window, when the inner heart fills at random.
"$trace" --screen ${width}x$height --png 10000 "$work/early.png" --png 13500 "$work/late.png" \
    --png 6000 "$work/click-early.png" --png 16000 "$work/click-late.png" >/dev/null
PYTHONPATH=$checks python3 "$here/steady_boards.py" "$trace" $width $height 20000 "$work/opened-early.png" \
    25000 "$work/opened-late.png" || fail "no board for the moment the window opens"
read -r white_x white_y rose_x rose_y < <(python3 "$checks/board_points.py" "$work/click-early.png" \
    "$work/click-late.png" $width $height 300 200 1300 700) || fail "no points to click"

started=$(date +%s%N)
env -u DISPLAY "$show" >"$work/show.log" 2>&1 &
show_pid=$!
pids+=("$show_pid")
sleep 12
screenshot "$out/$desktop-12s.png"
kill -0 $show_pid || fail "the show ended early: $(cat "$work/show.log")"

# The rose first: on some desktops a click that reaches the window beneath raises it.
before=$(presses)
real_input click "$rose_x" "$rose_y"
sleep 0.5
[ "$(presses)" = "$before" ] || problem "a click on the rose at $rose_x,$rose_y reached the window beneath"
real_input click "$white_x" "$white_y"
wait_until 3 more_presses_than "$before" || problem "a click on white at $white_x,$white_y did not reach the window beneath"
click_time=$(seconds_since "$started")
real_input move $((width - 1)) $((height - 1))

if [ "$desktop" = sway ]; then
    during=$(sway_box "$beneath_pid")
    [ "$during" = "$beneath_box" ] || problem "the window beneath was '$beneath_box' before the show and '$during' during it"
    tiles=$(swaymsg -t get_tree | python3 "$here/sway_windows.py" | awk -v pid="$show_pid" '$1 == "tiled" && $2 == pid')
    [ -z "$tiles" ] || problem "the show takes tiles: $tiles"
fi

while [ "$(seconds_since "$started" | cut -d. -f1)" -lt 20 ]; do sleep 0.05; done
open_window opened $opened_colour --size 1000x600
opened_time=$(seconds_since "$started")
while [ "$(seconds_since "$started" | cut -d. -f1)" -lt 23 ]; do sleep 0.05; done
screenshot "$out/$desktop-23s.png"
shot_time=$(seconds_since "$started")

wait_for_exit $show_pid 75
took=$(seconds_since "$started")
echo "exit $exit_status after $took s (clicks done at $click_time s, window opened at $opened_time s," \
    "screenshot at $shot_time s); load $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$work/show.log"
[ "$exit_status" = 0 ] || problem "the show ended with $exit_status"
awk -v t="$took" 'BEGIN { exit !(t <= 55.78 + 4) }' || problem "the show took $took s, more than 59.78 s"

echo "12 s in, the whole output:"
python3 "$checks/check_screenshot.py" "$out/$desktop-12s.png" "$work/desktop.png" "$work/early.png" "$work/late.png" \
    $width $height 0 || problem "the screenshot at 12 s does not show the board over the desktop"

# The desktop as the show left it, with the window opened during it; that window's rectangle is
# where its colour is.
sleep 1
screenshot "$work/desktop-after.png"
box=$(convert "$work/desktop-after.png" -alpha off -fill black +opaque "#$opened_colour" -format '%@' info:)
read -r box_width box_height _ < <(echo "$box" | tr 'x+' '  ')
if [ "${box_width:-0}" -lt 200 ] || [ "${box_height:-0}" -lt 200 ]; then
    problem "the window opened during the show is not on the desktop afterwards ($box)"
else
    for image in "$out/$desktop-23s.png" "$work/desktop-after.png" "$work/opened-early.png" "$work/opened-late.png"; do
        convert "$image" -alpha off -crop "$box" +repage "$work/crop-$(basename "$image")"
    done
    echo "23 s in, inside the window opened at 20 s ($box):"
    python3 "$checks/check_screenshot.py" "$work/crop-$desktop-23s.png" "$work/crop-desktop-after.png" \
        "$work/crop-opened-early.png" "$work/crop-opened-late.png" "$box_width" "$box_height" 0 ||
        problem "the window opened 20 s into the show covers it"
fi
[ $problems = 0 ] || fail "$problems checks failed"
