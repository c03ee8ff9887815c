#!/usr/bin/env bash
# love-show-make --play on a private Xvfb: the card's show comes up on the display; a termination
# sent to love-show-make ends the show too, and the program it made for the show is gone.
#   play_on_x11.sh LOVE_SHOW_MAKE PROBE
make=$1 probe=$2
source "$(dirname "$0")/../x11/x11_test_lib.sh"
source "$(dirname "$0")/test_card.sh"
need sox
write_test_card "$work"
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
start_display 1280x720x24
"$make" --play "$work/card.toml" >"$work/play.out" 2>&1 &
player=$!
pids+=($player)
"$probe" wait --class LoveShow --unowned --timeout 10000 >/dev/null || fail "no show came up: $(cat "$work/play.out")"
[ -n "$(ls -A "$TMPDIR")" ] || fail "the show runs from nowhere"
kill -TERM "$player"
wait_for_exit "$player" 10
[ "$exit_status" = 143 ] || fail "love-show-make ended with $exit_status: $(cat "$work/play.out")"
grep -q "ending on signal 15" "$work/play.out" || fail "the show did not get the termination: $(cat "$work/play.out")"
[ -z "$(ls -A "$TMPDIR")" ] || fail "left behind: $(ls -A "$TMPDIR")"
echo "PASS"
