"""The repair of too-short notes gives exactly what its plain definition gives, on any list."""

import importlib.util
import random

import pytest

from engine_runner import SCRIPT

SHORT_NOTE = 0.03
SAME_ONSET = 0.05


def load_script():
    spec = importlib.util.spec_from_file_location("vd_engine_under_test", SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def reference_repair(notes, length):
    """The definition written out note by note, looking at the whole list each time."""
    out = []
    for i, (s, e, p, inst) in enumerate(notes):
        if inst == "drums" or e - s >= SHORT_NOTE:
            out.append((s, e, p, inst))
            continue
        double = any(j != i and n[2] == p and n[3] == inst and abs(n[0] - s) < SAME_ONSET
                     and n[1] - n[0] >= SHORT_NOTE for j, n in enumerate(notes))
        if double:
            continue
        later = [n[0] for n in notes[i + 1:] if n[3] == inst and n[0] > s + SAME_ONSET]
        if later:
            e = min(later)
        elif length is not None:
            e = length
        out.append((s, e, p, inst))
    return out


def random_notes(rng, count):
    """Crowded lists: few pitches and instruments, starts on a millisecond grid (so distances of
    exactly 0.05 and equal starts occur), lengths around the 0.03 s limit."""
    notes = []
    for _ in range(count):
        start = rng.randrange(0, 400) / 1000.0 + rng.choice([0.0, 0.0, 1.0, -0.02])
        if rng.random() < 0.2:
            start += rng.random() * 1e-3
        length = rng.choice([0.005, 0.01, 0.02, 0.029, 0.03, 0.031, 0.05, 0.3, rng.random() * 0.06])
        inst = rng.choice(["acoustic_piano", "acoustic_piano", "electric_bass", "drums"])
        notes.append((start, start + length, rng.choice([60, 61, 64]), inst))
    return sorted(notes)


CASES = [(seed, count, length) for seed, count in enumerate([0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89] * 30)
         for length in [None, 1.5]]


def test_matches_the_definition_on_random_lists():
    repair = load_script().repair
    dropped = lengthened = 0
    for seed, count, length in CASES:
        notes = random_notes(random.Random(seed), count)
        want = reference_repair(notes, length)
        assert repair(notes, length) == want, (seed, count, length)
        dropped += len(notes) - len(want)
        lengthened += len(set(want) - set(notes))
    # the lists really exercise both ways of repairing a note
    assert dropped > 100 and lengthened > 100


@pytest.mark.parametrize("notes, length, want", [
    # a real note 0.07 s away is no double; one 0.04 s away is
    ([(2.0, 2.01, 60, "p"), (2.07, 2.5, 60, "p")], None, [(2.0, 2.07, 60, "p"), (2.07, 2.5, 60, "p")]),
    ([(2.0, 2.01, 60, "p"), (2.04, 2.5, 60, "p")], None, [(2.04, 2.5, 60, "p")]),
    # exactly 0.05 s away (0.05 - 0.0 is 0.05 in floating point), before or after: no double
    ([(0.0, 0.01, 60, "p"), (0.05, 0.5, 60, "p")], 3.0, [(0.0, 3.0, 60, "p"), (0.05, 0.5, 60, "p")]),
    ([(0.0, 0.5, 60, "p"), (0.05, 0.06, 60, "p")], 3.0, [(0.0, 0.5, 60, "p"), (0.05, 3.0, 60, "p")]),
    # a real note starting at the same time, before it in the list, is a double
    ([(2.0, 2.01, 60, "p"), (2.0, 2.5, 60, "p")], None, [(2.0, 2.5, 60, "p")]),
    # real notes on both sides, only the one before is close enough
    ([(1.96, 2.5, 60, "p"), (2.0, 2.01, 60, "p"), (2.2, 2.5, 60, "p")], None,
     [(1.96, 2.5, 60, "p"), (2.2, 2.5, 60, "p")]),
    # the earliest later start of the instrument wins, whatever its pitch or length
    ([(2.0, 2.01, 60, "p"), (2.06, 2.065, 70, "p"), (2.2, 2.5, 61, "p")], 9.0,
     [(2.0, 2.06, 60, "p"), (2.06, 2.2, 70, "p"), (2.2, 2.5, 61, "p")]),
])
def test_boundaries(notes, length, want):
    repair = load_script().repair
    assert reference_repair(notes, length) == want
    assert repair(notes, length) == want
