# Shared by the GNOME Shell tests: a private headless GNOME Shell 43 on a 1600 x 900 virtual monitor,
# with its own session bus, an empty system bus of its own (without one the shell dies at start-up),
# a throw-away HOME whose extension turns unsafe mode on, and the shell driven through
# gnome_shell.py (Eval, real input, screenshots). Everything started here goes away with the test.
# Sourced; exit code 77 means "skipped".
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/display_lib.sh"
gnome_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/love-gnome-test.XXXXXX")
pids=()
groups=()  # the buses and the shell lead process groups of their own: what they start goes too

cleanup() {
    local pid
    # CONT too: a program a test stopped would never take its TERM, and wait would hang.
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || true; done
    for pid in "${groups[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}" "${groups[@]}"; do wait "$pid" 2>/dev/null || true; done
    sleep 0.2
    for pid in "${groups[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT  # a test stopped from outside still ends what it started

# shell ARGS...: gnome_shell.py on the session's bus, with the system's Python (it needs gi).
shell() { /usr/bin/python3 "$gnome_dir/gnome_shell.py" "$@"; }

# in_group COMMAND...: starts COMMAND in the background as the leader of a new process group and
# records it; sets group_pid.
in_group() {
    setsid "$@" &
    group_pid=$!
    groups+=("$group_pid")
}

# start_gnome: the shell on WAYLAND_DISPLAY with its X server (Xwayland) on DISPLAY, its overview
# hidden, ready for Eval. Exports both, with XAUTHORITY, as a GNOME session hands them to its
# programs. Sets gnome_shell_pid.
start_gnome() {
    need gnome-shell
    need dbus-daemon
    need setsid
    /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || skip "/usr/bin/python3 has no gi"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME/glib-2.0/settings" "$XDG_DATA_HOME/gnome-shell/extensions"
    mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
    cp -r "$gnome_dir/unsafe-mode@love-show-tests" "$XDG_DATA_HOME/gnome-shell/extensions/"
    # Settings in a key file: no dconf service needed. No welcome tour and no banner ("unsafe mode")
    # over the screenshots.
    export GSETTINGS_BACKEND=keyfile
    cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<'EOF'
[org/gnome/shell]
enabled-extensions=['unsafe-mode@love-show-tests']
disable-user-extensions=false
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false

[org/gnome/desktop/notifications]
show-banners=false
EOF
    # Nothing answers on the system bus, but it has to be there.
    cat >"$work/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
    in_group dbus-daemon --config-file="$work/system-bus.conf" --nofork --nopidfile >"$work/system-bus.log" 2>&1
    in_group dbus-daemon --session --address="unix:path=$work/session-bus" --nofork --nopidfile \
        >"$work/session-bus.log" 2>&1
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system-bus" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session-bus"
    wait_until 10 test -S "$work/system-bus" || fail "no system bus: $(cat "$work/system-bus.log")"
    wait_until 10 test -S "$work/session-bus" || fail "no session bus: $(cat "$work/session-bus.log")"

    export WAYLAND_DISPLAY="love-gnome-$$" XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1 GTK_A11Y=none
    unset DISPLAY XAUTHORITY
    in_group gnome-shell --headless --wayland --virtual-monitor 1600x900 --wayland-display "$WAYLAND_DISPLAY" \
        >"$work/gnome-shell.log" 2>&1
    gnome_shell_pid=$group_pid
    wait_until 60 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ||
        fail "gnome-shell did not start: $(tail -20 "$work/gnome-shell.log")"
    shell ready 60 || fail "gnome-shell is not ready: $(tail -20 "$work/gnome-shell.log")"
    # The shell picks the X display (a free number) and the cookie file when it starts Xwayland.
    DISPLAY=$(shell eval 'GLib.getenv("DISPLAY")' | tr -d '"')
    XAUTHORITY=$(shell eval 'GLib.getenv("XAUTHORITY")' | tr -d '"')
    [ -n "$DISPLAY" ] && [ "$DISPLAY" != null ] || fail "gnome-shell started no Xwayland: $(tail -20 "$work/gnome-shell.log")"
    [ "$XAUTHORITY" != null ] || XAUTHORITY=
    export DISPLAY XAUTHORITY
}

# window_line TITLE: the newest window of that title as gnome_shell.py lists it (empty if none).
window_line() { shell windows | grep -F "\"title\": \"$1\"" | tail -1 || true; }

# pixel FILE X Y: prints "R,G,B" of one pixel of a PNG.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# cpu_seconds PID: the user and system time a process has used so far.
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.1f", ($14 + $15) / hz }' "/proc/$1/stat"; }
