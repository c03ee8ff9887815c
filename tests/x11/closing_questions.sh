#!/usr/bin/env bash
# The closing questions on a real display, driven by key presses sent to the windows: the program
# stops itself once its start window is shown (LOVE_SHOW_PAUSE_AT_START_WINDOW), is given a close
# request (Esc), and continued, so that the request is handled before the show timer's first tick
# (stopping it from here on seeing the window raced that tick under a slow window manager). Each box is found by its title and answered.
# Under a window manager the Esc is a real (XTest) key press, which goes where the window
# manager put the focus.
#   closing_questions.sh LOVE_SHOW PROBE [DESKTOP]
show=$1 probe=$2 desktop=${3:-bare}
source "$(dirname "$0")/x11_test_lib.sh"

start_display
start_desktop "$desktop" "$probe"
[ "$desktop" = bare ] || need xdotool
export LOVE_SHOW_TRACE_BOXES=1

source "$(dirname "$0")/../lib/closing_dialogues.sh"

# answer TITLE KEYS: waits for a box of that title, presses the keys in it and waits until it is gone.
answer() {
    wait_until 10 "$probe" find --class LoveShow --name "$1" || fail "no box titled $1"
    local box
    box=$("$probe" find --class LoveShow --name "$1" | head -n1)
    # Sent to the box itself: the focus moves from box to box while keys are still on their way.
    # shellcheck disable=SC2086  # several keys, pressed one after another
    "$probe" key "$box" $2
    wait_until 10 bash -c "! '$probe' geometry $box | grep -q ' viewable'" || fail "the box $1 stayed after $2; $(cat "$work"/*.err)"
}

stopped() { grep -q '^State:[[:space:]]*T' "/proc/$1/status"; }

# run_dialogue NAME ANSWERS... (pairs of title and key), then the expected trace lines.
run_dialogue() {
    local name=$1
    shift
    LOVE_SHOW_PAUSE_AT_START_WINDOW=1 "$show" >"$work/$name.out" 2>"$work/$name.err" &
    local program=$!
    pids+=($program)
    wait_until 10 stopped "$program" || fail "$name: the program never stopped at its start window"
    "$probe" wait --class LoveShow --unowned --timeout 10000 >/dev/null || fail "$name: the start window never appeared"
    local start_window
    start_window=$("$probe" find --class LoveShow --unowned | head -n1)
    if [ "$desktop" = bare ]; then
        "$probe" key "$start_window" Escape
    else
        # The window manager focuses the new window on its own, but not always before the program
        # is stopped: the key goes where the focus is, so it waits for it (for 5 s at most).
        wait_until 5 bash -c "[ \$(xdotool getwindowfocus) = \$(($start_window)) ]" || true
        xdotool key Escape
    fi
    sleep 0.3  # let the server pass the key on before the program runs again
    kill -CONT "$program"
    while [ "$1" != -- ]; do
        answer "$1" "$2"
        shift 2
    done
    shift
    expect_boxes "$name" "$program" "$work/$name.err" "$@"
}

run_dialogue no "$T1" n "$T1" Return -- \
    "message box: title \"$T1\" style 0x2004 text \"$Q1\"" "message box: answered 7" \
    "message box: title \"$T1\" style 0x2000 text \"老婆不爱我，伤心了。。。！\"" "message box: answered 1"

run_dialogue yes-yes "$T1" Return "$T2" y "$T2" space -- \
    "message box: title \"$T1\" style 0x2004 text \"$Q1\"" "message box: answered 6" \
    "message box: title \"$T2\" style 0x2004 text \"$Q2\"" "message box: answered 6" \
    "message box: title \"$T2\" style 0x2000 text \"嗯！那咱俩就一辈子，不离不弃吧！\"" "message box: answered 1"

run_dialogue yes-no "$T1" y "$T2" "Tab Return" "$T1" Return -- \
    "message box: title \"$T1\" style 0x2004 text \"$Q1\"" "message box: answered 6" \
    "message box: title \"$T2\" style 0x2004 text \"$Q2\"" "message box: answered 7" \
    "message box: title \"$T1\" style 0x2000 text \"伤心了。。。！痛苦了！\"" "message box: answered 1"
echo "PASS"
