#!/usr/bin/python3
"""Independent numpy reading of the CRT composite formulas, checked against what the C++ side wrote.

Usage: crt_reference.py DIR. DIR holds cases.json and the raw buffers it names. Exits 1 and prints
what differs when a buffer does not match.
"""
import json
import math
import sys
from pathlib import Path

import numpy as np


def load_argb(path, w, h):
    """Raw little-endian 0xAARRGGBB words -> (h, w, 4) array of A, R, G, B as int64."""
    words = np.fromfile(path, dtype="<u4").reshape(h, w).astype(np.int64)
    return np.stack([(words >> 24) & 255, (words >> 16) & 255, (words >> 8) & 255, words & 255], axis=-1)


def glow_bytes(canvas_rgb, d, level):
    h, w, _ = canvas_rgb.shape
    # Four samples per 2 x 2 block of logical pixels, one at the top-left device pixel of each.
    ys = (2 * d * np.arange(100))[:, None]
    xs = (2 * d * np.arange(160))[None, :]
    acc = np.zeros((100, 160, 3))
    for j in (0, d):
        for i in (0, d):
            acc += canvas_rgb[ys + j, xs + i]
    grid = acc / 1020.0

    kernel = np.array([1, 2, 3, 2, 1], dtype=float) / 9.0
    padded = np.pad(grid, ((0, 0), (2, 2), (0, 0)), mode="edge")
    grid = sum(kernel[k] * padded[:, k:k + 160] for k in range(5))
    padded = np.pad(grid, ((2, 2), (0, 0), (0, 0)), mode="edge")
    grid = sum(kernel[k] * padded[k:k + 100] for k in range(5))

    grid = grid * 1.5
    luma = grid @ np.array([0.2126, 0.7152, 0.0722])
    grid = np.clip(luma[..., None] + 1.3 * (grid - luma[..., None]), 0, 1) * (0.6 if level == 0 else 0.3)

    def taps(n, last):
        s = np.clip((np.arange(n) + 0.5) / (2 * d) - 0.5, 0, last)
        whole = np.floor(s).astype(int)
        return whole, np.floor((s - whole) * 256).astype(int)

    iy, fy = taps(h, 98.999)
    ix, fx = taps(w, 158.999)
    fy = fy[:, None, None]
    fx = fx[None, :, None]
    g00 = grid[iy][:, ix]
    g01 = grid[iy][:, ix + 1]
    g10 = grid[iy + 1][:, ix]
    g11 = grid[iy + 1][:, ix + 1]
    v = ((g00 * (256 - fx) + g01 * fx) * (256 - fy) + (g10 * (256 - fx) + g11 * fx) * fy) * 255 / 65536 + 0.5
    return np.clip(np.floor(v), 0, 255).astype(np.int64)


def blend(canvas_rgb, glow, level, now):
    if level == 0:
        c, s = 276, 294
        b = int(math.floor((abs(math.sin(13 * now) * math.sin(47 * now)) * 0.015 + 0.985) * 256 + 0.5))
    else:
        c, s, b = 264, 269, 256
    r, g, bl = canvas_rgb[..., 0], canvas_rgb[..., 1], canvas_rgb[..., 2]
    y = ((54 * r + 183 * g + 19 * bl) >> 8)[..., None]
    t = np.clip((c * (y + ((s * (canvas_rgb - y)) >> 8) - 128)) >> 8, -128, 127)
    out = ((255 - ((255 - glow) * (127 - t)) // 255) * b) >> 8
    return np.minimum(out, 255)


def overlay(pw, ph, level, d):
    n = 200 * d
    if d >= 2:
        while ph / n < 2.5:
            before = n
            n //= 2
            if before <= 401:
                break
    line = ph / n

    def dark(t):
        return np.floor(t / line) * line / 2 + np.maximum(0, np.fmod(t, line) - line / 2)

    rows = np.arange(ph, dtype=float)
    coverage = np.clip(dark(rows + 1) - dark(rows), 0, 1)
    darkness = (1.0 if d < 3 else 2.0 / d) * (0.44 if level == 0 else 0.22)

    colour = np.zeros((ph, pw, 3))
    alpha = np.zeros((ph, pw))

    def over(layer_rgb, a):
        nonlocal colour, alpha
        a = np.broadcast_to(a, (ph, pw))
        colour = layer_rgb * a[..., None] + colour * (1 - a[..., None])
        alpha = a + alpha * (1 - a)

    over(np.zeros(3), np.repeat((coverage * darkness)[:, None], pw, axis=1))
    stripe = np.zeros((pw, 3))
    stripe[np.arange(pw), np.arange(pw) % 3] = 1
    over(stripe[None, :, :], np.full((ph, pw), 0.035 if level == 0 else 0.018))
    u = (np.arange(pw) + 0.5) / pw
    v = (np.arange(ph) + 0.5) / ph
    r = np.sqrt(((u[None, :] - 0.5) / 1.2) ** 2 + (v[:, None] - 0.5) ** 2)
    over(np.zeros(3), np.where(r > 0.58, np.minimum((r - 0.58) / 0.42, 1) * 0.73, 0))
    q = np.sqrt((u[None, :] - 0.24) ** 2 + (v[:, None] - 0.1) ** 2) / 1.18
    over(np.ones(3), np.where(q < 0.38, (1 - q / 0.38) * 0.09, 0))

    def byte(x):
        return np.clip(np.floor(x * 255 + 0.5), 0, 255).astype(np.int64)

    return np.concatenate([byte(alpha)[..., None], byte(colour)], axis=-1)


def merge3d(case, folder, canvas_w, canvas_h, glow, level, now):
    fw, fh = case["frameW"], case["frameH"]
    pw, ph, px, py = case["placeW"], case["placeH"], case["placeX"], case["placeY"]
    rgba = np.fromfile(folder / case["rgba"], dtype=np.uint8).reshape(fh, fw, 4).astype(np.int64)[::-1]
    mask = np.fromfile(folder / case["mask"], dtype=np.uint8).reshape(ph, pw)
    fx = (np.arange(fw) + 0.5) * pw / fw
    fy = (np.arange(fh) + 0.5) * ph / fh
    mx = np.minimum(np.floor(fx).astype(int), pw - 1)
    my = np.minimum(np.floor(fy).astype(int), ph - 1)
    shows = (rgba[..., 3] >= 128) & (mask[my][:, mx] != 0)
    rgb = rgba[..., :3]
    if level != 2:
        gx = np.clip(np.floor(px + fx).astype(int), 0, canvas_w - 1)
        gy = np.clip(np.floor(py + fy).astype(int), 0, canvas_h - 1)
        rgb = blend(rgb, glow[gy][:, gx], level, now)
    out = np.zeros((fh, fw, 4), dtype=np.int64)
    out[..., 0] = np.where(shows, 255, 0)
    for c in range(3):
        out[..., c + 1] = np.where(shows, rgb[..., c], 0)
    return out


def compare(name, got, want, tolerance, problems):
    diff = np.abs(got.astype(np.int64) - want.astype(np.int64))
    worst = int(diff.max()) if diff.size else 0
    if worst > tolerance:
        where = np.argwhere(diff > tolerance)[0]
        problems.append(f"{name}: max difference {worst} (allowed {tolerance}) first at {tuple(where)}: "
                        f"got {got[tuple(where)]} want {want[tuple(where)]}")
    # Rounding at float boundaries may flip a byte; anything more than a rare flip is a real fault.
    off = int((diff > 0).sum())
    if tolerance > 0 and off > max(10, diff.size // 1000):
        problems.append(f"{name}: {off} of {diff.size} values differ by 1")


def main():
    folder = Path(sys.argv[1])
    cases = json.loads((folder / "cases.json").read_text())
    problems = []
    for case in cases["frames"]:
        w, h, d, level, now = case["w"], case["h"], case["density"], case["level"], case["now"]
        canvas = load_argb(folder / case["canvas"], w, h)
        frame = load_argb(folder / case["frame"], w, h)
        label = f"density {d} level {level}"
        if level == 2:
            compare(label + " frame", frame, canvas, 0, problems)
            continue
        # Each row holds its R bytes, then its G bytes, then its B bytes.
        cpp_glow = np.fromfile(folder / case["glow"], dtype=np.uint8).reshape(h, 3, w).transpose(0, 2, 1)
        glow = glow_bytes(canvas[..., 1:], d, level)
        compare(label + " glow", cpp_glow, glow, 1, problems)
        # The blend is integer arithmetic: with the same glow bytes it must match exactly.
        want = blend(canvas[..., 1:], cpp_glow.astype(np.int64), level, now)
        compare(label + " frame alpha", frame[..., 0], np.full((h, w), 255), 0, problems)
        compare(label + " frame", frame[..., 1:], want, 0, problems)
        if "merge" in case:
            m = case["merge"]
            got = load_argb(folder / m["out"], m["frameW"], m["frameH"])
            compare(label + " 3D merge", got, merge3d(m, folder, w, h, cpp_glow.astype(np.int64), level, now), 0,
                    problems)
    for case in cases["overlays"]:
        pw, ph = case["pw"], case["ph"]
        got = load_argb(folder / case["file"], pw, ph)
        compare(f"overlay {pw}x{ph} level {case['level']} density {case['density']}", got,
                overlay(pw, ph, case["level"], case["density"]), 1, problems)
    for p in problems:
        print(p)
    print(f"checked {len(cases['frames'])} frames and {len(cases['overlays'])} overlays")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
