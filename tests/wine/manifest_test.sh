#!/usr/bin/env bash
# love-show.exe as Windows sees it: its version information and its manifest, read through the
# system's own calls; then, with the prefix at 144 DPI (150 %), the show window must cover the
# whole screen in real pixels and the heart must span it, as a DPI-aware
# program that got the true screen size does. Figures go to stdout and to out/dpi.txt.
#   manifest_test.sh LOVE_SHOW_EXE PROBE_EXE VERSION OUTPUT_DIR
source "$(dirname "$0")/desktop_test_lib.sh"
exe=$1 probe=$2 version=$3 out=$4
mkdir -p "$out"
report=$out/dpi.txt
: >"$report"
note() { echo "$*" | tee -a "$report"; }
windows_exe=$(wine_run winepath -w "$exe" | tr -d '\r')

# Version information: the numbers and every string Explorer's properties show.
wine_run "$probe" version "$windows_exe" | tr -d '\r' >"$out/version.txt" || fail "no version resource"
cat "$out/version.txt"
value() { sed -n "s/^$1=//p" "$out/version.txt"; }
grep -qx "numbers $version.0" "$out/version.txt" || fail "the fixed version numbers are not $version.0"
for name in FileVersion ProductVersion; do
    [ "$(value $name)" = "$version" ] || fail "$name is '$(value $name)', expected $version"
done
[ "$(value OriginalFilename)" = love-show.exe ] || fail "OriginalFilename is '$(value OriginalFilename)'"
for name in FileDescription ProductName LegalCopyright; do
    [ -n "$(value $name)" ] || fail "no $name"
done

# The manifest: DPI awareness (per-monitor v2 with the older fallback), Common Controls 6,
# Windows 7 to 10/11, no elevation, our version; and the icon beside it.
wine_run "$probe" manifest "$windows_exe" | tr -d '\r' >"$out/manifest.xml" || fail "no manifest resource"
grep -qx 'icon 1' "$out/manifest.xml" || fail "the icon resource is gone"
python3 - "$out/manifest.xml" "$version" <<'PY' || fail "the manifest is not what it should be"
import sys
import xml.etree.ElementTree as ET

text = open(sys.argv[1], encoding='utf-8').read()
tree = ET.fromstring(text[:text.rindex('</assembly>') + len('</assembly>')])
version = sys.argv[2] + '.0'
ASM1, ASM3 = '{urn:schemas-microsoft-com:asm.v1}', '{urn:schemas-microsoft-com:asm.v3}'
COMPAT = '{urn:schemas-microsoft-com:compatibility.v1}'
WS2005 = '{http://schemas.microsoft.com/SMI/2005/WindowsSettings}'
WS2016 = '{http://schemas.microsoft.com/SMI/2016/WindowsSettings}'

def texts(path):
    return [(e.text or '').strip() for e in tree.iter(path)]

def attributes(path, name):
    return [e.get(name) for e in tree.iter(path)]

identities = [e for e in tree.iter(ASM1 + 'assemblyIdentity')]
controls = [e for e in identities if e.get('name') == 'Microsoft.Windows.Common-Controls']
systems = set(attributes(COMPAT + 'supportedOS', 'Id'))
checks = [
    ('own identity carries the version', identities and identities[0].get('version') == version),
    ('per-monitor v2 awareness first', texts(WS2016 + 'dpiAwareness')[:1] and
        texts(WS2016 + 'dpiAwareness')[0].split(',')[0].strip() == 'PerMonitorV2'),
    ('dpiAware fallback true/pm', texts(WS2005 + 'dpiAware') == ['true/pm']),
    ('Common Controls 6', len(controls) == 1 and controls[0].get('version') == '6.0.0.0'
        and controls[0].get('publicKeyToken') == '6595b64144ccf1df'),
    ('asInvoker', attributes(ASM3 + 'requestedExecutionLevel', 'level') == ['asInvoker']),
    ('Windows 7, 8, 8.1 and 10/11', systems == {
        '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}', '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}',
        '{1f676c76-80e1-4239-95bb-83d0f6d0da78}', '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'}),
]
for name, ok in checks:
    print(('ok   ' if ok else 'FAIL ') + 'manifest: ' + name)
sys.exit(0 if all(ok for _, ok in checks) else 1)
PY

# 144 DPI for the programs started from here on; the prefix goes back to what it was at the end,
# since the other tests share it.
desktop_key='HKCU\Control Panel\Desktop'
had_dpi=$(wine_run reg query "$desktop_key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '/LogPixels/ {print $3}' || true)
restore_dpi() {
    if [ -n "$had_dpi" ]; then
        wine_run reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$((had_dpi))" /f >/dev/null 2>&1 || true
    else
        wine_run reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1 || true
    fi
}
trap 'restore_dpi; jobs -p | xargs -r kill 2>/dev/null || true' EXIT
wine_run reg add "$desktop_key" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 || fail "cannot set 144 DPI"

read -r x_width x_height < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
note "X screen: $x_width x $x_height pixels"
aware=$(wine_run "$probe" screen aware | tr -d '\r')
unaware=$(wine_run "$probe" screen unaware | tr -d '\r')
note "a per-monitor aware program sees: $(grep -E '^(dpi|screen)' <<<"$aware" | paste -sd' ')"
note "a DPI-unaware program sees:       $(grep -E '^(dpi|screen)' <<<"$unaware" | paste -sd' ')"
grep -qx 'dpi 144' <<<"$aware" || fail "the prefix is not at 144 DPI"

wine_run "$exe" &
program=$!
show_window=$(wait_for_show_window "${x_width}x${x_height}") || show_window=""
windows=$(wine_run "$probe" screen aware | tr -d '\r' | grep '^window' || true)
note "love-show's windows as an aware program sees them:"
note "$windows"
[ -n "$show_window" ] || fail "no window covers the ${x_width} x ${x_height} X screen at 144 DPI"
# Wine 8 reports per-monitor v2 windows as per-monitor ones. It also gives programs without a
# manifest the real screen size and per-monitor windows, so there this line and the heart's span
# guard the show's geometry at 144 DPI; a system that scales unaware programs also tests the
# manifest with them.
grep -Eq "^window 0 0 $x_width $x_height awareness=permonitor(v2)? " <<<"$windows" ||
    fail "the show window is not a per-monitor aware window at 0, 0, $x_width x $x_height"

# 12 s in the traced heart is on screen. It scales with the screen size the program got: with
# the true size it spans nearly the whole screen, with a scaled-down one only the top-left part.
sleep 12
import -window root "$out/dpi144_12s.png"
convert "$out/dpi144_12s.png" "$out/dpi144_12s.ppm"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
read -r left top right bottom < <(python3 - "$out/dpi144_12s.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
width, height, pixels = int(parts[1]), int(parts[2]), parts[4]
xs, ys = [], []
for y in range(0, height, 2):
    row = pixels[y * width * 3:(y + 1) * width * 3]
    for x in range(0, width, 2):
        r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
        if r + g + b > 90 and not r == g == b == 255:  # drawn: neither the black root nor white
            xs.append(x)
            ys.append(y)
print(min(xs), min(ys), max(xs), max(ys)) if xs else print(-1, -1, -1, -1)
PY
)
note "the heart 12 s in spans x $left to $right, y $top to $bottom"
[ "$left" -ge 0 ] || fail "nothing drawn 12 s in"
[ $((right - left)) -gt $((x_width * 9 / 10)) ] && [ $((bottom - top)) -gt $((x_height * 8 / 10)) ] ||
    fail "the heart does not span the screen: the program did not get the screen's real size"
echo "PASS"
