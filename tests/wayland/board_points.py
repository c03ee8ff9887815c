#!/usr/bin/env python3
"""Picks two points to click on the show: one where the board is white and one on a rose.

usage: board_points.py EARLY LATE WIDTH HEIGHT LEFT TOP RIGHT BOTTOM

EARLY and LATE are the trace tool's board at two moments around the clicks. The white point is
white on both boards with a clear margin around it; the rose point is covered on both, margin
included, so that a show running a little early or late still has it where it was. Both lie in
LEFT..RIGHT x TOP..BOTTOM, the white point as near its middle as can be. Prints "WX WY RX RY";
exits 1 when there is no such pair.
"""
import sys

from check_screenshot import rgb

MARGIN = 6


def main():
    early_path, late_path = sys.argv[1:3]
    width, height, left, top, right, bottom = (int(v) for v in sys.argv[3:9])
    early, late = rgb(early_path, width, height), rgb(late_path, width, height)
    white = b"\xff\xff\xff"

    def is_white(x, y):
        i = (y * width + x) * 3
        return early[i:i + 3] == white and late[i:i + 3] == white

    def is_covered(x, y):
        i = (y * width + x) * 3
        return early[i:i + 3] != white and late[i:i + 3] != white

    def all_around(x, y, test):
        return all(test(x + dx, y + dy) for dy in range(-MARGIN, MARGIN + 1, 2) for dx in range(-MARGIN, MARGIN + 1, 2))

    middle_x, middle_y = (left + right) // 2, (top + bottom) // 2
    candidates = sorted(((x, y) for y in range(top, bottom, 4) for x in range(left, right, 4)),
                        key=lambda p: (p[0] - middle_x) ** 2 + (p[1] - middle_y) ** 2)
    white_point = next((p for p in candidates if all_around(*p, is_white)), None)
    # Covered on both boards: a point white on one of them is not yet drawn, or already wiped.
    rose_point = next((p for p in candidates if all_around(*p, is_covered)), None)
    if white_point is None or rose_point is None:
        sys.exit("no white point or no rose point to click")
    print(*white_point, *rose_point)


if __name__ == "__main__":
    main()
