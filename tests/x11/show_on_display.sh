#!/usr/bin/env bash
# The whole show on a 1600 x 900 virtual display over a stand-in desktop, bare or under a
# window manager (see start_desktop in x11_test_lib.sh):
#   show_on_display.sh DESKTOP LOVE_SHOW PROBE OUTPUT_DIR
# About 12 s in: the traced heart and the first text block are on screen, with no frame; a real
# (XTest) click on a white point reaches the desktop beneath and one on a rose does not. The
# program then ends by itself with exit code 0 within 4 s of drawing over its 55.78 s of waits,
# and the window manager logged nothing about its windows. The screenshot stays in OUTPUT_DIR.
desktop=$1 show=$2 probe=$3 out=$4
source "$(dirname "$0")/x11_test_lib.sh"
need import
need xdotool
mkdir -p "$out"
width=1600 height=900

start_display ${width}x${height}x24
start_desktop "$desktop" "$probe"
"$probe" desktop >"$work/desktop.out" &
pids+=($!)
"$probe" wait --name "love-x11-probe desktop" --timeout 20000 >/dev/null ||
    fail "the stand-in desktop did not map: $(cat "$work/wm.log")"

started=$(date +%s%N)
"$show" >"$work/stdout" 2>"$work/stderr" &
program=$!
pids+=($program)

"$probe" wait --class LoveShow --unowned --timeout 10000 >/dev/null || fail "the start window never appeared"
start_window=$("$probe" find --class LoveShow --unowned | head -n1)
show_window=""
for window in $("$probe" find --class LoveShow); do
    read -r x y w h state < <("$probe" geometry "$window")
    [ "$w" = $width ] && [ "$h" = $height ] && show_window=$window
done
[ -n "$show_window" ] || fail "no $width x $height show window"
read -r x y w h state < <("$probe" geometry "$show_window")
[ "$x $y $w $h" = "0 0 $width $height" ] || fail "the show window is at $x $y $w $h"
[ "$("$probe" frame "$show_window")" = "0 0" ] || fail "the show window has a frame"

# 12 s: the heart was traced by 9.7 s (plus drawing), the first text block began after it.
while [ "$(seconds_since "$started" | cut -d. -f1)" -lt 12 ]; do sleep 0.1; done
shot="$out/show-$desktop-12s.png"
import -window root "$shot"
echo "screenshot: $shot"

violet=$("$probe" count 0 0 $width $height 9000ff)
drawn=$("$probe" count 0 0 $width $height 000000 --not)
# Inside the heart, below the first lines: nothing is drawn there before the inner heart fills.
middle=$("$probe" count 700 400 200 150 000000 --not)
echo "violet pixels: $violet; pixels drawn over the (black) desktop: $drawn; in the heart's middle: $middle"
# On a failure, a second look a second later tells a passing glitch from a lasting fault.
second_look() {
    sleep 1
    import -window root "$out/show-$desktop-13s.png"
    echo "a second later: violet $("$probe" count 0 0 $width $height 9000ff), drawn" \
        "$("$probe" count 0 0 $width $height 000000 --not), in the middle" \
        "$("$probe" count 700 400 200 150 000000 --not) (show-$desktop-13s.png)"
    "$probe" locate 700 400 200 150 000000 9000ff || true
}
[ "$violet" -gt 200 ] || { second_look; fail "the first text block is not there in violet"; }
[ "$((drawn - violet))" -gt 15000 ] || { second_look; fail "the heart's roses are not on screen"; }
[ "$middle" -eq 0 ] || { second_look; fail "something shows where the board is white"; }

# Real clicks: a white point lets them through to the desktop, a rose takes them.
read -r rose_x rose_y colour < <("$probe" locate 0 0 $width $height 000000 9000ff) || fail "no rose pixel"
xdotool mousemove 800 450 click 1
wait_until 5 grep -q "click 800 450" "$work/desktop.out" || fail "a click on white did not reach the desktop"
xdotool mousemove "$rose_x" "$rose_y" click 1
sleep 0.5
! grep -q "click $rose_x $rose_y" "$work/desktop.out" || fail "a click on the rose at $rose_x,$rose_y ($colour) reached the desktop"

if [ "$desktop" != bare ]; then
    read -r start_rects _ < <("$probe" shape-rects "$("$probe" top "$start_window")")
    [ "$start_rects" = 0 ] || fail "the start window shows $start_rects rectangles"
fi

wait_for_exit "$program" 270
took=$(seconds_since "$started")
[ "$exit_status" != timeout ] || fail "the show did not end by itself"
echo "show under $desktop ended after $took s with exit code $exit_status (55.78 s of that are waits)"
[ "$exit_status" = 0 ] || fail "exit code $exit_status; stderr: $(cat "$work/stderr")"
# Window managers warn about clients that break their conventions. Every window of the program
# (the start window, the show window and the tiles it is shown through) has an id from the
# program's own resource range, which Xvfb gives in blocks of 0x200000.
client_base=$((show_window & ~0x1FFFFF))
about_the_program() {
    local line id
    while IFS= read -r line; do
        if grep -qiE "buggy client|WM_TRANSIENT_FOR|love-?show" <<<"$line"; then
            printf '%s\n' "$line"
            continue
        fi
        for id in $(grep -oiE '\b0x[0-9a-f]{1,8}\b' <<<"$line"); do
            if (((id & ~0x1FFFFF) == client_base)); then
                printf '%s\n' "$line"
                break
            fi
        done
    done
}
# picom may log "missing painting data" at the very end, as the program's windows go away with its
# connection and it can no longer paint them. That says nothing about how the show kept the
# conventions, so it is left out.
logged=$({ grep -v "paint_one ERROR.*is missing painting data" "$work/wm.log" || true; } | about_the_program)
[ -z "$logged" ] || fail "$desktop logged these lines about the program's windows: $logged"
awk -v t="$took" 'BEGIN { exit !(t <= 55.78 + 4) }' || fail "the show took $took s: over 4 s of drawing"

echo "PASS"
