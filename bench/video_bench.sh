#!/usr/bin/env bash
# love-show-video against the clock and against the bare encoder, in one run: at 1280x720 and
# 1920x1080, 30 fps, the export's wall time over the video's length, over the wall time of the
# ffmpeg command line encoding the very same raw frames and sound with the same settings, and
# the export's peak RSS. Figures only; nothing here passes or fails.
# usage: bench/video_bench.sh [BUILD_FOLDER]   (default build/linux, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
tool="$build/love-show-video"
raw="$build/bench/love-show-video-raw-frames"
for program in "$tool" "$raw" ffmpeg /usr/bin/time; do
  command -v "$program" >/dev/null || { echo "video bench: $program is missing (build first)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/love-video-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b - a) / 1e9 }'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %8s %8s %10s %8s %10s %12s\n' size length export "÷length" bare "÷bare" "peak RSS"
for size in 1280x720 1920x1080; do
  width=${size%x*}
  height=${size#*x}

  start=$(now)
  /usr/bin/time -f %M -o "$work/rss" "$tool" --screen "$size" --fps 30 "$work/export.mp4" 2>"$work/export.log"
  export_ns=$(( $(now) - start ))
  length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/export.mp4")

  # The same input, raw: made beforehand, outside the timing.
  "$raw" "$width" "$height" 30 mp4 "$work/frames.yuv" "$work/sound.pcm" >"$work/arguments"
  read -r -a arguments <"$work/arguments"
  start=$(now)
  ffmpeg -nostdin -v error -y "${arguments[@]}" "$work/bare.mp4"
  bare_ns=$(( $(now) - start ))
  rm -f "$work/frames.yuv" "$work/sound.pcm"

  awk -v s="$size" -v l="$length" -v e="$export_ns" -v b="$bare_ns" -v r="$(cat "$work/rss")" 'BEGIN {
    printf "%-10s %7.2fs %7.2fs %10.3f %7.2fs %10.3f %9.0f MiB\n", s, l, e / 1e9, e / 1e9 / l, b / 1e9, e / b, r / 1024 }'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "goals: export ÷ length ≤ 1/3 at 720p and ≤ 1/2 at 1080p; export ÷ bare ≤ 1.3; peak RSS ≤ 400 MB at 1080p"
