#!/usr/bin/env bash
# The libFuzzer targets (clang, ASan + UBSan): builds the fuzz preset, then runs each target for
# about a minute, two at a time, on a scratch copy of its seed corpus. Any finding fails the run.
# No single allocation may pass 512 MB: nothing the tools read legitimately needs more than about
# 128 MB in one piece, and a size taken on trust from a header (the seeds hold such files) shows
# up at once instead of only when it happens to touch 2 GB.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${LOVE_FUZZ_SECONDS:-60}
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run_target() {
  local name=$1
  mkdir -p "$scratch/$name/corpus" "$scratch/$name/findings"
  cp fuzz/corpus/"$name"/* "$scratch/$name/corpus/"
  if build/fuzz/fuzz-"$name" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=30 -print_final_stats=1 \
       -artifact_prefix="$scratch/$name/findings/" "$scratch/$name/corpus" >"$scratch/$name/log" 2>&1; then
    printf 'fuzz-%s: %s\n' "$name" "$(grep -E '^#[0-9]+[[:space:]]+DONE' "$scratch/$name/log" | tail -1)"
  else
    printf 'fuzz-%s: FINDING\n' "$name"
    tail -n 60 "$scratch/$name/log"
    for finding in "$scratch/$name/findings"/*; do
      [ -e "$finding" ] && printf 'input (base64): %s\n' "$(base64 -w0 "$finding")"
    done
    return 1
  fi
}

targets=()
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  targets+=("$name")
done

failed=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for name in "${targets[@]:i:2}"; do
    run_target "$name" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
done
exit "$failed"
