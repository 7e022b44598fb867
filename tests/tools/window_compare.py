#!/usr/bin/python3
"""Finds a rendered frame inside a window capture and checks that the window shows it.

Usage: window_compare.py CAPTURE.png EXPECTED.png. Both are turned into raw RGB by ImageMagick's
convert; the expected picture is searched at every offset where it fits, the best match must show
it: mean difference under 2 levels and 99 % of the pixels within 8 levels. Exit 1 otherwise.
"""
import subprocess
import sys

import numpy as np


def load(path):
    size = subprocess.run(["convert", path, "-format", "%w %h", "info:"], check=True, capture_output=True, text=True)
    w, h = (int(v) for v in size.stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.uint8).reshape(h, w, 3).astype(np.int16)


def main():
    shot, want = load(sys.argv[1]), load(sys.argv[2])
    sh, sw, _ = shot.shape
    h, w, _ = want.shape
    if sh < h or sw < w:
        print(f"capture {sw}x{sh} is smaller than the frame {w}x{h}")
        return 1
    probe = want[::4, ::4]
    best = None
    for dy in range(sh - h + 1):
        for dx in range(sw - w + 1):
            diff = np.abs(shot[dy:dy + h:4, dx:dx + w:4] - probe).mean()
            if best is None or diff < best[0]:
                best = (diff, dx, dy)
    _, dx, dy = best
    diff = np.abs(shot[dy:dy + h, dx:dx + w] - want)
    mean = float(diff.mean())
    close = float((diff.max(axis=-1) <= 8).mean())
    print(f"frame found at ({dx}, {dy}); mean difference {mean:.3f}; {close * 100:.2f} % of pixels within 8 levels")
    return 0 if mean < 2.0 and close >= 0.99 else 1


if __name__ == "__main__":
    sys.exit(main())
