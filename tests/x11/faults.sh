#!/usr/bin/env bash
# Faults a desktop program meets, each a mode of this script:
#   display-lost   the X server goes away mid-show: the program ends soon, non-zero, no thread left
#   sigterm|sigint a termination signal mid-show: the program ends cleanly with 128 + the signal
#   two-instances  two shows at once on one display: both play to their end independently
#   depth-16       a 16-bit (5-6-5) display: the roses and the text show, white stays see-through
#   depth-8        an 8-bit colour-mapped display, which cannot show the show: a clear message, exit 1
# Usage: faults.sh MODE LOVE_SHOW PROBE
source "$(dirname "$0")/x11_test_lib.sh"
mode=$1 show=$2 probe=$3

case $mode in
depth-16) start_display 800x600x16 ;;
depth-8) start_display 800x600x8 ;;
*) start_display ;;
esac
# No sound server and no sound card here: the music player finds no device and the show stays silent.
# launch N: starts show number N; its pid in launched (not by $( ), which would make it a grandchild).
launch() {
    "$show" >"$work/out.$1" 2>&1 &
    launched=$!
    pids+=("$launched")
}

# wait_for_show PID: waits for show number 1's window; if it never comes, says what became of the
# program, so that a rare miss can be told from a hang.
wait_for_show() {
    wait_until 30 "$probe" find --class LoveShow && return
    local state="has exited"
    if kill -0 "$1" 2>/dev/null; then
        state="is still running (in $(cat "/proc/$1/wchan" 2>/dev/null || echo ?), threads: $(ls "/proc/$1/task" | wc -l))"
    fi
    fail "the show window did not appear within 30 s; the program $state; its output: $(cat "$work/out.1");" \
        "windows: $(xwininfo -root -children 2>&1 | tail -n +6 | head -n 20 | tr '\n' ';')"
}

case $mode in
display-lost)
    launch 1
    pid=$launched
    wait_for_show "$pid"
    sleep 2
    xvfb_pid=${pids[0]}
    start=$(date +%s%N)
    kill -KILL "$xvfb_pid"
    wait_for_exit "$pid" 10
    took=$(seconds_since "$start")
    [ "$exit_status" != timeout ] || fail "still running 10 s after the display went away"
    [ "$exit_status" -ne 0 ] || fail "exit code 0 after losing the display"
    grep -qi "display" "$work/out.1" || fail "no message about the display: $(cat "$work/out.1")"
    # Within a second plus the time a killed server takes to drop its clients.
    awk -v t="$took" 'BEGIN { exit !(t < 2.5) }' || fail "took ${took} s to end"
    echo "display lost: ended after ${took} s with exit code $exit_status: $(head -n1 "$work/out.1")"
    ;;
sigterm | sigint)
    signal=${mode#sig}
    signal=${signal^^}
    launch 1
    pid=$launched
    wait_for_show "$pid"
    sleep 3
    threads_before=$(ls "/proc/$pid/task" | wc -l)
    start=$(date +%s%N)
    kill -"$signal" "$pid"
    wait_for_exit "$pid" 10
    took=$(seconds_since "$start")
    [ "$exit_status" != timeout ] || fail "still running 10 s after SIG$signal"
    expected=$((128 + $(kill -l "$signal")))
    [ "$exit_status" -eq "$expected" ] || fail "exit code $exit_status, expected $expected"
    awk -v t="$took" 'BEGIN { exit !(t < 1.0) }' || fail "took ${took} s to end"
    echo "SIG$signal: ended after ${took} s with exit code $exit_status ($threads_before threads before)"
    ;;
two-instances)
    launch 1
    first=$launched
    launch 2
    second=$launched
    wait_for_exit "$first" 270
    first_status=$exit_status
    wait_for_exit "$second" 270
    second_status=$exit_status
    [ "$first_status" = 0 ] || fail "the first show ended with $first_status: $(cat "$work/out.1")"
    [ "$second_status" = 0 ] || fail "the second show ended with $second_status: $(cat "$work/out.2")"
    echo "two shows at once: both ended with exit code 0"
    ;;
depth-16)
    launch 1
    pid=$launched
    wait_for_show "$pid"
    sleep 12
    # The probe reads raw pixels: violet 0x9000FF is 0x901F in 5-6-5.
    violet=$("$probe" count 0 0 800 600 00901f)
    read -r rose_x rose_y colour < <("$probe" locate 0 0 800 600 000000 00901f) || fail "no rose on screen"
    show_window=""
    for window in $("$probe" find --class LoveShow); do
        read -r x y width height state < <("$probe" geometry "$window")
        [ "$width $height" = "800 600" ] && show_window=$window
    done
    [ -n "$show_window" ] || fail "no 800 x 600 show window"
    # The region lies in the tiles the show window is shown through: the server's own hit test
    # (shapes included) names the window that takes input at a point.
    show_windows=$("$probe" find --class LoveShow)
    inside() { grep -qx "$("$probe" hit "$1" "$2")" <<<"$show_windows" && echo 1 || echo 0; }
    white_inside=$(inside 5 5)
    rose_inside=$(inside "$rose_x" "$rose_y")
    echo "16-bit display: $violet violet pixels, a rose pixel $colour at $rose_x,$rose_y"
    [ "$violet" -gt 200 ] || fail "no violet text on the 16-bit display"
    [ "$white_inside$rose_inside" = 01 ] || fail "the colour key is wrong on 16 bits (white $white_inside, rose $rose_inside)"
    kill -TERM "$pid"
    wait_for_exit "$pid" 10
    [ "$exit_status" = 143 ] || fail "exit code $exit_status after SIGTERM: $(cat "$work/out.1")"
    ;;
depth-8)
    launch 1
    wait_for_exit "$launched" 20
    [ "$exit_status" = 1 ] || fail "exit code $exit_status on an 8-bit display, expected 1: $(cat "$work/out.1")"
    grep -q "TrueColor" "$work/out.1" || fail "no clear message: $(cat "$work/out.1")"
    echo "8-bit display: exit code 1: $(head -n1 "$work/out.1")"
    ;;
*) fail "unknown mode $mode" ;;
esac
