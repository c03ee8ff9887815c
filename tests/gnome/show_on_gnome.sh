# The whole show on GNOME Shell, through its Xwayland as in a GNOME session, over a maximised
# (Wayland) window already open beneath it: it ends with 0 in time, and GNOME's own screenshot
# 12 s in shows the violet text and the roses where the trace tool draws them, from row 0 (nothing
# hidden under the top bar), and the desktop wherever the board is white.
# usage: show_on_gnome.sh LOVE_SHOW TRACE_TOOL STAND_IN_WINDOW OUT_DIR
source "$(dirname "$0")/gnome_session.sh"
show=$1 trace=$2 stand_in=$3 out=$4
need convert
mkdir -p "$out"
width=1600 height=900
start_gnome

"$stand_in" --maximised --colour 20a040 --title beneath >"$work/beneath.out" 2>&1 &
pids+=("$!")
wait_until 10 grep -q '^configured' "$work/beneath.out" || fail "the window beneath never showed"
sleep 1
# The desktop beneath the show's white: the window, and above it the top bar or, where a
# fullscreen window hides the bar, the wallpaper. Which one is read during the show.
shell screenshot "$work/desktop-with-bar.png"
shell eval 'Main.layoutManager.panelBox.hide(), true' >/dev/null
sleep 0.5
shell screenshot "$work/desktop-without-bar.png"
shell eval 'Main.layoutManager.panelBox.show(), true' >/dev/null
# The board within 0.75 s of the screenshot's moment.
"$trace" --screen ${width}x$height --png 11250 "$work/early.png" --png 12750 "$work/late.png" >/dev/null

load=$(cut -d' ' -f1-3 /proc/loadavg)
xwayland_pid=$(ps --ppid "$gnome_shell_pid" -o pid=,comm= | awk '$2 == "Xwayland" { print $1 }')
shell_cpu=$(cpu_seconds "$gnome_shell_pid") xwayland_cpu=$(cpu_seconds "$xwayland_pid")
started=$(date +%s%N)
"$show" >"$work/show.log" 2>&1 &
show_pid=$!
pids+=("$show_pid")
sleep 12
shell screenshot "$out/gnome-12s.png" || fail "no screenshot"
bar=$(shell eval 'Main.layoutManager.panelBox.visible')
shell windows >"$work/windows-12s.txt"
wait_for_exit $show_pid 150
took=$(seconds_since "$started")
echo "exit $exit_status after $took s (load before: $load, after: $(cut -d' ' -f1-3 /proc/loadavg));" \
    "CPU seconds over the show: gnome-shell $(awk -v a="$shell_cpu" -v b="$(cpu_seconds "$gnome_shell_pid")" 'BEGIN { print b - a }')," \
    "Xwayland $(awk -v a="$xwayland_cpu" -v b="$(cpu_seconds "$xwayland_pid")" 'BEGIN { print b - a }')"
echo "at 12 s the top bar was $([ "$bar" = true ] && echo shown || echo hidden); windows, bottom to top:"
cat "$work/windows-12s.txt"
cat "$work/show.log"

desktop="$work/desktop-without-bar.png"
[ "$bar" = true ] && desktop="$work/desktop-with-bar.png"
verdict=0
python3 "$(dirname "$0")/../wayland/check_screenshot.py" "$out/gnome-12s.png" "$desktop" "$work/early.png" \
    "$work/late.png" $width $height 0 || verdict=$?
[ "$exit_status" = 0 ] || fail "the show ended with $exit_status"
awk -v t="$took" 'BEGIN { exit !(t <= 55.78 + 4) }' || fail "the show took $took s, more than 59.78 s"
if [ $verdict != 0 ] && grep -q '"fullscreen": true' "$work/windows-12s.txt"; then
    echo "NOTE: GNOME Shell 43 lays an opaque black background behind a fullscreen window, see-through or not"
fi
if [ $verdict != 0 ] && grep -q '"type": 15' "$work/windows-12s.txt"; then
    echo "NOTE: GNOME Shell 43 draws a shadow around each opaque (depth 24) override-redirect window, such as" \
        "the show's tiles: it darkens the desktop beside the roses and the roses beneath a neighbouring tile;" \
        "a depth-32 ARGB window gets none"
fi
if [ $verdict != 0 ] && python3 "$(dirname "$0")/../wayland/check_screenshot.py" "$out/gnome-12s.png" "$desktop" \
    "$work/early.png" "$work/late.png" $width $height 32 >/dev/null; then
    fail "the board is right below the top bar, but the bar hides what lies under it ($out/gnome-12s.png)"
fi
[ $verdict = 0 ] || fail "the screenshot does not show the board over the desktop from row 0 ($out/gnome-12s.png)"
