#!/usr/bin/env bash
# love-show-make as the package installs it, run from the unpacked root with a bare environment:
# it makes a Windows program from the love-show.exe the package carries and a Linux program from
# the installed love-show, each the whole template with the card's payload after it, and the Linux
# one comes up on a private Xvfb. A love-show-make with no Windows program beside it says where it
# looked and writes nothing.
#   installed_make.sh ROOT PROBE CARRIES_EXE      (ROOT as left by build_and_unpack.sh; CARRIES_EXE
#                                                  1 when the build cross-built love-show.exe)
root=$1 probe=$2 carries_exe=$3
source "$(dirname "$0")/../x11/x11_test_lib.sh"
source "$(dirname "$0")/../make/test_card.sh"
need sox
need file
usr=$root/files/usr
make=$usr/bin/love-show-make
[ -x "$make" ] || fail "no installed love-show-make in $root/files"

mkdir -p "$work/card" "$work/out" "$work/elsewhere"
write_test_card "$work/card"
# make OUTPUT [TOOL]: the card made into OUTPUT by the installed tool (or TOOL), from a folder of
# its own with nothing of the build in its environment; sets status.
make_card() {
    status=0
    (cd "$work/elsewhere" && exec env -i HOME="$work" PATH=/usr/bin:/bin "${2:-$make}" "$work/card/card.toml" "$1") \
        >"$work/stdout" 2>"$work/stderr" || status=$?
}
# check_made PROGRAM TEMPLATE: PROGRAM is the whole of TEMPLATE followed by a payload whose trailer
# (version, body length, checksum, "LOVECARD") accounts for every byte after it.
check_made() {
    local program=$1 template=$2 size template_size body
    size=$(stat -c %s "$program") template_size=$(stat -c %s "$template")
    cmp -s -n "$template_size" "$program" "$template" || fail "$program does not start with $template"
    [ "$(tail -c 8 "$program")" = LOVECARD ] || fail "$program does not end in a card's trailer"
    body=$(od -An -t u8 -j $((size - 20)) -N 8 "$program" | tr -d ' ')
    [ $((template_size + body + 24)) = "$size" ] ||
        fail "$program: $size bytes, not the template's $template_size and a payload of $body + 24"
    echo "$(basename "$program"): the template's $template_size bytes and a payload of $((size - template_size))"
}
# expect_no_windows_program TOOL PREFIX: TOOL (in PREFIX/bin) says it has no love-show.exe to copy,
# names the place it looked, exits with 1 and leaves no output.
expect_no_windows_program() {
    make_card "$work/out/missing.exe" "$1"
    [ "$status" = 1 ] || fail "with no love-show.exe: exit code $status; $(cat "$work/stderr")"
    grep -qF "$2/share/love-show/love-show.exe" "$work/stderr" || fail "the message names no place: $(cat "$work/stderr")"
    [ -z "$(ls -A "$work/out")" ] || fail "with no love-show.exe, left behind: $(ls -A "$work/out")"
    echo "no love-show.exe: $(tr '\n' ' ' <"$work/stderr")"
}

mkdir -p "$work/bare/bin"
cp "$make" "$work/bare/bin/"
expect_no_windows_program "$work/bare/bin/love-show-make" "$work/bare"

exe=$usr/share/love-show/love-show.exe
if [ "$carries_exe" = 1 ]; then
    make_card "$work/out/for-you.exe"
    [ "$status" = 0 ] || fail "making the .exe: exit code $status; $(cat "$work/stderr")"
    file -b "$work/out/for-you.exe" | grep -q '^PE32+ executable.*MS Windows' ||
        fail "the made .exe is $(file -b "$work/out/for-you.exe")"
    check_made "$work/out/for-you.exe" "$exe"
    rm "$work/out/for-you.exe"
else
    echo "this build carries no love-show.exe"
    expect_no_windows_program "$make" "$usr"
fi

make_card "$work/out/for-you"
[ "$status" = 0 ] || fail "making the Linux program: exit code $status; $(cat "$work/stderr")"
[ -x "$work/out/for-you" ] || fail "the made Linux program is not executable"
check_made "$work/out/for-you" "$usr/bin/love-show"

start_display 1280x720x24
(cd "$work/elsewhere" && exec env -i DISPLAY="$DISPLAY" HOME="$work" PATH=/usr/bin:/bin "$work/out/for-you") \
    >"$work/program.out" 2>&1 &
program=$!
pids+=("$program")
"$probe" wait --class LoveShow --unowned --timeout 10000 >/dev/null || fail "the made program did not start: $(cat "$work/program.out")"
kill -TERM "$program" 2>/dev/null || fail "the made program ended early: $(cat "$work/program.out")"
wait_for_exit "$program" 10
[ "$exit_status" != timeout ] || fail "the made program did not end on a termination"
echo "the made program came up and ended on a termination with exit code $exit_status"
echo "PASS"
