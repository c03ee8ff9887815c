#!/usr/bin/env python3
"""Lists the windows Sway manages, one a line: "tiled|floating PID APP_ID X Y WIDTH HEIGHT".

usage: swaymsg -t get_tree | sway_windows.py

The rectangle is the window's whole box on the output, title bar and border included. Layer
surfaces (backgrounds, panels, overlays) are not windows to Sway and are not listed.
"""
import json
import sys


def walk(node, floating):
    if node.get("type") in ("con", "floating_con") and node.get("pid"):
        rect = node["rect"]
        kind = "floating" if floating else "tiled"
        print(kind, node["pid"], node.get("app_id") or "-", rect["x"], rect["y"], rect["width"], rect["height"])
    for child in node.get("nodes", []):
        walk(child, floating)
    for child in node.get("floating_nodes", []):
        walk(child, True)


walk(json.load(sys.stdin), False)
