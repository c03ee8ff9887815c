#!/usr/bin/env bash
# love-show-make refuses what it cannot make, says where, and writes nothing: a bad card exits
# with 2 naming the file, line and key; an output it cannot write exits with 1. Either way no
# output and no temporary file is left in the output's folder.
#   make_failures.sh LOVE_SHOW_MAKE LOVE_SHOW
make=$1 show=$2
set -euo pipefail
source "$(dirname "$0")/../lib/display_lib.sh"
source "$(dirname "$0")/test_card.sh"
need sox
work=$(mktemp -d "${TMPDIR:-/tmp}/love-make-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

write_test_card "$work"
echo "not music at all" >"$work/noise.mp3"
with_card() { printf '%s\n' "$@" >"$work/bad.toml"; }

# name | card lines (separated by ;) | output | exit code | message (extended regex)
cases=(
    'non-GBK character|[lines];first = ["亲爱的", "我爱你 😀"]|out|2|bad\.toml:2:[0-9]+: lines\.first\[2\]: .*U\+1F600.*GBK'
    'too many lines|[lines];last = ["one", "two"]|out|2|bad\.toml:2:[0-9]+: lines\.last: .*at most 1 line'
    'unknown key|[questions];tittle = "x"|out|2|bad\.toml:2:[0-9]+: questions\.tittle: unknown key.*questions\.title'
    'missing music|;music = "our-song.mp3"|out|2|bad\.toml:2:[0-9]+: music: .*our-song\.mp3'
    'undecodable music|music = "noise.mp3"|out|2|bad\.toml:1:[0-9]+: music: .*noise\.mp3.*not music'
    'output in a missing folder|music = "music.wav"|missing/out|1|cannot create a file in'
    'output inside a file|music = "music.wav"|card.toml/out|1|cannot create a file in'
    'output is a folder|music = "music.wav"|.|1|is a folder|names a folder'
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name lines output code pattern <<<"$entry"
    IFS=';' read -r -a card_lines <<<"$lines"
    with_card "${card_lines[@]}"
    before=$(ls -A "$work" | sort)
    status=0
    "$make" --template "$show" "$work/bad.toml" "$work/$output" >"$work/stdout" 2>"$work/stderr" || status=$?
    after=$(ls -A "$work" | grep -vx 'stdout\|stderr' | sort)
    [ "$status" = "$code" ] || fail "$name: exit code $status, not $code; $(cat "$work/stderr")"
    grep -qE "$pattern" "$work/stderr" || fail "$name: the message was: $(cat "$work/stderr")"
    [ "$after" = "$(grep -vx 'stdout\|stderr' <<<"$before")" ] || fail "$name: files left: $(diff <(echo "$before") <(echo "$after"))"
    echo "$name: exit $status, $(head -n1 "$work/stderr")"
done

# A missing template is said as such; --new never replaces a file.
status=0
"$make" --template "$work/no-such-program" "$work/card.toml" "$work/out" 2>"$work/stderr" || status=$?
[ "$status" = 1 ] && grep -q "no-such-program" "$work/stderr" || fail "a missing template: exit $status, $(cat "$work/stderr")"
[ ! -e "$work/out" ] || fail "a missing template left an output"
cp "$work/card.toml" "$work/kept.toml"
status=0
"$make" --new "$work/card.toml" 2>"$work/stderr" || status=$?
[ "$status" = 1 ] && cmp -s "$work/card.toml" "$work/kept.toml" || fail "--new replaced a card: exit $status"
echo "PASS"
