# Shared by the desktop tests (X11, Wayland and Wine): one way to start a private Xvfb, wait for a window
# and wait for a program's exit code. Sourced; exit code 77 means "skipped".

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is not installed"; }

# start_xvfb [SCREEN] [FOLDER] [OPTION...]: Xvfb with SCREEN (WxHxDEPTH, default 1920x1080x24) on a
# display number it picks itself, so parallel tests never collide, and the further options; its
# log goes to FOLDER. Exports DISPLAY and sets xvfb_pid.
# It never resets: by default the server resets when its last client leaves and drops every client
# still connecting, so a program starting while a probe disconnects could not open the display (15
# of 400 opens here with a probe polling).
start_xvfb() {
    local screen=${1:-1920x1080x24} folder=${2:-${TMPDIR:-/tmp}}
    need Xvfb
    rm -f "$folder/display"
    Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp -noreset "${@:3}" 5>"$folder/display" >"$folder/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local tries=0
    until [ -s "$folder/display" ]; do
        tries=$((tries + 1))
        [ $tries -lt 200 ] || fail "Xvfb did not start: $(cat "$folder/xvfb.log")"
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$folder/display")"
}

# wait_until SECONDS COMMAND...: runs the command every 20 ms until it succeeds.
wait_until() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

seconds_since() { awk -v start="$1" -v now="$(date +%s%N)" 'BEGIN { printf "%.2f", (now - start) / 1e9 }'; }

# wait_for_window_named REGEX SECONDS: prints the id of the newest X window whose name matches.
wait_for_window_named() {
    local pattern=$1 deadline=$(($(date +%s%N) + $2 * 1000000000)) id=""
    while [ "$(date +%s%N)" -lt "$deadline" ]; do
        id=$(xdotool search --name "$pattern" 2>/dev/null | tail -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

# wait_for_exit PID SECONDS: sets exit_status to the exit status of PID (a child of this shell),
# or to "timeout" after killing it when it has not ended in time.
wait_for_exit() {
    local pid=$1 deadline=$(($(date +%s%N) + $2 * 1000000000))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$(date +%s%N)" -ge "$deadline" ]; then
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            exit_status=timeout
            return 0
        fi
        sleep 0.02
    done
    exit_status=0
    wait "$pid" || exit_status=$?
}
