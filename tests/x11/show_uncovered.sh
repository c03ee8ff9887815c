#!/usr/bin/env bash
# A window over the show goes away while the show sleeps, on a server that keeps nothing of what
# it covered (no backing store without Composite): what it uncovers is shown again at once, as a
# desktop compositor shows a sleeping program's window, not left grey until the show ends.
#   show_uncovered.sh LOVE_SHOW PROBE
show=$1 probe=$2
source "$(dirname "$0")/x11_test_lib.sh"
width=1600 height=900

start_display ${width}x${height}x24 -extension Composite
"$probe" desktop >"$work/desktop.out" &
pids+=($!)
"$probe" wait --name "love-x11-probe desktop" --timeout 20000 >/dev/null || fail "the stand-in desktop did not map"

started=$(date +%s%N)
"$show" >"$work/stdout" 2>"$work/stderr" &
pids+=($!)
# 12 s: the heart is drawn and the first text line is on screen; the show pauses between lines.
while [ "$(seconds_since "$started" | cut -d. -f1)" -lt 12 ]; do sleep 0.1; done
violet=$("$probe" count 0 0 $width $height 9000ff)
[ "$violet" -gt 200 ] || fail "the first text line is not there in violet"
"$probe" cover 0 0 $width $height 500
sleep 0.3
grey=$("$probe" count 0 0 $width $height 808080)
violet_after=$("$probe" count 0 0 $width $height 9000ff)
echo "violet pixels before: $violet; after the cover went: $violet_after; grey left: $grey"
[ "$grey" -eq 0 ] || fail "$grey pixels of the window that covered the show are still on screen"
[ "$violet_after" -ge "$violet" ] || fail "the text is gone where the cover was"
echo "PASS"
