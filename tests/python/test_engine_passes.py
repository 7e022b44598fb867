"""Head pass, loop check, body pass, merge and first-chord recovery, with the model's notes
scripted per piece. Inputs are silent, so the lead-in is 0: head-piece time = sample time + 0.1,
body-piece time = sample time, tail-piece time = sample time + 1.0."""

import pytest

from sounds import SR, render, silence

P = "acoustic_piano"
EARLY = [0.05, 0.3, 50, P]  # a pitched note right at the start: no recovery pass


def head(*notes):
    return [[s + 0.1, e + 0.1, p, i] for s, e, p, i in notes]


def progress(run):
    return [(m["done"], m["total"]) for m in run.of("progress")]


@pytest.mark.parametrize("frames, total, pieces", [
    (int(4.9 * SR), 1, ["head"]),   # 4.9 s after the lead-in: the head pass alone
    (int(4.9 * SR) + 1, 2, ["head", "body"]),
    (int(12.0 * SR), 4, ["head", "body"]),
    # chunks counted as the model counts them, at 16 kHz rounded down: 5 s and a frame is one
    # chunk (80000.36 samples), three frames more make a second one (80001.09)
    (int(5.0 * SR) + 1, 2, ["head", "body"]),
    (int(5.0 * SR) + 3, 3, ["head", "body"]),
    (int(10.0 * SR) + 2, 3, ["head", "body"]),
])
def test_which_passes_run_and_the_total(engine, frames, total, pieces):
    wav = render(engine.inputs / "s.wav", 0, frames=frames)
    run = engine.run("--audio", wav, env=engine.scripted(head=[[0.2, 0.4, 50, P]], body=[[0.1, 0.3, 50, P]]))
    assert run.transcribed() == pieces
    assert progress(run)[0] == (0, total)
    assert progress(run)[-1] == (total, total)
    assert all(t == total for _, t in progress(run))
    assert [d for d, _ in progress(run)] == list(range(total + 1))
    assert run.leftovers == []


@pytest.mark.parametrize("body_start, added", [(0.28, False), (0.32, True)])
def test_merge_window_of_the_head_pass(engine, body_start, added):
    wav = silence(engine.inputs / "s.wav", 12.0)
    env = engine.scripted(head=head((0.2, 0.5, 60, P)), body=[[body_start, 0.6, 60, P]])
    got = engine.run("--audio", wav, env=env).notes()
    want = [(0.2, 0.5, 60, P)] if added else []
    assert got == sorted(want + [(body_start, 0.6, 60, P)])


@pytest.mark.parametrize("body", [
    [[0.2, 0.6, 62, P]],          # another pitch
    [[0.2, 0.6, 60, "drums"]],    # another instrument
    [],
])
def test_head_notes_only_match_the_same_pitch_and_instrument(engine, body):
    wav = silence(engine.inputs / "s.wav", 12.0)
    env = engine.scripted(head=head((0.2, 0.5, 60, P)), body=body)
    assert (0.2, 0.5, 60, P) in engine.run("--audio", wav, env=env).notes()


@pytest.mark.parametrize("start, added", [(4.4, True), (4.5, False), (4.55, False)])
def test_head_notes_at_or_after_four_and_a_half_seconds_are_never_added(engine, start, added):
    wav = silence(engine.inputs / "s.wav", 12.0)
    env = engine.scripted(head=head(EARLY, (start, start + 0.2, 60, P)), body=[EARLY])
    notes = engine.run("--audio", wav, env=env).notes()
    assert any(n[2] == 60 for n in notes) == added


@pytest.mark.parametrize("head_end, body, want_end", [
    (4.85, [[4.9, 6.0, 72, P]], 6.0),      # still sounding: the body note's end carries on
    (4.85, [[4.96, 6.0, 72, P]], 4.85),    # the body note starts too late to be its rest
    (4.85, [[4.9, 4.8, 72, P]], 4.85),     # a shorter end never shortens it
    (4.7, [[4.75, 6.0, 72, P]], 4.7),      # ended before the head pass's end: kept as it is
    (4.85, [[4.9, 6.0, 72, "drums"]], 4.85),
])
def test_a_head_note_cut_by_the_end_of_its_chunk(engine, head_end, body, want_end):
    wav = silence(engine.inputs / "s.wav", 12.0)
    env = engine.scripted(head=head(EARLY, (4.3, head_end, 72, P)), body=[EARLY] + body)
    notes = engine.run("--audio", wav, env=env).notes()
    assert [n for n in notes if n[0] == 4.3] == [(4.3, want_end, 72, P)]


OPEN = 99.0  # a scripted end past the end of its piece: the note still sounds when the piece ends


@pytest.mark.parametrize("seconds, scripted, want", [
    # the head pass's note the body pass missed, sounding at the head's end (4.9 s): the body
    # pass's note of the same pitch carries it on
    (12.0, {"head": head(EARLY, (4.3, OPEN, 72, P)), "body": [EARLY, [4.9, 6.0, 72, P]]},
     [(4.3, 6.0, 72, P), (4.9, 6.0, 72, P)]),
    # nothing carries it on: it lasts to the head's end, not to the next onset of its instrument
    (12.0, {"head": head(EARLY, (4.3, OPEN, 72, P)), "body": [EARLY, [4.5, 4.8, 62, P]]},
     [(4.3, 4.9, 72, P), (4.5, 4.8, 62, P)]),
    # the body pass's notes sounding at the end of the file last to its end
    (12.0, {"head": head(EARLY), "body": [EARLY, [10.0, OPEN, 60, P], [11.0, OPEN, 64, P]]},
     [(10.0, 12.0, 60, P), (11.0, 12.0, 64, P)]),
    # a short note the package ended itself keeps that end (then the repair lengthens it)
    (12.0, {"head": head(EARLY), "body": [EARLY, [10.0, 10.005, 60, P], [11.0, OPEN, 64, P]]},
     [(10.0, 11.0, 60, P), (11.0, 12.0, 64, P)]),
    # a file the head pass covers alone
    (3.0, {"head": head(EARLY, (1.0, OPEN, 60, P), (2.0, OPEN, 67, P))},
     [(1.0, 3.0, 60, P), (2.0, 3.0, 67, P)]),
    # the recovery's note sounding where the tail piece ends (sample time 4.0)
    (8.0, {"body": [[1.0, 1.5, 60, P]], "tail": [[1.9, OPEN, 65, P]]},
     [(0.9, 4.0, 65, P), (1.0, 1.5, 60, P)]),
])
def test_a_note_closed_by_the_end_of_its_piece_sounds_until_that_end(engine, seconds, scripted, want):
    wav = silence(engine.inputs / "s.wav", seconds)
    notes = engine.run("--audio", wav, env=engine.scripted(**scripted)).notes()
    assert [n for n in notes if n[2] != 50] == want


def test_notes_sounding_at_the_end_of_the_file_come_out_until_its_end(engine):
    """Tones the listener hears until the file ends: the package closes them 10 ms after their
    start; they come out lasting until the end, the earlier one not cut at the later onset."""
    for seconds, tones in [(7.0, [(72, 0.0, 0.4), (60, 5.5, 7.0), (64, 6.0, 7.0)]),   # body pass
                           (3.0, [(72, 0.0, 0.4), (60, 1.0, 3.0), (64, 2.0, 3.0)])]:  # head alone
        wav = render(engine.inputs / "t.wav", seconds, tones=tones)
        notes = engine.run("--audio", wav).notes()
        assert [n[2] for n in notes] == [72, 60, 64]
        for (pitch, start, end), got in zip(tones, notes):
            assert got[0] == pytest.approx(start, abs=0.02), pitch
            assert got[1] == (seconds if end == seconds else pytest.approx(end, abs=0.03)), pitch


@pytest.mark.parametrize("count, distinct, kept", [
    (9, 3, False),    # a model that looped: every note three times
    (10, 7, True),    # 7 of 10 distinct is not below 70 %
    (10, 6, False),
])
def test_loop_check_of_the_head_pass(engine, count, distinct, kept):
    wav = silence(engine.inputs / "s.wav", 12.0)
    notes = [(0.1 + 0.5 * k, 0.3 + 0.5 * k, 60 + k, P) for k in range(distinct)]
    scripted = [notes[k % distinct] for k in range(count)]
    run = engine.run("--audio", wav, env=engine.scripted(head=head(*scripted), body=[EARLY]))
    from_head = [n for n in run.notes() if n[2] >= 60]
    if kept:
        assert len(from_head) == distinct
    else:
        assert from_head == []
        assert "first pass looped (" + str(count) + " notes): not used" in run.err


def test_a_looped_head_pass_on_a_short_file_gets_the_body_pass(engine):
    wav = silence(engine.inputs / "s.wav", 3.0)
    env = engine.scripted(head=head((0.5, 0.8, 60, P)), body=[[0.6, 0.9, 64, P]])
    env["MUSCRIPTOR_FAKE_LOOP"] = "head"
    run = engine.run("--audio", wav, env=env)
    assert run.transcribed()[:2] == ["head", "body"]
    assert progress(run) == [(0, 1), (1, 1), (2, 2)]
    assert (0.6, 0.9, 64, P) in run.notes()
    assert all(n[2] != 60 for n in run.notes())
    assert run.leftovers == []


def test_recovery_finds_the_first_chord_from_the_loops_end(engine):
    wav = silence(engine.inputs / "s.wav", 8.0)
    body = [[1.0, 1.5, 60, P]]   # both passes start late: limit = 1.0 - 0.05
    tail = [[0.5, 1.2, 61, P],    # sample -0.5: before the start
            [0.97, 1.4, 62, P],   # sample -0.03: kept, raised to 0
            [1.0, 1.4, 64, P],    # sample 0.0
            [1.9, 2.2, 65, P],    # sample 0.9: kept
            [1.97, 2.3, 67, P]]   # sample 0.97: at or after the limit
    run = engine.run("--audio", wav, env=engine.scripted(body=body, tail=tail))
    assert run.transcribed() == ["head", "body", "tail"]
    assert run.notes() == [(0.0, 0.4, 62, P), (0.0, 0.4, 64, P), (0.9, 1.2, 65, P), (1.0, 1.5, 60, P)]
    assert run.leftovers == []
    tail_piece = [e for e in run.log if e["op"] == "transcribe"][2]
    assert tail_piece["frames"] == 5 * SR


def test_recovery_without_pitched_notes_looks_up_to_four_seconds(engine):
    wav = silence(engine.inputs / "s.wav", 8.0)
    body = [[0.1, 0.2, 38, "drums"]]
    tail = [[4.9, 5.0, 60, P], [4.99, 5.0, 62, P]]   # samples 3.9 and 3.99 against the limit 4.0
    run = engine.run("--audio", wav, env=engine.scripted(body=body, tail=tail))
    assert [n[2] for n in run.notes()] == [38, 60, 62]


@pytest.mark.parametrize("seconds, body, runs", [
    (8.0, [[0.25, 0.5, 60, P]], False),        # a pitched note within 0.3 s of the start
    (8.0, [[0.35, 0.5, 60, P]], True),
    (1.9, [[0.5, 0.7, 60, P]], False),         # a body shorter than 2 s
    (2.1, [[0.5, 0.7, 60, P]], True),
])
def test_when_the_recovery_pass_runs(engine, seconds, body, runs):
    wav = silence(engine.inputs / "s.wav", seconds)
    env = engine.scripted(head=head(*[tuple(n) for n in body]), body=body)
    run = engine.run("--audio", wav, env=env)
    assert ("tail" in run.transcribed()) == runs
    assert run.rc == 0


def test_recovery_on_a_head_only_file_uses_the_short_body(engine):
    wav = silence(engine.inputs / "s.wav", 3.0)
    run = engine.run("--audio", wav, env=engine.scripted(head=head((1.0, 1.5, 60, P)), tail=[[1.0, 1.3, 64, P]]))
    assert run.transcribed() == ["head", "tail"]
    assert run.notes() == [(0.0, 0.3, 64, P), (1.0, 1.5, 60, P)]


def test_the_pieces_keep_rate_and_channels_as_16_bit_wav(engine):
    wav = render(engine.inputs / "st.wav", 7.0, tones=[(60, 1.0, 1.2)], sr=22050, channels=2)
    run = engine.run("--audio", wav, env=engine.scripted())
    pieces = [e for e in run.log if e["op"] == "transcribe"]
    assert [(p["sr"], p["channels"], p["subtype"]) for p in pieces] == [(22050, 2, "PCM_16")] * 3
    # 10 ms windows of 220 frames: window 100 (from frame 22000) is the first one with sound,
    # and the lead-in ends two windows before it.
    lead = (100 - 2) * 220
    body_frames = 7 * 22050 - lead
    assert [p["frames"] for p in pieces] == [int(5 * 22050), body_frames, int(5 * 22050)]
    assert pieces[0]["first_sound"] == round(0.1 * 22050) + (22050 - lead)
    assert pieces[1]["first_sound"] == 22050 - lead
    assert pieces[2]["first_sound"] == 22050 + (22050 - lead)


def test_a_failing_pass_is_one_error_and_removes_every_piece(engine):
    wav = silence(engine.inputs / "s.wav", 8.0)
    env = engine.scripted(body=[[1.0, 1.5, 60, P]]) | {"MUSCRIPTOR_FAKE_RAISE": "RuntimeError:tail broke",
                                                       "MUSCRIPTOR_FAKE_RAISE_ON": "tail"}
    run = engine.run("--audio", wav, env=env)
    assert run.transcribed() == ["head", "body", "tail"]
    assert run.of("error") == [{"type": "error", "msg": "tail broke"}]
    assert run.of("done") == [] and run.of("note") == []
    assert run.leftovers == []
    assert run.rc == 1
