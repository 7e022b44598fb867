#!/usr/bin/env python3
"""Gives the scale points of the LV2 bundle's parameters their plain values.

  lv2_scale_points.py PATH/dsp.ttl

Hosts set an LV2 parameter in its own range (lv2:minimum to lv2:maximum) and build a menu from
its scale points, so point k of n must carry minimum + k * (maximum - minimum) / (n - 1). Some
framework versions write k / (n - 1) instead; this step, run after the framework's manifest
helper, rewrites those values. A file whose points already carry their plain values (or any
other values) is left as it is, untouched on disk.
"""

import os
import re
import sys
import tempfile

PARAMETER = re.compile(r"^plug:\S+$")
MINIMUM = re.compile(r"^\tlv2:minimum ([-+0-9.eE]+)")
MAXIMUM = re.compile(r"^\tlv2:maximum ([-+0-9.eE]+)")
POINT_VALUE = re.compile(r"^(\t\trdf:value )([-+0-9.eE]+)( ;)$")
TOLERANCE = 1e-5  # the framework prints six significant digits


def blocks(lines):
    """(first, last) line indices of each parameter's description."""
    i = 0
    while i < len(lines):
        if PARAMETER.match(lines[i]) and i + 1 < len(lines) and lines[i + 1] == "\ta lv2:Parameter ;":
            end = i + 1
            while end < len(lines) and not lines[end].endswith(" ."):
                end += 1
            yield i, end
            i = end
        i += 1


def close(values, wanted):
    return len(values) == len(wanted) and all(abs(a - b) <= TOLERANCE * max(1.0, abs(b))
                                              for a, b in zip(values, wanted))


def plain_text(value):
    return format(value, "g")  # as the framework writes a float


def fix_block(lines, first, last):
    """Rewrites the block's point values in place when they are normalised; True when changed."""
    low = high = None
    points = []
    for i in range(first, last + 1):
        if (m := MINIMUM.match(lines[i])) and low is None:
            low = float(m.group(1))
        elif (m := MAXIMUM.match(lines[i])) and high is None:
            high = float(m.group(1))
        elif m := POINT_VALUE.match(lines[i]):
            points.append((i, float(m.group(2))))
    if low is None or high is None or len(points) < 2:
        return False
    count = len(points)
    values = [v for _, v in points]
    plain = [low + k * (high - low) / (count - 1) for k in range(count)]
    if close(values, plain) or not close(values, [k / (count - 1) for k in range(count)]):
        return False
    for (i, _), value in zip(points, plain):
        lines[i] = POINT_VALUE.sub(lambda m: m.group(1) + plain_text(value) + m.group(3), lines[i])
    return True


def fix_text(text):
    """The text with plain point values, and whether anything changed."""
    lines = text.split("\n")
    changed = False
    for first, last in list(blocks(lines)):
        changed |= fix_block(lines, first, last)
    return "\n".join(lines), changed


def replace_file(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(prefix=".dsp-", suffix=".ttl", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        os.chmod(temp, os.stat(path).st_mode & 0o7777)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def rewrite(argv, usage, fix, done):
    """A bundle step over the one file named in argv: fix gives (text, changed); the file is
    replaced, and done printed before its path, only when it changed."""
    if len(argv) != 1:
        print(usage, file=sys.stderr)
        return 2
    path = argv[0]
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    fixed, changed = fix(text)
    if changed:
        replace_file(path, fixed)
        print(done, path)
    return 0


def main(argv):
    return rewrite(argv, __doc__, fix_text, "lv2_scale_points: plain values written to")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
