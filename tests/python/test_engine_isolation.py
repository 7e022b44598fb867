"""Standard output carries protocol lines only; bad input gives short errors; pieces do not stay."""

import json
import os
import subprocess

import pytest
import soundfile as sf

from sounds import render, silence

CHATTY = {"MUSCRIPTOR_FAKE_CHATTER": "1"}


def soundfile_error(path):
    """The short text of the audio library's failure to read path."""
    try:
        sf.read(str(path), dtype="float32", always_2d=True)
    except Exception as exc:  # the library's own error type
        return str(exc).strip().splitlines()[0].strip()[:60]
    raise AssertionError("readable: " + str(path))


@pytest.mark.parametrize("mode", ["job", "tempo", "stdin", "prepare"])
def test_the_models_own_output_never_reaches_the_protocol(engine, mode):
    wav = render(engine.inputs / "t.wav", 2.0, tones=[(60, 0.2, 0.8), (64, 1.0, 1.5)])
    args, stdin = {"job": (["--audio", wav], None), "tempo": (["--tempo", "--audio", wav], None),
                   "stdin": ([], json.dumps({"cmd": "transcribe", "audio": str(wav)}) + "\n"),
                   "prepare": (["--prepare"], None)}[mode]
    quiet = engine.run(*args, stdin=stdin)
    chatty = engine.run(*args, stdin=stdin, env=CHATTY)
    assert chatty.raw == quiet.raw
    assert "native layer writes: import" in chatty.err
    assert "muscriptor stand-in says: import" in chatty.err
    assert chatty.rc == quiet.rc == 0
    if mode != "tempo":
        # every transcription prints its progress lines, whatever the switch says
        assert "transcribing Vardello_head_" in quiet.err
        assert "native layer: transcribing Vardello_head_" in quiet.err


@pytest.mark.parametrize("encoding", ["ascii", "latin-1"])
def test_the_packages_progress_lines_need_no_encoding_of_the_protocol(engine, encoding):
    """The package's progress lines hold characters outside ASCII; an interpreter whose standard
    streams cannot encode them must still finish the job, with the same lines."""
    wav = render(engine.inputs / "t.wav", 2.0, tones=[(60, 0.2, 0.8), (64, 1.0, 1.5)])
    plain = engine.run("--audio", wav)
    narrow = engine.run("--audio", wav, env={"PYTHONIOENCODING": encoding, "LC_ALL": "C"})
    assert narrow.raw == plain.raw
    assert [m["pitch"] for m in narrow.of("note")] == [60, 64]
    assert narrow.rc == 0


def test_without_a_standard_error_stream(engine):
    wav = render(engine.inputs / "t.wav", 2.0, tones=[(60, 0.2, 0.8)])
    cmd = " ".join("'" + str(a) + "'" for a in engine.command(["--audio", wav]))
    p = subprocess.run(["/bin/sh", "-c", "exec 2>&-; exec " + cmd], capture_output=True, text=True,
                       env=engine.env(CHATTY), timeout=60)
    lines = [json.loads(l) for l in p.stdout.splitlines()]
    assert [m["type"] for m in lines][-2:] == ["note", "done"]
    assert p.returncode == 0


@pytest.mark.parametrize("make", ["missing", "text", "empty", "directory"])
def test_unreadable_audio_is_one_short_error(engine, make):
    path = engine.inputs / ("input-" + make + ".wav")
    if make == "text":
        path.write_text("this is not audio\n" * 20)
    elif make == "empty":
        path.write_bytes(b"")
    elif make == "directory":
        path.mkdir()
    run = engine.run("--audio", path)
    assert run.of("error") == [{"type": "error", "msg": soundfile_error(path)}]
    assert run.of("error")[0]["msg"]
    assert run.lines[-1]["type"] == "error" and run.of("done") == []
    assert "Traceback" in run.err
    assert run.rc == 1 and run.leftovers == []


def test_a_wav_without_frames_is_transcribed_to_nothing(engine):
    path = silence(engine.inputs / "none.wav", 0.0)
    run = engine.run("--audio", path)
    assert run.lines[-1] == {"type": "done", "notes": 0}
    assert run.rc == 0 and run.leftovers == []


@pytest.mark.parametrize("spec, message", [
    ("RuntimeError:GPU went away", "GPU went away"),
    ("ValueError:", "ValueError"),
    ("RuntimeError:   first line  \nsecond line", "first line"),
    ("KeyError:audio_path", "'audio_path'"),
    ("RuntimeError:" + "x" * 80, "x" * 60),
])
def test_other_model_failures_give_the_first_line_of_their_text(engine, spec, message):
    wav = silence(engine.inputs / "s.wav", 8.0)
    run = engine.run("--audio", wav, env={"MUSCRIPTOR_FAKE_RAISE": spec})
    assert run.of("error") == [{"type": "error", "msg": message}]
    assert run.of("progress")[-1] == {"type": "progress", "done": 1, "total": 3}
    assert run.of("done") == [] and run.rc == 1
    assert run.leftovers == []


def test_pieces_are_removed_after_success(engine):
    wav = silence(engine.inputs / "s.wav", 8.0)
    run = engine.run("--audio", wav)
    assert run.transcribed() == ["head", "body", "tail"]
    assert run.leftovers == []


def test_planted_links_are_not_followed(engine):
    """Someone else on the machine links the engine's piece names to a file of the user's."""
    victim = engine.inputs / "precious.txt"
    victim.write_text("keep me")
    # a drum hit first and the first pitched note a second later: all three pieces are written
    wav = render(engine.inputs / "s.wav", 8.0, bursts=[(1.0, 1.1)], tones=[(60, 2.0, 2.5)])
    p = subprocess.Popen(engine.command([]), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, env=engine.env())
    try:
        assert json.loads(p.stdout.readline())["type"] == "ready"
        for kind in ("head", "body", "tail"):
            os.symlink(victim, engine.tmp / ("Vardello_" + kind + "_" + str(p.pid) + ".wav"))
        (engine.tmp / "Vardello_selftest.wav").symlink_to(victim)
        out, err = p.communicate(json.dumps({"cmd": "transcribe", "audio": str(wav)}) + "\n", timeout=60)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    assert victim.read_text() == "keep me"
    assert json.loads(out.splitlines()[-1]) == {"type": "done", "notes": 2}
    assert sorted(x.name for x in engine.tmp.iterdir()) == ["Vardello_selftest.wav"]
    run = engine.run("--prepare")
    assert victim.read_text() == "keep me"
    assert not (engine.tmp / "Vardello_selftest.wav").is_symlink()
    assert sf.info(str(engine.tmp / "Vardello_selftest.wav")).frames == 4 * 44100
    assert run.rc == 0


def test_pieces_of_engines_that_no_longer_run_are_removed_at_the_next_start(engine):
    """A host that died took its engine with it before the engine's clean-up ran; the next engine
    removes those pieces, but never those of an engine that still runs beside it."""
    ended = subprocess.Popen(["/bin/true"])
    ended.wait()  # reaped: its id names no process now
    running = subprocess.Popen(["/bin/sleep", "60"])
    try:
        dead = ["Vardello_" + kind + "_" + str(ended.pid) + ".wav" for kind in ("head", "body", "tail")]
        dead.append("Vardello_selftest_" + str(ended.pid) + ".part")
        alive = ["Vardello_" + kind + "_" + str(running.pid) + ".wav" for kind in ("head", "body", "tail")]
        others = ["Vardello_in_" + str(ended.pid) + ".wav",  # the plug-in's own file, not a piece
                  "Vardello_selftest.wav", "Vardello_head_x" + str(ended.pid) + ".wav",
                  "Vardello_head_99999999999999999999999.wav", "Vardello_head_" + str(ended.pid) + ".wav.keep"]
        for name in dead + alive + others:
            (engine.tmp / name).write_bytes(b"RIFF")
        wav = silence(engine.inputs / "s.wav", 8.0)
        run = engine.run("--audio", wav)
        assert run.rc == 0
        assert run.leftovers == sorted(alive + others)
    finally:
        running.kill()
        running.wait()
