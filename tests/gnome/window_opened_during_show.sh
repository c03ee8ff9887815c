# A window opened 20 s into the show on GNOME Shell: it should stay below the show. GNOME decides
# where a new window goes, and a client cannot ask it to keep one below: so this test records what
# GNOME did (stacking and focus from the shell, and its screenshot) and fails only when that
# record contradicts itself or the show stops: the screenshot shows a rose of the board where the
# shell says the show is on top, and the new window's colour where the shell says it is.
# usage: window_opened_during_show.sh LOVE_SHOW TRACE_TOOL STAND_IN_WINDOW OUT_DIR
source "$(dirname "$0")/gnome_session.sh"
show=$1 trace=$2 stand_in=$3 out=$4
need convert
mkdir -p "$out"
width=1600 height=900
start_gnome
# The rose looked at is one of the outer heart, drawn by 12 s and still there at 24 s: the inner
# heart's roses fall at random places, which differ from run to run.
"$trace" --screen ${width}x$height --png 12000 "$work/early.png" --png 24000 "$work/late.png" >/dev/null

"$show" >"$work/show.log" 2>&1 &
show_pid=$!
pids+=("$show_pid")
sleep 20
kill -0 $show_pid || fail "the show ended early: $(cat "$work/show.log")"
"$stand_in" --size 600x400 --colour 3050d0 --title opened-later >"$work/later.out" 2>&1 &
pids+=("$!")
wait_until 10 grep -q '^configured' "$work/later.out" || fail "the window opened during the show never showed"
sleep 1
shell windows >"$work/windows.txt"
shell screenshot "$out/gnome-window-opened-during-show.png"
kill -0 $show_pid || fail "the show ended when a window opened: $(cat "$work/show.log")"
echo "windows, bottom to top:"
cat "$work/windows.txt"

# Where the new window and the show stand, and a rose of the board inside the new window.
read -r later_index later_x later_y later_w later_h later_focus show_index < <(/usr/bin/python3 -c '
import json, sys
windows = [json.loads(line) for line in open(sys.argv[1])]
pid = int(sys.argv[2])
later = next(i for i, w in enumerate(windows) if w["title"] == "opened-later")
show = max((i for i, w in enumerate(windows) if w["pid"] == pid), key=lambda i: windows[i]["frame"][2] * windows[i]["frame"][3])
print(later, *windows[later]["frame"], str(windows[later]["focus"]).lower(), show)' "$work/windows.txt" $show_pid) ||
    fail "GNOME does not list both the show and the new window"
read -r _ _ rose_x rose_y < <(python3 "$(dirname "$0")/../wayland/board_points.py" "$work/early.png" "$work/late.png" \
    $width $height $((later_x + 10)) $((later_y + 10)) $((later_x + later_w - 10)) $((later_y + later_h - 10))) ||
    fail "no rose of the board inside the new window at $later_x,$later_y ${later_w}x$later_h"
seen=$(pixel "$out/gnome-window-opened-during-show.png" "$rose_x" "$rose_y")
if [ "$later_index" -lt "$show_index" ]; then
    echo "GNOME kept the window opened during the show below it (focus on it: $later_focus)"
    [ "$seen" != "48,80,208" ] || fail "GNOME lists the new window below the show, yet it covers the rose at $rose_x,$rose_y"
else
    echo "NOTE: GNOME put the window opened during the show above it (focus on it: $later_focus);" \
        "a client cannot keep it below"
    [ "$seen" = "48,80,208" ] || fail "GNOME lists the new window above the show, yet $rose_x,$rose_y shows $seen"
fi
