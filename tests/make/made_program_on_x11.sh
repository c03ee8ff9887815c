#!/usr/bin/env bash
# A card made into a Linux program, on a private Xvfb with a PulseAudio null sink: 12 s in, the
# screen shows the card's board as love-show-trace --card draws it, with the card's first line
# where the show's own is shorter, and the sound recorded from the sink is the card's music, not
# the show's.
# The screenshot stays in OUTPUT_DIR.
#   made_program_on_x11.sh LOVE_SHOW_MAKE TRACE_TOOL PROBE SOUND_MATCH CHECK_SCREENSHOT OUTPUT_DIR
make=$1 trace=$2 probe=$3 match=$4 check=$5 out=$6
source "$(dirname "$0")/../x11/x11_test_lib.sh"
source "$(dirname "$0")/test_card.sh"
need sox
need import
need convert
need python3
width=1600 height=900

write_test_card "$work"
"$make" "$work/card.toml" "$work/made" >"$work/make.log" 2>&1 || fail "love-show-make failed: $(cat "$work/make.log")"

# The card's board around the screenshot's moment, and the show's own at 12 s.
"$trace" --screen ${width}x$height --card "$work/card.toml" --png 10000 "$work/early.png" --png 13500 "$work/late.png" \
    >/dev/null || fail "the trace tool failed"
"$trace" --screen ${width}x$height --png 12000 "$work/own-12s.png" >/dev/null || fail "the trace tool failed without a card"
# The first line's last two characters (小雨): past the end of the show's own first line.
beyond="108x56+720+207"
violet_count() { convert "$1" -crop "$beyond" +repage -fill black +opaque "#9000ff" -fill white -opaque "#9000ff" \
    -format '%[fx:round(mean*w*h)]' info:; }
[ "$(violet_count "$work/own-12s.png")" = 0 ] || fail "the show's own first line reaches $beyond"

start_display ${width}x${height}x24
start_sound_server
import -window root "$work/desktop.png"
read -r rate channels < <("$match" --music "$work/music.wav" --format)
parec -d cap.monitor --file-format=wav --format=s16le --rate="$rate" --channels="$channels" --latency-msec=20 \
    "$work/recorded.wav" &
recorder=$!
pids+=($recorder)

started=$(date +%s%N)
"$work/made" >"$work/out" 2>"$work/err" &
program=$!
pids+=($program)
"$probe" wait --class LoveShow --unowned --timeout 10000 >/dev/null || fail "the made program did not start: $(cat "$work/err")"
while [ "$(seconds_since "$started" | cut -d. -f1)" -lt 12 ]; do sleep 0.1; done
import -window root "$work/shot.png"
mkdir -p "$out" && cp "$work/shot.png" "$out/made-program-12s.png"
kill -TERM "$program" 2>/dev/null || fail "the made program ended early: $(cat "$work/err")"
wait_for_exit "$program" 10
sleep 0.3
kill -INT "$recorder"
wait "$recorder" 2>/dev/null || true

python3 "$check" "$work/shot.png" "$work/desktop.png" "$work/early.png" "$work/late.png" $width $height 0 ||
    fail "the screen at 12 s is not the card's board"
card_words=$(violet_count "$work/shot.png")
echo "violet pixels past the show's own first line: $card_words"
[ "$card_words" -gt 200 ] || fail "the card's first line is not on screen"
"$match" --music "$work/music.wav" "$work/recorded.wav" || fail "the recording does not hold the card's music"
! "$match" "$work/recorded.wav" >/dev/null || fail "the recording holds the show's own music"
echo "PASS"
