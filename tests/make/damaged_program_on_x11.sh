#!/usr/bin/env bash
# A made program whose card was cut short, or had one byte changed, on the way: on a private Xvfb
# it shows the runtime error report saying so (and no show), and after OK ends with -1 (255).
#   damaged_program_on_x11.sh LOVE_SHOW_MAKE LOVE_SHOW PROBE OUTPUT_DIR
make=$1 show=$2 probe=$3 out=$4
source "$(dirname "$0")/../x11/x11_test_lib.sh"
source "$(dirname "$0")/test_card.sh"
need sox
mkdir -p "$out"

write_test_card "$work"
"$make" --template "$show" "$work/card.toml" "$work/made" >"$work/make.log" 2>&1 ||
    fail "love-show-make failed: $(cat "$work/make.log")"
image=$(stat -c %s "$show")
cp "$work/made" "$work/cut"
truncate -s -1000 "$work/cut"
cp "$work/made" "$work/flipped"
# One byte of the card's music, well inside the payload.
at=$((image + ($(stat -c %s "$work/made") - image) / 2))
printf "$(printf '\\x%02x' $((0x$(xxd -s "$at" -l 1 -p "$work/made") ^ 0x01)))" |
    dd of="$work/flipped" bs=1 seek="$at" conv=notrunc status=none
cmp -s "$work/made" "$work/flipped" && fail "the byte was not changed"

start_display
for damage in cut flipped; do
    case $damage in
    cut) reason="程序携带的贺卡不完整，文件被截短了" ;;
    flipped) reason="程序携带的贺卡已损坏，校验和不符" ;;
    esac
    LOVE_SHOW_TRACE_BOXES=1 "$work/$damage" >"$work/$damage.out" 2>"$work/$damage.err" &
    program=$!
    pids+=($program)
    "$probe" wait --class LoveShow --name "错误" --timeout 10000 >"$work/box" ||
        fail "$damage: no box titled 错误; $(cat "$work/$damage.err")"
    import -window root "$out/made-program-$damage.png" 2>/dev/null || true
    "$probe" key "$(head -n1 "$work/box")" Return
    wait_for_exit "$program" 20
    [ "$exit_status" = 255 ] || fail "$damage: exit code $exit_status after OK"
    expected="message box: title \"错误\" style 0x10 text \"运行时出错!\\r\\n\\r\\n错误信息：$reason\\r\\n\""
    grep -qxF "$expected" "$work/$damage.err" || fail "$damage: the report was: $(cat "$work/$damage.err")"
    echo "$damage: the report names it"
done
echo "PASS"
