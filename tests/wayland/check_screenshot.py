#!/usr/bin/env python3
"""Compares the compositor's screenshot of a show with the board as the trace tool draws it.

usage: check_screenshot.py SHOT DESKTOP EARLY LATE WIDTH HEIGHT SKIP_TOP

SHOT is the screenshot during the show, DESKTOP one of the same output before the show, EARLY
and LATE the trace tool's board at two moments around the screenshot. Only pixels that are the
same on both boards are judged (sampled on a grid, rows above SKIP_TOP left out: a panel with a
clock). Where the board is white the screenshot must hold the desktop's own pixel, where it is
the text's violet the violet, and elsewhere the rose's own colour. Prints the counts; exits 1
when a kind has too few points or too many misses.
"""
import subprocess
import sys


def rgb(path, width, height):
    data = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    if len(data) != width * height * 3:
        sys.exit(f"{path}: not {width}x{height}")
    return data


def main():
    shot_path, desktop_path, early_path, late_path = sys.argv[1:5]
    width, height, skip_top = (int(v) for v in sys.argv[5:8])
    shot, desktop = rgb(shot_path, width, height), rgb(desktop_path, width, height)
    early, late = rgb(early_path, width, height), rgb(late_path, width, height)
    white, violet = b"\xff\xff\xff", b"\x90\x00\xff"
    kinds = {"see-through": [0, 0], "violet": [0, 0], "rose": [0, 0]}
    misses = []
    for y in range(skip_top, height, 3):
        for x in range(0, width, 3):
            i = (y * width + x) * 3
            board = early[i:i + 3]
            if board != late[i:i + 3]:
                continue
            seen = shot[i:i + 3]
            if board == white:
                kind, wanted = "see-through", desktop[i:i + 3]
            elif board == violet:
                kind, wanted = "violet", violet
            else:
                kind, wanted = "rose", board
            kinds[kind][0] += 1
            if seen != wanted:
                kinds[kind][1] += 1
                if len(misses) < 5:
                    misses.append(f"{kind} at ({x},{y}): {tuple(seen)} instead of {tuple(wanted)}")
    ok = True
    for kind, (points, missed) in kinds.items():
        print(f"{kind}: {points} points, {missed} differ")
        if points < 50 or missed > points // 100:
            ok = False
    for miss in misses:
        print("  " + miss)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
