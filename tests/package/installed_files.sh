#!/usr/bin/env bash
# What the package installs and declares: the programs, the menu entry (validated), the icons at
# their sizes, the manual pages, the Windows love-show.exe love-show-make copies, the metainfo
# (validated offline), the copyright file; the maintainer, the description, the Kai face and the
# libraries dpkg-shlibdeps found.
#   installed_files.sh ROOT CARRIES_EXE   (ROOT as left by build_and_unpack.sh; CARRIES_EXE 1 when
#                                          the build cross-built love-show.exe, else 0)
set -euo pipefail
root=$1 carries_exe=$2
files=$root/files
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli identify file; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done

field() { dpkg-deb -f "$root/package.deb" "$1"; }
echo "Depends: $(field Depends)"
for wanted in fonts-arphic-gkai00mp libc6 libx11-6 libxext6 libasound2 libfreetype6 libfontconfig1; do
    [[ ", $(field Depends)," == *", $wanted"[\ ,]* ]] || fail "Depends lacks $wanted"
done
[[ $(field Maintainer) == *@* ]] || fail "no maintainer address"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description"

for program in love-show love-show-video love-show-make; do
    [ -x "$files/usr/bin/$program" ] || fail "no usr/bin/$program"
done
# The Windows program as data: a PE file nothing on Linux runs, where love-show-make looks.
exe=$files/usr/share/love-show/love-show.exe
if [ "$carries_exe" = 1 ]; then
    [ -f "$exe" ] || fail "no usr/share/love-show/love-show.exe"
    kind=$(file -b "$exe")
    echo "love-show.exe: $kind, $(stat -c '%s bytes, mode %a' "$exe")"
    [[ $kind == "PE32+ executable (GUI) x86-64"*"MS Windows"* ]] || fail "love-show.exe is $kind"
    [ "$(stat -c %a "$exe")" = 644 ] || fail "love-show.exe has mode $(stat -c %a "$exe"), not 644"
else
    [ ! -e "$exe" ] || fail "love-show.exe is there though this build has no cross compiler"
    echo "this build carries no love-show.exe"
fi
desktop=$(find "$files/usr/share/applications" -name '*.desktop')
[ "$(echo "$desktop" | wc -l)" = 1 ] || fail "expected one desktop entry, found: $desktop"
app_id=$(basename "$desktop" .desktop)
echo "app id: $app_id"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx 'Exec=love-show' "$desktop" || fail "the menu entry does not start love-show"
grep -qx "Icon=$app_id" "$desktop" || fail "the menu entry's icon is not $app_id"
grep -q '^Categories=.*Amusement;' "$desktop" || fail "the menu entry is not in Amusement"
grep -q '^Name\[zh_CN\]=' "$desktop" && grep -q '^Comment\[zh_CN\]=' "$desktop" || fail "no zh_CN name and comment"

for size in 16 32 48 128 256; do
    png=$files/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -f "$png" ] || fail "no $size px icon"
    read -r geometry type < <(identify -format '%wx%h %[channels]\n' "$png")
    [ "$geometry" = "${size}x${size}" ] || fail "the $size px icon is $geometry"
    [[ $type == srgba* ]] || fail "the $size px icon has no alpha channel ($type)"
done
# The heart is in the middle, the corners are see-through.
centre=$(convert "$files/usr/share/icons/hicolor/256x256/apps/$app_id.png" -format '%[pixel:p{128,128}]' info:)
corner=$(convert "$files/usr/share/icons/hicolor/256x256/apps/$app_id.png" -format '%[fx:p{0,0}.a]' info:)
echo "256 px icon: centre $centre, corner alpha $corner"
[[ $centre == srgba\(2[0-9][0-9],* ]] || [[ $centre == srgb\(2[0-9][0-9],* ]] || fail "the icon's centre is not red: $centre"
[ "$corner" = 0 ] || fail "the icon's corner is not transparent"

# Every installed program has a manual page that groff reads without a complaint.
for program in "$files"/usr/bin/*; do
    name=$(basename "$program")
    page=$(ls "$files"/usr/share/man/man[16]/"$name".[16].gz 2>/dev/null | head -n 1)
    [ -n "$page" ] || fail "no manual page for $name"
    man_text=$(zcat "$page" | groff -man -Tutf8 2>&1 >/dev/null || true)
    [ -z "$man_text" ] || fail "groff complains about the manual page of $name: $man_text"
done
[ -f "$files/usr/share/doc/love-show/copyright" ] || fail "no copyright file"

metainfo=$files/usr/share/metainfo/$app_id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo for $app_id"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects the metainfo"
grep -q '<screenshot' "$metainfo" && grep -q '<release ' "$metainfo" || fail "the metainfo lacks a screenshot or a release"
echo "PASS"
