#!/usr/bin/env python3
"""The trace tool's board at two moments, without what the random draws decide.

usage: steady_boards.py TRACE_TOOL WIDTH HEIGHT EARLY_MS EARLY_OUT LATE_MS LATE_OUT

The show seeds its random draws from the system tick count, so where a random rose lands in a
real run is not where it lands in the trace. The trace tool is run with many start ticks; a
sprite position drawn by some runs before LATE_MS but not by all is a random one. Every pixel a
sprite at such a position may cover is made to differ between the two boards written, so
check_screenshot.py leaves it out; the rest (the outer heart, the text, white) is as the trace
draws it. Exits 1 when the random positions never stop growing.
"""
import subprocess
import sys

from check_screenshot import rgb

SPRITE_WIDTH, SPRITE_HEIGHT = 99, 87
# Runs that must add no new random position before the list is taken as whole.
QUIET_RUNS = 6
MOST_RUNS = 80


def draws_until(trace, size, tick, until_ms):
    """The sprite positions one traced run draws before until_ms."""
    lines = subprocess.run([trace, "--screen", size, "--tick", str(tick)], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    now, positions = 0, set()
    for line in lines:
        words = line.split()
        if words[:1] == ["wait"]:
            now += int(words[1])
            if now > until_ms:
                break
        elif words[:1] == ["draw"]:
            positions.add((int(words[1]), int(words[2])))
    return positions


def main():
    trace = sys.argv[1]
    width, height = int(sys.argv[2]), int(sys.argv[3])
    early_ms, early_out, late_ms, late_out = int(sys.argv[4]), sys.argv[5], int(sys.argv[6]), sys.argv[7]
    size = f"{width}x{height}"

    # A margin past the late moment: a real run may be that much ahead.
    common, seen, quiet, tick = None, set(), 0, 0
    while quiet < QUIET_RUNS:
        if tick >= MOST_RUNS:
            sys.exit("the random sprite positions never settle")
        positions = draws_until(trace, size, tick * 7919, late_ms + 1000)
        before = len(seen - common) if common is not None else 0
        common = positions if common is None else common & positions
        seen |= positions
        quiet = quiet + 1 if len(seen - common) == before and tick > 0 else 0
        tick += 1
    random_positions = seen - common

    subprocess.run([trace, "--screen", size, "--png", str(early_ms), early_out, "--png", str(late_ms), late_out],
                   check=True, capture_output=True)
    early, late = bytearray(rgb(early_out, width, height)), bytearray(rgb(late_out, width, height))
    for x0, y0 in random_positions:
        for y in range(max(y0, 0), min(y0 + SPRITE_HEIGHT, height)):
            for x in range(max(x0, 0), min(x0 + SPRITE_WIDTH, width)):
                i = (y * width + x) * 3
                early[i:i + 3] = b"\x00\x00\x00"
                late[i:i + 3] = b"\x01\x01\x01"
    for data, path in ((early, early_out), (late, late_out)):
        subprocess.run(["convert", "-size", size, "-depth", "8", "rgb:-", path], input=bytes(data), check=True)
    print(f"{len(random_positions)} random sprite positions left out, after {tick} traced runs")


if __name__ == "__main__":
    main()
