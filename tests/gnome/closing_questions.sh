# The closing questions on GNOME Shell, answered with real keys (a Clutter virtual keyboard). The
# program runs on GNOME's X server (Xwayland), as it does in a GNOME session. First, with nothing
# in the way, GNOME must leave the focus with the start window, where Esc belongs: a stopped
# program could hide a focus change it makes a moment later. Then, for each dialogue, the program
# is stopped as soon as its start window has mapped; once GNOME has given that window the focus it
# gets Esc and is continued, so the close request is handled before the show timer's first tick.
# Each box is answered once it has mapped and GNOME has given it the focus.
# usage: closing_questions.sh LOVE_SHOW X11_PROBE
source "$(dirname "$0")/gnome_session.sh"
show=$1 probe=$2
start_gnome
export LOVE_SHOW_TRACE_BOXES=1

source "$(dirname "$0")/../lib/closing_dialogues.sh"

# has_window PID TITLE_PREFIX [focus]: GNOME lists a window of that process whose title starts so
# (the start window: an empty title and no area to speak of), with the focus if asked.
has_window() {
    shell windows | /usr/bin/python3 -c '
import json, sys
pid, prefix, focus = int(sys.argv[1]), sys.argv[2], len(sys.argv) > 3
windows = [json.loads(line) for line in sys.stdin]
sys.exit(0 if any((w["focus"] or not focus) and w["pid"] == pid and w["title"].startswith(prefix)
                  and (prefix or w["frame"][2] * w["frame"][3] <= 4) for w in windows) else 1)' "$@"
}
focus_is() { has_window "$1" "$2" focus; }

# Undisturbed first: GNOME's own word on where the focus goes while the program starts. The shell
# logs every focus change; 3 s after the start, the last one must be to the start window.
shell eval 'globalThis.loveFocusLog = []; global.display.connect("notify::focus-window", () => {
    const w = global.display.focus_window, f = w ? w.get_frame_rect() : null;
    loveFocusLog.push(w ? [w.get_pid(), w.get_title(), f.width, f.height] : null); }), true' >/dev/null
"$show" >"$work/focus.out" 2>&1 &
program=$!
pids+=($program)
sleep 3
focus_log=$(shell eval 'loveFocusLog.splice(0)')
kill $program
wait $program 2>/dev/null || true
echo "focus changes while the program started ([pid, title, width, height]): $focus_log"
/usr/bin/python3 -c '
import json, sys
log, pid = json.loads(sys.argv[1]), int(sys.argv[2])
last = log[-1] if log else None
sys.exit(0 if last and last[0] == pid and not last[1] and last[2] * last[3] <= 4 else 1)' "$focus_log" $program ||
    fail "GNOME did not leave the focus with the start window"

# new_box_mapped: a box (a window of either title) is mapped on the X server that was not answered
# before; it is noted as answered, so the next box must be another window.
new_box_mapped() {
    local box
    box=$({ "$probe" find --class LoveShow --name "$T1"; "$probe" find --class LoveShow --name "$T2"; } |
        grep -vxF -f "$work/boxes-seen" | head -n1 || true)
    [ -n "$box" ] && echo "$box" >>"$work/boxes-seen"
}

# run_dialogue NAME KEYS... -- EXPECTED_LINES...: see tests/lib/closing_dialogues.sh.
run_dialogue() {
    local name=$1 log="$work/$1.err" boxes=0
    shift
    : >"$work/boxes-seen"
    "$show" >"$work/$name.out" 2>"$log" &
    local program=$!
    pids+=($program)
    "$probe" wait --class LoveShow --unowned --timeout 20000 >/dev/null ||
        fail "$name: the start window never mapped on GNOME's X server; $(cat "$log")"
    kill -STOP "$program"
    if ! wait_until 10 focus_is "$program" ""; then
        has_window "$program" "" || fail "$name: GNOME never saw the start window the program said it had mapped" \
            "(stopped after that line, before the map reached the compositor?); bottom to top: $(shell windows)"
        fail "$name: GNOME gave the focus to another window than the start window, bottom to top: $(shell windows)"
    fi
    shell keys Escape
    sleep 0.3  # let the compositor pass the key on before the program runs again
    kill -CONT "$program"
    while [ "$1" != -- ]; do
        boxes=$((boxes + 1))
        wait_until 20 new_box_mapped || fail "$name: box $boxes never mapped; $(cat "$log")"
        wait_until 10 focus_is "$program" "$T2" || fail "$name: box $boxes never got the focus; $(shell windows)"
        # shellcheck disable=SC2086  # several keys, pressed one after another
        shell keys $1
        wait_until 20 bash -c "[ \$(grep -c '^message box: answered' '$log') -ge $boxes ]" ||
            fail "$name: box $boxes took no answer from $1; $(cat "$log")"
        shift
    done
    shift
    expect_boxes "$name" "$program" "$log" "$@"
}

closing_dialogues
