#!/usr/bin/env bash
# love-show-make and the programs it makes, for a card with 70 s of music (noise on both sides:
# the hardest music there is to compress): the time to make the Linux and the Windows program,
# the music's size in it, the .exe's size over the default one, and the made program's start-up
# time (start to the show window on screen) and peak RSS in its first 15 s of playing into a
# PulseAudio null sink, each against the default program's, run in turn. Figures only.
# usage: bench/make_bench.sh [BUILD_FOLDER]   (default build/linux, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
make="$build/love-show-make" show="$build/love-show" probe="$build/platform/x11/love-x11-probe"
exe=build/windows/love-show.exe
for program in "$make" "$show" "$probe" sox /usr/bin/time; do
  command -v "$program" >/dev/null || { echo "make bench: $program is missing (build first)"; exit 1; }
done
source tests/x11/x11_test_lib.sh  # start_display, start_sound_server; its cleanup ends them

now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth 90 pinknoise pinknoise vol 0.5
printf 'music = "music.wav"\nmusic_start = "0:10"\n[lines]\nfirst = ["A card for the bench"]\n' >"$work/card.toml"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(now)
"$make" "$work/card.toml" "$work/made" >/dev/null
echo "making the Linux program: $(seconds "$start" "$(now)") s (goal: 5 s)"
image=$(stat -c %s "$show") made=$(stat -c %s "$work/made")
echo "the card in it: $((made - image)) bytes"
if [ -f "$exe" ]; then
  start=$(now)
  "$make" --template "$exe" "$work/card.toml" "$work/made.exe" >/dev/null
  echo "making the Windows program: $(seconds "$start" "$(now)") s"
  echo ".exe over the default one: $(( $(stat -c %s "$work/made.exe") - $(stat -c %s "$exe") )) bytes (goal: 2.5 MB)"
else
  echo "(no $exe: build the windows preset for the .exe's figures)"
fi

start_display 1600x900x24
start_sound_server
# startup PROGRAM: seconds from its start to its show window on screen; then it plays 15 s and
# its peak RSS (KiB) goes to $work/rss.
startup() {
  local started program
  started=$(now)
  /usr/bin/time -f %M -o "$work/rss" "$1" >/dev/null 2>&1 &
  program=$!
  "$probe" wait --class LoveShow --unowned --timeout 10000 >/dev/null
  echo "$(seconds "$started" "$(now)")"
  sleep 15
  kill -TERM "$(pgrep -P "$program")" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}
: >"$work/default.times"; : >"$work/made.times"; : >"$work/default.rss"; : >"$work/made.rss"
for round in 1 2 3; do
  for kind in default made; do
    program=$show
    [ $kind = made ] && program=$work/made
    startup "$program" >>"$work/$kind.times"
    tail -n1 "$work/rss" >>"$work/$kind.rss"
  done
done
d_time=$(median <"$work/default.times") m_time=$(median <"$work/made.times")
d_rss=$(median <"$work/default.rss") m_rss=$(median <"$work/made.rss")
echo "start-up to the show window (median of 3): default $d_time s, made $m_time s, over by" \
  "$(awk -v a="$d_time" -v b="$m_time" 'BEGIN { printf "%.3f", b - a }') s (goal: 0.2 s)"
echo "peak RSS in 15 s of playing (median of 3): default $d_rss KiB, made $m_rss KiB, over by" \
  "$(( (m_rss - d_rss) / 1024 )) MiB (goal: 30 MB)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
