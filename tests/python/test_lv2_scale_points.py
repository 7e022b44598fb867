"""The build step that gives the LV2 bundle's scale points their plain values."""

import os
import subprocess
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "lv2_scale_points.py"
PYTHON = "/usr/bin/python3"
HEAD = "@prefix plug:  <https://example.org/p:> .\n@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n"


def parameter(name, low, high, values, labels=None):
    """A parameter as the framework's manifest helper writes it."""
    labels = labels or [f"E{k}" for k in range(len(values))]
    text = (f"plug:{name}\n\ta lv2:Parameter ;\n\trdfs:label \"{name}\" ;\n\trdfs:range atom:Float ;\n"
            f"\tlv2:default {low} ;\n\tlv2:minimum {low} ;\n\tlv2:maximum {high}")
    if not values:
        return text + " .\n\n"
    text += "\t ;\n\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint "
    text += ", ".join(f"[\n\t\trdfs:label \"{l}\" ;\n\t\trdf:value {v} ;\n\t]" for v, l in zip(values, labels))
    return text + " .\n\n"


def run(path):
    return subprocess.run([PYTHON, str(SCRIPT), str(path)], capture_output=True, text=True, check=True)


@pytest.mark.parametrize("low, high, written, plain", [
    (0, 2, ["0", "0.5", "1"], ["0", "1", "2"]),                                   # a choice of three
    (0, 5, ["0", "0.2", "0.4", "0.6", "0.8", "1"], ["0", "1", "2", "3", "4", "5"]),
    (-2, 2, ["0", "0.5", "1"], ["-2", "0", "2"]),                                 # a range not from 0
    (0, 6, ["0", "0.166667", "0.333333", "0.5", "0.666667", "0.833333", "1"],     # rounded on writing
     ["0", "1", "2", "3", "4", "5", "6"]),
])
def test_normalised_points_get_their_plain_values(tmp_path, low, high, written, plain):
    ttl = tmp_path / "dsp.ttl"
    ttl.write_text(HEAD + parameter("quantize", 0, 100, []) + parameter("choice", low, high, written, ["a|b", "x ;"] + ["c"] * 5)
                   + parameter("switch", 0, 1, ["0", "1"]))
    run(ttl)
    want = (HEAD + parameter("quantize", 0, 100, []) + parameter("choice", low, high, plain, ["a|b", "x ;"] + ["c"] * 5)
            + parameter("switch", 0, 1, ["0", "1"]))
    assert ttl.read_text() == want
    before = ttl.stat()
    run(ttl)  # a second run finds nothing to do
    assert ttl.read_text() == want and ttl.stat().st_ino == before.st_ino


@pytest.mark.parametrize("body", [
    parameter("model", 0, 2, ["0", "1", "2"]),               # already plain, as JUCE 8 writes them
    parameter("play", 0, 1, ["0", "1"]),                     # a switch: both readings agree
    parameter("odd", 0, 4, ["0", "3", "4"]),                 # neither reading: not ours to guess
    parameter("lone", 0, 3, ["0"]),
])
def test_other_files_are_not_touched(tmp_path, body):
    ttl = tmp_path / "dsp.ttl"
    ttl.write_text(HEAD + body)
    os.utime(ttl, (1_000_000, 1_000_000))
    before = ttl.stat()
    assert run(ttl).stdout == ""
    after = ttl.stat()
    assert ttl.read_text() == HEAD + body
    assert (after.st_ino, after.st_mtime) == (before.st_ino, before.st_mtime)
