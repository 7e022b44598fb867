"""The stand-in model package itself: it must hear what the test sounds hold."""

import importlib
import json
import subprocess
import sys

import pytest

from engine_runner import PYTHON, STANDIN
from sounds import render, wandering_clicks


@pytest.fixture
def muscriptor(monkeypatch):
    for var in [v for v in __import__("os").environ if v.startswith("MUSCRIPTOR_FAKE_")]:
        monkeypatch.delenv(var)
    monkeypatch.syspath_prepend(str(STANDIN))
    monkeypatch.setattr(sys, "dont_write_bytecode", True)
    for name in [m for m in sys.modules if m == "muscriptor" or m.startswith("muscriptor.")]:
        del sys.modules[name]
    return importlib.import_module("muscriptor")


def transcribe(mus, path, instruments=None):
    model = mus.TranscriptionModel.load_model(weights_path="medium")
    events = list(model.transcribe(audio=str(path), instruments=instruments))
    notes = [(e.start_event.start_time, e.end_time, e.start_event.pitch, e.start_event.instrument)
             for e in events if isinstance(e, mus.NoteEndEvent)]
    return events, notes


KNOWN = [(60, 0.5, 1.0), (64, 0.5, 1.0), (67, 1.25, 1.6), (45, 2.0, 2.5), (72, 6.0, 6.4), (79, 10.2, 10.6)]


def test_tones_become_notes_with_their_pitch_and_start(muscriptor, tmp_path):
    wav = render(tmp_path / "known.wav", 11.0, tones=KNOWN)
    _, notes = transcribe(muscriptor, wav)
    assert sorted(n[2] for n in notes) == sorted(p for p, _, _ in KNOWN)
    for pitch, start, end in KNOWN:
        (got,) = [n for n in notes if n[2] == pitch]
        assert got[0] == pytest.approx(start, abs=0.02)
        assert got[1] == pytest.approx(end, abs=0.03)
        assert got[3] == ("electric_bass" if pitch < 48 else "acoustic_piano")


def test_noise_bursts_become_drum_hits(muscriptor, tmp_path):
    wav = render(tmp_path / "drums.wav", 3.0, bursts=[(0.5, 0.6), (1.5, 1.6)], tones=[(69, 2.2, 2.6)])
    _, notes = transcribe(muscriptor, wav)
    drums = [n for n in notes if n[3] == "drums"]
    assert [round(n[0], 1) for n in drums] == [0.5, 1.5]
    assert all(n[2] == 38 for n in drums)
    assert [n[2] for n in notes if n[3] != "drums"] == [69]


def test_progress_after_each_five_second_chunk(muscriptor, tmp_path):
    from muscriptor.events import ProgressEvent
    wav = render(tmp_path / "long.wav", 11.0, tones=KNOWN)
    events, _ = transcribe(muscriptor, wav)
    progress = [(e.completed, e.total) for e in events if isinstance(e, ProgressEvent)]
    assert progress == [(0, 3), (1, 3), (2, 3), (3, 3)]
    # every note is reported in the chunk where it ends, before that chunk's progress
    seen = []
    for e in events:
        if isinstance(e, ProgressEvent):
            seen.append(e.completed)
        elif isinstance(e, muscriptor.NoteEndEvent):
            assert int(e.end_time // 5) + 1 == len(seen)


def test_notes_still_sounding_at_the_end_of_the_audio(muscriptor, tmp_path):
    """Like the real decoder: a note across a chunk boundary keeps its end; a pitched note still
    sounding when the audio ends is closed after the last progress event, 0.01 s after its start."""
    from muscriptor.events import ProgressEvent
    wav = render(tmp_path / "end.wav", 7.0, tones=[(60, 1.0, 3.0), (62, 4.5, 5.5), (67, 6.5, 7.0),
                                                   (64, 6.0, 7.0)])
    events, _ = transcribe(muscriptor, wav)
    last = max(i for i, e in enumerate(events) if isinstance(e, ProgressEvent))
    assert (events[last].completed, events[last].total) == (2, 2)
    ends = [(e.start_event.pitch, e.start_event.start_time, e.end_time, i > last)
            for i, e in enumerate(events) if isinstance(e, muscriptor.NoteEndEvent)]
    want = [(60, 1.0, 3.0, False), (62, 4.5, 5.5, False), (64, 6.0, 6.01, True), (67, 6.5, 6.51, True)]
    assert [p for p, *_ in ends] == [p for p, *_ in want]
    for (p, s, e, after), (_, ws, we, wafter) in zip(ends, want):
        assert after == wafter, p
        assert s == pytest.approx(ws, abs=0.02)
        assert e - s == pytest.approx(0.01, abs=1e-9) if wafter else e == pytest.approx(we, abs=0.03)
    # every end follows its start, and the starts are numbered in onset order
    starts = [e for e in events if isinstance(e, muscriptor.NoteStartEvent)]
    assert [e.index for e in starts] == list(range(4))
    assert all(events.index(e.start_event) < i for i, e in enumerate(events)
               if isinstance(e, muscriptor.NoteEndEvent))


def test_a_transcription_prints_progress_on_standard_output(muscriptor, tmp_path, capfd):
    wav = render(tmp_path / "p.wav", 6.0, tones=[(60, 1.0, 1.5)])
    transcribe(muscriptor, wav)
    out = capfd.readouterr().out
    assert "transcribing p.wav – chunk 2/2 │██│" in out          # through Python
    assert "native layer: transcribing p.wav – chunk 2/2 ✓" in out  # straight to descriptor 1


def test_instrument_filter(muscriptor, tmp_path):
    wav = render(tmp_path / "mix.wav", 2.0, bursts=[(0.2, 0.3)], tones=[(60, 1.0, 1.5)])
    _, notes = transcribe(muscriptor, wav, instruments=["drums"])
    assert [n[3] for n in notes] == ["drums"]


@pytest.mark.parametrize("frames, sr, chunks", [
    (220500, 44100, 1),    # exactly 5 s
    (220501, 44100, 1),    # 80000.36 samples at 16 kHz, rounded down: still one chunk
    (220504, 44100, 2),    # 80001.45 samples: a second chunk
    (80001, 16000, 2),
    (1, 44100, 0),         # not one whole sample at 16 kHz
])
def test_chunks_are_counted_at_16_khz(muscriptor, tmp_path, frames, sr, chunks):
    from muscriptor.events import ProgressEvent
    wav = render(tmp_path / "n.wav", 0, sr=sr, frames=frames)
    events, _ = transcribe(muscriptor, wav)
    assert [e.completed for e in events if isinstance(e, ProgressEvent)] == list(range(chunks + 1))


def clicks(path, count, seconds=6.5):
    return render(path, seconds, tones=[(69, 0.3 + k * 0.6, 0.4 + k * 0.6) for k in range(count)])


def test_beat_grid_from_onsets(muscriptor, tmp_path):
    import dataclasses
    import numpy as np
    from muscriptor.utils.audio import load_audio
    from muscriptor.utils.beats import detect_grid
    audio = load_audio(str(clicks(tmp_path / "clicks.wav", 10)), target_sr=16000)
    assert audio.shape == (1, round(6.5 * 16000))
    grid = detect_grid(audio, 16000)
    assert grid.bpm == pytest.approx(100.0, abs=1.0)
    assert grid.first_downbeat == pytest.approx(0.3, abs=0.02)
    # the fields of the newest public package's grid: no steady
    assert [f.name for f in dataclasses.fields(grid)] == [
        "bpm", "beats_per_bar", "first_downbeat", "beats", "onset_delay", "beat_subdivision"]
    assert not hasattr(grid, "steady")
    assert (grid.beats_per_bar, grid.onset_delay, grid.beat_subdivision) == (4, None, None)
    assert isinstance(grid.beats, np.ndarray)
    assert grid.beats == pytest.approx([0.3 + 0.6 * k for k in range(10)], abs=0.02)


@pytest.mark.parametrize("older, wandering, steady", [
    (False, False, None),    # the newest shape: no field at all
    (False, True, "raises"),
    (True, False, True),     # the older shape tells a wandering tempo apart
    (True, True, False),
])
def test_grid_shapes_with_and_without_steady(muscriptor, monkeypatch, tmp_path, older, wandering, steady):
    from muscriptor.utils.audio import load_audio
    from muscriptor.utils.beats import BeatDetectionError, detect_grid
    if older:
        monkeypatch.setenv("MUSCRIPTOR_FAKE_GRID_STEADY", "1")
    path = wandering_clicks(tmp_path / "w.wav", 10) if wandering else clicks(tmp_path / "c.wav", 10)
    audio = load_audio(str(path), target_sr=16000)
    model = muscriptor.TranscriptionModel.load_model(weights_path="medium")
    if steady == "raises":
        with pytest.raises(BeatDetectionError, match="not steady"):
            detect_grid(audio, 16000)
        assert model.detect_beat_grid_for(str(path), "best-effort") is None
        return
    for grid in (detect_grid(audio, 16000), model.detect_beat_grid_for(str(path), "best-effort")):
        assert getattr(grid, "steady", None) is steady
        assert len(grid.beats) == 10


@pytest.mark.parametrize("count, seconds, error", [
    (8, 6.5, None),
    (7, 6.5, "too few beats"),
    (1, 0.99, "too short"),
])
def test_beat_tracker_needs_a_second_and_eight_beats(muscriptor, tmp_path, count, seconds, error):
    from muscriptor.utils.audio import load_audio
    from muscriptor.utils.beats import BeatDetectionError, detect_grid
    assert issubclass(BeatDetectionError, RuntimeError)
    audio = load_audio(str(clicks(tmp_path / "c.wav", count, seconds)), target_sr=16000)
    if error is None:
        assert detect_grid(audio, 16000).bpm == pytest.approx(100.0, abs=1.0)
        return
    with pytest.raises(BeatDetectionError, match=error):
        detect_grid(audio, 16000)
    # the model's own grid detection catches the beat tracker's error
    model = muscriptor.TranscriptionModel.load_model(weights_path="medium")
    assert model.detect_beat_grid_for(str(tmp_path / "c.wav"), "best-effort") is None


def test_names_where_the_real_package_defines_them(muscriptor):
    import inspect
    from muscriptor.events import NoteEndEvent, NoteStartEvent, ProgressEvent
    from muscriptor.utils.download import ModelDownloadError
    public = {n for n, v in vars(muscriptor).items() if not n.startswith("_") and not inspect.ismodule(v)}
    assert public == {"TranscriptionModel", "Note", "NoteStartEvent", "NoteEndEvent"}
    assert set(muscriptor.__all__) == public
    assert (muscriptor.NoteStartEvent, muscriptor.NoteEndEvent) == (NoteStartEvent, NoteEndEvent)
    assert issubclass(ModelDownloadError, RuntimeError)
    assert list(inspect.signature(ProgressEvent).parameters) == ["completed", "total"]
    assert list(inspect.signature(NoteStartEvent).parameters) == ["pitch", "start_time", "index", "instrument"]
    assert list(inspect.signature(NoteEndEvent).parameters) == ["end_time", "start_event"]


def test_download_error_switch(muscriptor, monkeypatch):
    from muscriptor.utils.download import ModelDownloadError
    monkeypatch.setenv("MUSCRIPTOR_FAKE_DOWNLOAD_ERROR", "no network")
    with pytest.raises(ModelDownloadError, match="no network"):
        muscriptor.TranscriptionModel.load_model(weights_path="large")


def test_installs_into_a_virtual_environment_with_its_version(tmp_path):
    venv = tmp_path / "venv"
    subprocess.run([PYTHON, "-m", "venv", "--system-site-packages", "--without-pip", str(venv)], check=True)
    python = str(venv / "bin" / "python")
    subprocess.run([python, str(STANDIN / "install_standin.py"), python], check=True, capture_output=True)
    code = ("import importlib.metadata as m, json, muscriptor, muscriptor.utils.beats, numpy;"
            "print(json.dumps([m.version('muscriptor'), muscriptor.__file__]))")
    out = subprocess.run([python, "-c", code], check=True, capture_output=True, text=True,
                         env={"PATH": "/usr/bin:/bin", "PYTHONDONTWRITEBYTECODE": "1"}).stdout
    version, where = json.loads(out)
    assert version == "0.4.0"
    assert where.startswith(str(venv))
