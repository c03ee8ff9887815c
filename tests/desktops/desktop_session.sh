# Shared by the desktop tests on Wayland compositors other than weston (Sway, KWin): the work
# folder, clean-up and helpers of weston_session.sh, the named desktop's session (start_desktop,
# screenshot, desktop_width, desktop_height), and real input through love-virtual-input.
# usage (sourced): desktop_session.sh DESKTOP
source "$(dirname "${BASH_SOURCE[0]}")/../wayland/weston_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/$1_session.sh"

# start_virtual_input PROGRAM: one love-virtual-input for the whole test, fed through a pipe, so
# the compositor knows its keyboard long before the first key.
start_virtual_input() {
    mkfifo "$work/input.pipe"
    "$1" "${desktop_width}x$desktop_height" <"$work/input.pipe" >"$work/input.out" 2>&1 &
    pids+=("$!")
    exec {input_pipe}>"$work/input.pipe"
    if ! wait_until 10 grep -q '^ready$' "$work/input.out"; then
        # A build without KWin's fake-input protocol (plasma-wayland-protocols) has no way in there.
        grep -q 'offers this client no virtual' "$work/input.out" && skip "no virtual input: $(cat "$work/input.out")"
        fail "no virtual input: $(cat "$work/input.out")"
    fi
}

# real_input COMMAND...: one command (click X Y, move X Y, key NAME), back once the compositor has it.
real_input() {
    local done_before
    done_before=$(grep -c '^ok$' "$work/input.out" || true)
    echo "$*" >&"$input_pipe"
    wait_until 10 bash -c "[ \$(grep -c '^ok\$' '$work/input.out') -gt $done_before ]" ||
        fail "the virtual input did not take \"$*\": $(tail -3 "$work/input.out")"
}
