#!/usr/bin/env bash
# Which backend the program takes when it starts: with only DISPLAY set it is X11; without any
# display, or when LOVE_SHOW_PLATFORM names a backend that cannot connect or does not exist, it
# says why and ends with code 1.
#   platform_choice.sh LOVE_SHOW PROBE
show=$1 probe=$2
source "$(dirname "$0")/x11_test_lib.sh"

unset LOVE_SHOW_PLATFORM
# A runtime folder of our own, so that no compositor of the machine is announced.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# expect_refusal NAME MESSAGE COMMAND...: the program ends with 1 at once and says MESSAGE.
expect_refusal() {
    local name=$1 message=$2
    shift 2
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    local program=$!
    pids+=($program)
    wait_for_exit "$program" 10
    [ "$exit_status" = 1 ] || fail "$name: exit code $exit_status; $(cat "$work/$name.err")"
    grep -qF -- "$message" "$work/$name.err" || fail "$name: no \"$message\" in: $(cat "$work/$name.err")"
    echo "$name: PASS"
}

# expect_x11 NAME COMMAND...: the program's start window comes on the X display.
expect_x11() {
    local name=$1
    shift
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    local program=$!
    pids+=($program)
    "$probe" wait --class LoveShow --unowned --timeout 10000 >/dev/null ||
        fail "$name: no start window came on X; $(cat "$work/$name.err")"
    kill "$program"
    wait_for_exit "$program" 10
    echo "$name: PASS"
}

expect_refusal no-display "cannot open the X display (DISPLAY is not set)" env -u DISPLAY "$show"
expect_refusal unknown-name "LOVE_SHOW_PLATFORM=mir" env -u DISPLAY LOVE_SHOW_PLATFORM=mir "$show"

start_display
expect_refusal forced-wayland "LOVE_SHOW_PLATFORM=wayland" env LOVE_SHOW_PLATFORM=wayland "$show"

expect_x11 only-display "$show"
expect_x11 forced-x11 env LOVE_SHOW_PLATFORM=X11 "$show"
echo "PASS"
