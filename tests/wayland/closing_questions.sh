# The closing questions natively on Wayland, answered with real key presses: weston runs on its
# X11 backend inside Xvfb and takes XTest keys. The program stops itself once its start window
# has mapped and holds the focus (LOVE_SHOW_PAUSE_AT_START_WINDOW), is given Esc (which the
# compositor sends to the start window, the one mapped last), and continued, so that the close
# request is handled before the show timer's first tick. Stopping it from here on seeing the
# window raced that tick: on KWin it may come a few milliseconds after the mapping.
# Each box is answered once it is on screen.
# On another desktop (sway, kwin: see tests/desktops) the keys come from love-virtual-input.
# usage: closing_questions.sh LOVE_SHOW [DESKTOP VIRTUAL_INPUT]
show=$1 desktop=${2:-weston}
if [ "$desktop" = weston ]; then
    source "$(dirname "$0")/weston_session.sh"
    start_weston_on_x desktop
    press_keys() { xdotool key "$@"; }
else
    source "$(dirname "$0")/../desktops/desktop_session.sh" "$desktop"
    start_desktop "$3"
    start_virtual_input "$3"
    press_keys() {
        local key
        for key in "$@"; do real_input key "$key"; done
    }
fi
export LOVE_SHOW_TRACE_BOXES=1 LOVE_SHOW_TRACE_WAYLAND=1
# A program left stopped by a failure would never take the clean-up's TERM.
trap 'kill -CONT "${pids[@]}" 2>/dev/null || true; cleanup' EXIT

stopped() { grep -q '^State:[[:space:]]*T' "/proc/$1/status"; }

source "$(dirname "$0")/../lib/closing_dialogues.sh"

# run_dialogue NAME KEYS... -- EXPECTED_LINES...: see tests/lib/closing_dialogues.sh.
run_dialogue() {
    local name=$1 log="$work/$1.err" boxes=0
    shift
    env -u DISPLAY LOVE_SHOW_PAUSE_AT_START_WINDOW=1 "$show" >"$work/$name.out" 2>"$log" &
    local program=$!
    pids+=($program)
    wait_until 10 stopped "$program" && grep -q '^wayland: mapped ".*" 0x0$' "$log" ||
        fail "$name: the start window never mapped; $(cat "$log")"
    press_keys Escape
    sleep 0.3  # let the compositor pass the key on before the program runs again
    kill -CONT "$program"
    while [ "$1" != -- ]; do
        boxes=$((boxes + 1))
        wait_until 10 bash -c "[ \$(grep -c '^wayland: mapped \"傻瓜式问题' '$log') -ge $boxes ]" ||
            fail "$name: box $boxes never mapped; $(cat "$log")"
        sleep 0.2  # the compositor gives the new box the focus
        # shellcheck disable=SC2086  # several keys, pressed one after another
        press_keys $1
        wait_until 10 bash -c "[ \$(grep -c '^message box: answered' '$log') -ge $boxes ]" ||
            fail "$name: box $boxes took no answer from $1; $(cat "$log")"
        shift
    done
    shift
    expect_boxes "$name" "$program" "$log" "$@"
}

closing_dialogues
