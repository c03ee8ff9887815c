# A private virtual KWin for the desktop tests: one 1600 x 900 output, its own D-Bus session,
# screenshots with spectacle. /usr/bin/kwin_wayland carries a file capability that containers
# may refuse, so a plain copy of it runs. KWin lends its fake input device only to a program a
# desktop file names, so start_desktop writes one for the virtual input program before KWin
# reads them. Sourced after weston_session.sh, whose work folder, clean-up and helpers it
# shares. Exit code 77 means "skipped".
desktop_width=1600 desktop_height=900

# start_desktop INPUT_PROGRAM: starts KWin and exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR,
# DBUS_SESSION_BUS_ADDRESS and the private XDG folders.
start_desktop() {
    need kwin_wayland
    need dbus-daemon
    need spectacle
    local home="$work/kwin"
    mkdir -p "$home/runtime" "$home/data/applications" "$home/config" "$home/cache"
    chmod 0700 "$home/runtime"
    export HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/data"
    export XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
    unset DISPLAY WAYLAND_DISPLAY
    cat >"$home/data/applications/love-virtual-input.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=love-show test input
Exec=$(readlink -f "$1")
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
DESKTOP
    cp /usr/bin/kwin_wayland "$home/kwin_wayland"

    dbus-daemon --session --nofork --nopidfile --address="unix:path=$home/bus" >"$work/dbus.log" 2>&1 &
    pids+=("$!")
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/bus"
    wait_until 10 test -S "$home/bus" || fail "no D-Bus session: $(cat "$work/dbus.log")"

    export WAYLAND_DISPLAY="love-kwin-$$"
    "$home/kwin_wayland" --virtual --width "$desktop_width" --height "$desktop_height" --socket "$WAYLAND_DISPLAY" \
        --no-lockscreen --no-global-shortcuts --no-kactivities >"$work/kwin.log" 2>&1 &
    kwin_pid=$!
    pids+=("$kwin_pid")
    wait_until 30 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "kwin did not start: $(tail -5 "$work/kwin.log")"
    # The first screenshot tells that KWin composites and answers spectacle.
    local tries=0
    until screenshot "$work/first.png" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 20 ] || fail "no screenshot from kwin: $(tail -5 "$work/kwin.log")"
        sleep 0.5
    done
}

# screenshot FILE: the compositor's own picture of its output.
screenshot() {
    rm -f "$1"
    QT_QPA_PLATFORM=wayland timeout 20 spectacle -b -n -f -o "$1" >>"$work/spectacle.log" 2>&1 || true
    [ -s "$1" ] || fail "spectacle took no screenshot: $(tail -3 "$work/spectacle.log")"
}
