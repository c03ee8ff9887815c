#!/usr/bin/env bash
# A card made into a Windows program by the Linux build's love-show-make, under Wine: 12 s in,
# the card's first line is on screen where the show's own is shorter (GDI draws the glyphs, so
# they are not the trace tool's pixel for pixel); then the program ends by itself with 0.
#   made_program_test.sh LOVE_SHOW_EXE LINUX_BUILD OUT_DIR
source "$(dirname "$0")/desktop_test_lib.sh"
source "$(dirname "$0")/../make/test_card.sh"
exe=$1 linux=$2 out=$3
make=$linux/love-show-make trace=$linux/love-show-trace
[ -x "$make" ] && [ -x "$trace" ] || skip "no love-show-make and love-show-trace in $linux (build the linux preset)"
need sox
need import
need convert
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/love-wine-made.XXXXXX")
trap 'jobs -p | xargs -r kill 2>/dev/null || true; rm -rf "$work"' EXIT
width=1920 height=1080

write_test_card "$work"
# Named as the program is, so that Wine gives its windows the class the helpers look for.
mkdir "$work/made"
"$make" --template "$exe" "$work/card.toml" "$work/made/love-show.exe" >"$work/make.log" 2>&1 ||
    fail "love-show-make failed: $(cat "$work/make.log")"
"$trace" --screen ${width}x$height --card "$work/card.toml" >"$work/card.trace" || fail "the trace tool failed"
"$trace" --screen ${width}x$height --png 12000 "$work/own-12s.png" >"$work/own.trace" || fail "the trace tool failed"
# Past the end of the show's own first line (three characters of 56 pixels), as far as the card's.
read -r _ x y _ < <(grep -m1 '^line ' "$work/card.trace")
beyond="112x56+$((x + 3 * 56))+$y"
violet_count() { convert "$1" -crop "$beyond" +repage -fill black +opaque "#9000ff" -fill white -opaque "#9000ff" \
    -format '%[fx:round(mean*w*h)]' info:; }
[ "$(violet_count "$work/own-12s.png")" = 0 ] || fail "the show's own first line reaches $beyond"

wine_run "$work/made/love-show.exe" &
program=$!
wait_for_show_window ${width}x$height >/dev/null || fail "no full-screen window appeared"
started=$(date +%s%N)
while [ "$(seconds_since "$started" | cut -d. -f1)" -lt 12 ]; do sleep 0.1; done
import -window root "$out/made_program_12s.png"
card_words=$(violet_count "$out/made_program_12s.png")
echo "violet pixels past the show's own first line: $card_words"
[ "$card_words" -gt 200 ] || fail "the card's first line is not on screen"
wait_for_exit "$program" 150
[ "$exit_status" = 0 ] || fail "exit code $exit_status, expected 0"
echo "PASS"
