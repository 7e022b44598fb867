"""Lead-in, loudness, repair of too-short notes and the rules for sending a note."""

import math

import numpy as np
import pytest
import soundfile as sf

from sounds import render, silence

P = "acoustic_piano"
EARLY = [0.05, 0.3, 50, P]


def reference_loudness(path, t):
    """Loudness at time t written out plainly from its definition, one window at a time."""
    data, sr = sf.read(str(path), dtype="float32", always_2d=True)
    mono = data.astype(np.float64).mean(axis=1)
    win, hop = max(1, int(0.03 * sr)), max(1, int(0.01 * sr))
    n = max(1, (len(mono) - win) // hop + 1)
    env = [math.sqrt(float(np.mean(mono[j * hop: j * hop + win] ** 2)) + 1e-12) for j in range(n)]
    peak = max(env)
    db = [20 * math.log10(e / max(peak, 1e-9) + 1e-9) for e in env]
    i = int(t / 0.01)
    around = db[max(0, i - 1): i + 5]
    if not around:
        return 0.5
    return min(1.0, max(0.0, (max(around) + 36) / 36))


def body_notes(engine, wav, notes, **more):
    """Runs a job whose body pass reports `notes` (sample time = body time + lead-in)."""
    run = engine.run("--audio", wav, env=engine.scripted(body=notes, **more))
    assert run.rc == 0, run.err
    return run


def test_lead_in_shifts_the_notes_by_the_silence_at_the_start(engine):
    wav = render(engine.inputs / "late.wav", 6.0, tones=[(60, 1.0, 3.0)])
    run = body_notes(engine, wav, [[0.5, 1.0, 60, P]])
    assert run.notes() == [(1.48, 1.98, 60, P)]   # lead-in 0.98 s: two 10 ms windows before the sound


def test_a_silent_file_has_no_lead_in_and_full_loudness(engine):
    wav = silence(engine.inputs / "quiet.wav", 6.0)
    run = body_notes(engine, wav, [[0.0, 0.5, 60, P], [2.0, 2.5, 62, P], [5.99, 6.5, 64, P]])
    assert [(n["start"], n["loud"]) for n in run.of("note")] == [(0.0, 1.0), (2.0, 1.0), (5.99, 0.5)]


def test_loudness_follows_the_envelope(engine):
    wav = render(engine.inputs / "levels.wav", 4.0,
                 tones=[(69, 1.0, 2.0, 0.5), (69, 3.0, 4.0, 0.05)])
    lead = 0.98   # a short file: only the head pass runs, its piece starts 0.1 s before the lead-in
    starts = [1.5, 3.5, 2.5, 1.995, 3.985, 3.995]
    notes = [[s - lead + 0.1, s - lead + 0.102, 60 + k, "drums"] for k, s in enumerate(starts)]
    run = engine.run("--audio", wav, env=engine.scripted(head=notes))
    got = {n["pitch"]: n["loud"] for n in run.of("note")}
    want = {60 + k: round(reference_loudness(wav, round(s, 4)), 3) for k, s in enumerate(starts)}
    assert got == want
    assert got[60] == pytest.approx(1.0, abs=0.002)       # the loudest moment
    assert got[61] == pytest.approx(16 / 36, abs=0.003)   # a tone 20 dB softer
    assert got[62] == 0.0                                 # silence: far below -36 dB
    assert got[65] == 0.5                                 # beyond the last whole window


@pytest.mark.parametrize("notes, want", [
    # a 10 ms note doubling a real one of the same pitch nearby is dropped
    ([[2.0, 2.01, 60, P], [2.02, 2.52, 60, P]], [(2.02, 2.52, 60, P)]),
    # without the double it lasts until the next note of its instrument after 2.05 s
    ([[2.0, 2.01, 60, P], [2.04, 2.5, 64, P], [2.1, 2.4, 62, "electric_bass"], [2.3, 2.6, 67, P]],
     [(2.0, 2.3, 60, P), (2.04, 2.5, 64, P), (2.1, 2.4, 62, "electric_bass"), (2.3, 2.6, 67, P)]),
    # no later note of its instrument: it lasts to the end of the file
    ([[2.0, 2.01, 60, P]], [(2.0, 6.0, 60, P)]),
    # a short neighbour is no proof of a real note: both are lengthened
    ([[2.0, 2.01, 60, P], [2.02, 2.03, 60, P], [3.0, 3.5, 64, P]],
     [(2.0, 3.0, 60, P), (2.02, 3.0, 60, P), (3.0, 3.5, 64, P)]),
    # drums stay as they are
    ([[2.0, 2.01, 38, "drums"], [2.02, 2.5, 38, "drums"]], [(2.0, 2.01, 38, "drums"), (2.02, 2.5, 38, "drums")]),
])
def test_repair_of_too_short_notes(engine, notes, want):
    wav = silence(engine.inputs / "s.wav", 6.0)
    run = body_notes(engine, wav, [EARLY] + notes)
    assert run.notes() == [tuple(EARLY)] + want


@pytest.mark.parametrize("notes, want", [
    ([[1.001, 1.5, 60, P], [1.004, 1.6, 60, P]], [(1.001, 1.5, 60, P)]),
    ([[1.001, 1.5, 60, P], [1.004, 1.6, 61, P], [1.004, 1.6, 60, "drums"]],
     [(1.001, 1.5, 60, P), (1.004, 1.6, 60, "drums"), (1.004, 1.6, 61, P)]),
    ([[-0.05, 0.2, 60, P], [-0.2, -0.01, 62, P], [-0.3, 0.0, 64, P]], [(0.0, 0.2, 60, P)]),
    ([[5.9, 6.5, 60, P], [6.0, 6.3, 62, P], [6.5, 7.0, 64, P]], [(5.9, 6.0, 60, P)]),
    ([[1.23456, 2.345678, 60, P]], [(1.2346, 2.3457, 60, P)]),
])
def test_sending_rules(engine, notes, want):
    wav = silence(engine.inputs / "s.wav", 6.0)
    run = body_notes(engine, wav, [EARLY] + notes)
    assert run.notes() == sorted([tuple(EARLY)] + want)
    assert run.lines[-1] == {"type": "done", "notes": len(want) + 1}


def test_a_looping_model_sends_each_note_once(engine):
    wav = silence(engine.inputs / "s.wav", 8.0)
    env = engine.scripted(head=[[0.15, 0.4, 50, P]], body=[EARLY, [2.0, 2.5, 60, P]])
    env["MUSCRIPTOR_FAKE_LOOP"] = "body"
    run = engine.run("--audio", wav, env=env)
    assert run.notes() == [tuple(EARLY), (2.0, 2.5, 60, P)]


def test_lines_are_ascii_with_escapes(engine):
    wav = silence(engine.inputs / "s.wav", 6.0)
    run = body_notes(engine, wav, [[0.1, 0.5, 60, "pian\u00f6"]])
    assert '"inst": "pian\\u00f6"' in run.raw
    assert run.raw.isascii()
    assert run.notes() == [(0.1, 0.5, 60, "pian\u00f6")]
