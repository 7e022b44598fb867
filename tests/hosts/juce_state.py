#!/usr/bin/env python3
"""Reads a plug-in state as a host saved it: lines "key<TAB>text" (lv2_host set) whose text is the
framework's base-64 form of the state block ("<bytes>." then six bits a character, lowest bits
first, from the alphabet below). Prints "id value" for every parameter of the state's XML.

The block: magic "VC2!", a 32-bit length, the XML text, a zero byte."""

import re
import sys

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    size, _, chars = text.partition(".")
    count = int(size)
    bits = 0
    for i, c in enumerate(chars):
        bits |= ALPHABET.index(c) << (6 * i)
    return (bits & ((1 << (8 * count)) - 1)).to_bytes(count, "little")


def main():
    found = False
    for line in sys.stdin:
        _, _, text = line.rstrip("\n").partition("\t")
        block = decode(text)
        if block[:4] != b"VC2!":
            continue
        found = True
        xml = block[8:].rstrip(b"\0").decode("utf-8")
        for pid, value in re.findall(r'<PARAM id="([^"]+)" value="([^"]+)"/>', xml):
            print(pid, value)
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
