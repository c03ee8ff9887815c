# Helpers for the desktop tests under Wine; sourced. Expects the session of wine_session.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/display_lib.sh"

wine_run() { "$WINE_LOADER" "$@"; }

# Waits up to 60 seconds for the show window, a mapped window of love-show the size $1 (WxH),
# and prints its X id. Wine may take over 10 s to start a program right after the prefix's
# registry changed (the DPI test failed so once in CI).
wait_for_show_window() {
    local size=$1 id geometry
    local deadline=$((SECONDS + 60))
    while [ $SECONDS -lt $deadline ]; do
        for id in $(xdotool search --class 'love-show' 2>/dev/null || true); do
            geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')
            [ "$geometry" = "$size" ] && { echo "$id"; return 0; }
        done
        sleep 0.05
    done
    return 1
}

# Waits up to $2 seconds until file $1 has at least $3 lines.
wait_for_lines() {
    local file=$1 seconds=$2 lines=$3
    local deadline=$((SECONDS + seconds))
    while [ $SECONDS -lt $deadline ]; do
        [ -f "$file" ] && [ "$(wc -l <"$file")" -ge "$lines" ] && return 0
        sleep 0.05
    done
    return 1
}

# Whatever a test leaves running in the background (a recorder, a stuck program) ends with it.
trap 'jobs -p | xargs -r kill 2>/dev/null || true' EXIT
