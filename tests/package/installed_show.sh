#!/usr/bin/env bash
# The show as the package installs it, run from the unpacked root with a bare environment and a
# working folder of its own, on a 1920 x 1080 virtual display: its roses and violet lines are on
# screen 12 s in, and it ends by itself with exit code 0.
#   installed_show.sh ROOT PROBE      (ROOT as left by build_and_unpack.sh)
root=$1 probe=$2
source "$(dirname "$0")/../x11/x11_test_lib.sh"
need import
show=$root/files/usr/bin/love-show
[ -x "$show" ] || fail "no installed love-show in $root/files"

start_display
mkdir -p "$work/elsewhere"
started=$(date +%s%N)
(cd "$work/elsewhere" && exec env -i DISPLAY="$DISPLAY" HOME="$work" PATH=/usr/bin:/bin "$show") \
    >"$work/stdout" 2>"$work/stderr" &
program=$!
pids+=($program)

"$probe" wait --class LoveShow --unowned --timeout 10000 >/dev/null || fail "the start window never appeared"
while [ "$(seconds_since "$started" | cut -d. -f1)" -lt 12 ]; do sleep 0.1; done
shot=$root/installed-show-12s.png
import -window root "$shot"
echo "screenshot: $shot"
violet=$("$probe" count 0 0 1920 1080 9000ff)
drawn=$("$probe" count 0 0 1920 1080 000000 --not)
echo "12 s in: $violet violet pixels, $drawn pixels drawn over the black desktop"
[ "$violet" -gt 200 ] || fail "no violet lines on screen"
[ "$((drawn - violet))" -gt 20000 ] || fail "the roses are not on screen"

wait_for_exit "$program" 270
[ "$exit_status" != timeout ] || fail "the installed show did not end by itself"
echo "the installed show ended after $(seconds_since "$started") s with exit code $exit_status"
[ "$exit_status" = 0 ] || fail "exit code $exit_status; stderr: $(cat "$work/stderr")"
echo "PASS"
