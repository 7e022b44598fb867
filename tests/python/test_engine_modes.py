"""The script's modes as the plug-in and the installer see them: exact lines and exit codes."""

import json
import shutil

import pytest

from engine_runner import STANDIN, parse_protocol
from sounds import render, silence, wandering_clicks

NO_GRID = '{"type": "grid", "found": false, "bpm": 0.0, "downbeat": 0.0, "beats_per_bar": 4, "steady": false}'
BROKEN = '{"type": "error", "msg": "ENGINE BROKEN - RUN THE INSTALLER AGAIN"}'


def clicks(path, bpm=120.0, first=0.25, count=12):
    beat = 60.0 / bpm
    return render(path, first + count * beat + 0.5,
                  tones=[(69, first + k * beat, first + k * beat + 0.12) for k in range(count)])


def test_tempo_mode_relays_the_beat_trackers_grid(engine):
    wav = clicks(engine.inputs / "clicks.wav")
    run = engine.run("--audio", wav, "--model", "--tempo")
    assert run.rc == 0
    assert [m["type"] for m in run.lines] == ["ready", "grid", "done"]
    assert run.raw.splitlines()[0] == '{"type": "ready", "version": "tempo"}'
    assert run.raw.splitlines()[2] == '{"type": "done", "notes": 0}'
    grid = run.lines[1]
    assert list(grid) == ["type", "found", "bpm", "downbeat", "beats_per_bar", "steady"]
    assert grid["found"] is True and grid["steady"] is True and grid["beats_per_bar"] == 4
    assert grid["bpm"] == pytest.approx(120.0, abs=1.0)
    assert grid["downbeat"] == pytest.approx(0.25, abs=0.02)
    assert [e["op"] for e in run.log] == ["detect_grid"] and run.log[0]["sr"] == 16000


@pytest.mark.parametrize("switch, line", [
    ('{"bpm": 93.5, "first_downbeat": 0.25, "beats_per_bar": 3, "steady": 0}',
     '{"type": "grid", "found": true, "bpm": 93.5, "downbeat": 0.25, "beats_per_bar": 3, "steady": false}'),
    ('{"bpm": 100, "first_downbeat": 1, "beats_per_bar": 0, "steady": 1}',
     '{"type": "grid", "found": true, "bpm": 100.0, "downbeat": 1.0, "beats_per_bar": 4, "steady": true}'),
    ('{"bpm": 100, "first_downbeat": 0, "steady": true}',
     '{"type": "grid", "found": true, "bpm": 100.0, "downbeat": 0.0, "beats_per_bar": 4, "steady": true}'),
    ("none", NO_GRID),
    ("fail", NO_GRID),
    ("raise", NO_GRID),
    ('{"bpm": NaN, "first_downbeat": 0, "beats_per_bar": 4, "steady": true}', NO_GRID),
    ('{"first_downbeat": 0, "beats_per_bar": 4, "steady": true}', NO_GRID),
    # the newest package's grid has no steady (a wandering tempo raises instead): a steady grid
    ('{"bpm": 120.5, "beats_per_bar": null, "first_downbeat": 0.25, "beats": [0.25, 0.75], '
     '"onset_delay": null, "beat_subdivision": null}',
     '{"type": "grid", "found": true, "bpm": 120.5, "downbeat": 0.25, "beats_per_bar": 4, "steady": true}'),
    ('{"bpm": 90, "beats_per_bar": 3, "first_downbeat": 0.5}',
     '{"type": "grid", "found": true, "bpm": 90.0, "downbeat": 0.5, "beats_per_bar": 3, "steady": true}'),
])
def test_grid_lines_in_tempo_mode_and_in_a_job(engine, switch, line):
    wav = silence(engine.inputs / "quiet.wav", 1.0)
    tempo = engine.run("--tempo", "--audio", wav, env={"MUSCRIPTOR_FAKE_GRID": switch})
    assert tempo.raw.splitlines()[1] == line and tempo.rc == 0
    job = engine.run("--audio", wav, env={"MUSCRIPTOR_FAKE_GRID": switch})
    assert [l for l in job.raw.splitlines() if '"grid"' in l] == [line]
    assert job.rc == 0


@pytest.mark.parametrize("older, wandering, steady", [
    (False, False, True),   # the newest package's grid, without steady
    (False, True, None),    # its beat tracker raises on a wandering tempo: no tempo
    (True, False, True),    # a package version whose grid says steady
    (True, True, False),
])
def test_the_beat_trackers_grid_with_and_without_steady(engine, older, wandering, steady):
    wav = wandering_clicks(engine.inputs / "w.wav", 12) if wandering else clicks(engine.inputs / "c.wav")
    env = {"MUSCRIPTOR_FAKE_GRID_STEADY": "1"} if older else {}
    tempo = engine.run("--tempo", "--audio", wav, env=env)
    job = engine.run("--audio", wav, env=env)
    for grid in (tempo.of("grid"), job.of("grid")):
        assert len(grid) == 1
        if steady is None:
            assert grid[0] == json.loads(NO_GRID)
            continue
        assert (grid[0]["found"], grid[0]["steady"], grid[0]["beats_per_bar"]) == (True, steady, 4)
        if not wandering:
            assert grid[0]["bpm"] == pytest.approx(120.0, abs=1.0)
            assert grid[0]["downbeat"] == pytest.approx(0.25, abs=0.02)
    assert tempo.rc == job.rc == 0


@pytest.mark.parametrize("args", [
    ["--tempo", "--audio", "{short}"],            # too short for the beat tracker
    ["--tempo", "--audio", "{missing}"],
    ["--tempo"],                                  # no file named at all
    ["--audio", "{short}", "--tempo", "--bogus"],  # other arguments are not parsed
])
def test_tempo_mode_without_a_tempo_still_ends_well(engine, args):
    short = silence(engine.inputs / "short.wav", 0.3)
    args = [a.format(short=short, missing=engine.inputs / "missing.wav") for a in args]
    run = engine.run(*args)
    assert run.raw == '{"type": "ready", "version": "tempo"}\n' + NO_GRID + '\n{"type": "done", "notes": 0}\n'
    assert run.rc == 0
    assert "tempo detection failed:" in run.err


def test_one_job_from_the_command_line_gives_every_line_in_order(engine):
    wav = render(engine.inputs / "two.wav", 3.0, tones=[(60, 0.0, 0.5), (67, 1.0, 1.5)])
    run = engine.run("--audio", wav, "--model", "medium")
    lines = run.raw.splitlines()
    assert lines[:6] == [
        '{"type": "ready", "version": "0.4.0"}',
        '{"type": "status", "msg": "LOADING MEDIUM MODEL"}',
        '{"type": "status", "msg": "DETECTING TEMPO"}',
        NO_GRID,
        '{"type": "status", "msg": "TRANSCRIBING"}',
        '{"type": "progress", "done": 0, "total": 1}',
    ]
    assert lines[6] == '{"type": "progress", "done": 1, "total": 1}'
    notes = run.of("note")
    assert [list(n) for n in notes] == [["type", "pitch", "start", "end", "inst", "loud"]] * 2
    assert [n["pitch"] for n in notes] == [60, 67]
    assert notes[0]["start"] == pytest.approx(0.0, abs=0.02)
    assert notes[1]["start"] == pytest.approx(1.0, abs=0.02)
    assert lines[-1] == '{"type": "done", "notes": 2}'
    assert run.rc == 0


@pytest.mark.parametrize("given, asked", [
    (["--instruments", "drums,,acoustic_piano"], ["drums", "acoustic_piano"]),
    (["--instruments", ""], None),
    (["--instruments", ","], None),
    ([], None),
])
def test_instruments_of_the_command_line(engine, given, asked):
    wav = silence(engine.inputs / "s.wav", 1.0)
    run = engine.run("--audio", wav, *given)
    assert [e["instruments"] for e in run.log if e["op"] == "transcribe"] == [asked]


@pytest.mark.parametrize("args", [
    ["--audio"],
    ["--audio", "x.wav", "--bogus"],
    ["--audio", "x.wav", "--model"],
    ["--audio", "x.wav", "extra"],
    ["--model", "large", "--audio"],
    ["--aud", "x.wav", "--audio", "y.wav"],
    ["--audio", "x.wav", "--instruments"],
])
def test_a_malformed_command_line_ends_with_code_2(engine, args):
    run = engine.run(*args)
    assert run.rc == 2
    assert run.raw == '{"type": "ready", "version": "0.4.0"}\n'
    assert "usage:" in run.err
    assert run.log == []


def test_jobs_from_standard_input(engine):
    wav = render(engine.inputs / "one.wav", 1.0, tones=[(64, 0.0, 0.5)])
    run = engine.jobs("", "   ", "not json", "[1, 2]",
                      {"cmd": "something else", "audio": str(wav)},
                      {"cmd": "transcribe", "audio": str(wav), "model": "", "instruments": None},
                      {"cmd": "transcribe", "model": "medium"},
                      {"cmd": "transcribe", "audio": str(wav), "instruments": []},
                      {"cmd": "quit"},
                      {"cmd": "transcribe", "audio": str(wav)})
    assert run.rc == 1
    assert run.lines[0] == {"type": "ready", "version": "0.4.0"}
    assert run.lines[1:3] == [{"type": "error", "msg": "bad command"}] * 2
    assert run.of("error")[2] == {"type": "error", "msg": "'audio'"}
    assert [m["notes"] for m in run.of("done")] == [1, 1]
    assert len(run.transcribed()) == 2  # the job after "quit" never ran
    assert [m["msg"] for m in run.of("status")].count("LOADING MEDIUM MODEL") == 1


@pytest.mark.parametrize("text, rc", [
    ('{"cmd": "quit"}\n', 0),
    ('{"bad\n{"cmd": "quit"}\n', 1),
    ("", 0),
])
def test_exit_code_of_standard_input_mode(engine, text, rc):
    run = engine.run(stdin=text)
    assert run.rc == rc
    assert run.lines[0]["type"] == "ready"


@pytest.mark.parametrize("args", [[], ["--tempo", "--audio", "x.wav"], ["--prepare"], ["--audio", "x.wav"]])
def test_a_missing_package_breaks_every_mode(engine, tmp_path, args):
    empty = tmp_path / "no-packages"
    empty.mkdir()
    run = engine.run(*args, stdin="", pythonpath=empty)
    assert run.raw == BROKEN + "\n"
    assert run.rc == 1
    assert "MuScriptor is not installed in this Python (/usr/bin/python3): " in run.err


def test_version_reads_as_question_mark_without_package_metadata(engine, tmp_path):
    bare = tmp_path / "bare"
    shutil.copytree(STANDIN / "muscriptor", bare / "muscriptor")
    run = engine.run(stdin="", pythonpath=bare)
    assert run.raw == '{"type": "ready", "version": "?"}\n'


def test_prepare_makes_the_test_sound_and_transcribes_it(engine):
    run = engine.run("--prepare")
    assert run.rc == 0
    assert run.leftovers == ["Vardello_selftest.wav"]
    assert run.raw.splitlines()[:2] == ['{"type": "ready", "version": "0.4.0"}',
                                        '{"type": "status", "msg": "LOADING MEDIUM MODEL"}']
    notes = run.of("note")
    assert [n["pitch"] for n in notes] == [60, 64, 67, 72]
    for i, n in enumerate(notes):
        assert n["start"] == pytest.approx(i, abs=0.02)
        assert n["end"] == pytest.approx(i + 0.9, abs=0.03)
    assert run.lines[-1] == {"type": "done", "notes": 4}
    assert [m["msg"] for m in run.of("status")].count("LOADING MEDIUM MODEL") == 1


def test_prepare_writes_the_test_sound_as_described(engine):
    import numpy as np
    import soundfile as sf
    engine.run("--prepare")
    path = engine.tmp / "Vardello_selftest.wav"
    info = sf.info(str(path))
    assert (info.samplerate, info.channels, info.frames, info.subtype) == (44100, 1, 176400, "PCM_16")
    got, _ = sf.read(str(path))
    t = np.arange(176400) / 44100
    want = np.zeros_like(t)
    for i, pitch in enumerate((60, 64, 67, 72)):
        f0 = 440 * 2 ** ((pitch - 69) / 12)
        on = (t >= i) & (t < i + 0.9)
        want[on] = sum(0.25 / h * np.sin(2 * np.pi * f0 * h * t[on]) * np.exp(-2 * (t[on] - i))
                       for h in range(1, 9))
    assert np.max(np.abs(got - want)) <= 1.0 / 32768


def test_prepare_runs_of_several_instances_at_once_each_read_a_whole_test_sound(engine):
    import subprocess
    # Installers of two plug-in instances share the temporary directory and the test file's name.
    for _ in range(3):
        runs = [subprocess.Popen(engine.command(["--prepare"]), stdout=subprocess.PIPE, text=True,
                                 env=engine.env()) for _ in range(6)]
        for p in runs:
            out, _ = p.communicate(timeout=120)
            assert p.returncode == 0, out
            assert [m["pitch"] for m in parse_protocol(out) if m["type"] == "note"] == [60, 64, 67, 72]
    assert sorted(x.name for x in engine.tmp.iterdir()) == ["Vardello_selftest.wav"]


def test_prepare_reports_a_failed_download_and_fails_its_job(engine):
    run = engine.run("--prepare", env={"MUSCRIPTOR_FAKE_DOWNLOAD_ERROR": "401 gated repository"})
    assert run.rc == 1
    assert run.of("error") == [
        {"type": "error", "msg": "Medium model download failed: 401 gated repository. Accept its licence "
                                 "on https://huggingface.co/MuScriptor/muscriptor-medium."},
        {"type": "error", "msg": "MEDIUM MODEL NOT INSTALLED - RUN THE INSTALLER AGAIN"},
    ]
    assert run.of("done") == []
    assert run.leftovers == ["Vardello_selftest.wav"]
