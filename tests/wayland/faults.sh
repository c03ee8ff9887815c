# Faults on a native Wayland session, each a mode of this script:
#   compositor-lost  weston goes away mid-show: the program ends soon with 1 and says why
#   sigterm          a termination signal mid-show: the program ends at once with 143
#   no-compositor    WAYLAND_DISPLAY names no compositor and there is no X display: exit 1
# usage: faults.sh MODE LOVE_SHOW
source "$(dirname "$0")/weston_session.sh"
mode=$1 show=$2

case $mode in
compositor-lost | sigterm)
    start_weston desktop 1600 900
    LOVE_SHOW_TRACE_WAYLAND=1 "$show" >"$work/out" 2>&1 &
    pid=$!
    pids+=("$pid")
    wait_until 20 grep -q '^wayland: mapped ".*" 0x0$' "$work/out" || fail "the windows never mapped: $(cat "$work/out")"
    sleep 2  # well into the show's drawing
    start=$(date +%s%N)
    if [ "$mode" = compositor-lost ]; then
        kill -KILL "$weston_pid"
        expected=1
    else
        kill -TERM "$pid"
        expected=143
    fi
    wait_for_exit "$pid" 10
    took=$(seconds_since "$start")
    [ "$exit_status" != timeout ] || fail "still running 10 s after $mode"
    [ "$exit_status" = "$expected" ] || fail "exit code $exit_status after $mode, expected $expected: $(cat "$work/out")"
    if [ "$mode" = compositor-lost ]; then
        grep -q "lost the connection to the Wayland compositor" "$work/out" || fail "no message: $(cat "$work/out")"
    fi
    # Noticed within a delay's second at most, plus a loaded machine's slack.
    awk -v t="$took" 'BEGIN { exit !(t < 2.5) }' || fail "took ${took} s to end"
    echo "$mode: ended after ${took} s with exit code $exit_status"
    ;;
no-compositor)
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
    status=0
    env -u DISPLAY WAYLAND_DISPLAY=nobody-here "$show" >"$work/out" 2>&1 || status=$?
    [ "$status" = 1 ] || fail "exit code $status without a compositor: $(cat "$work/out")"
    grep -q "nobody-here" "$work/out" || fail "the message does not name the compositor: $(cat "$work/out")"
    echo "no compositor: exit 1, $(head -n1 "$work/out")"
    ;;
*) fail "unknown mode $mode" ;;
esac
