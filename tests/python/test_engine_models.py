"""Model cache and loading: one model in memory, local weights, missing disks, download errors."""

import os
import shutil

import pytest

from engine_runner import SCRIPT
from sounds import silence


def loads(run):
    return [e["weights"] for e in run.log if e["op"] == "load"]


def job(wav, model=None):
    j = {"cmd": "transcribe", "audio": str(wav)}
    if model is not None:
        j["model"] = model
    return j


@pytest.mark.parametrize("models, loaded", [
    (["medium", "medium"], ["medium"]),
    ([None, "", "medium"], ["medium"]),
    (["large", "medium"], ["large", "medium"]),
    (["medium", "large", "large", "medium"], ["medium", "large", "medium"]),
    (["small"], ["small"]),
])
def test_the_last_loaded_model_is_kept_between_jobs(engine, models, loaded):
    wav = silence(engine.inputs / "s.wav", 1.0)
    run = engine.jobs(*[job(wav, m) for m in models])
    assert loads(run) == loaded
    assert [m["msg"] for m in run.of("status") if m["msg"].startswith("LOADING")] == \
        ["LOADING " + m.upper() + " MODEL" for m in loaded]
    assert len(run.of("done")) == len(models) and run.rc == 0


@pytest.fixture
def installed(tmp_path):
    """A copy of the script in its own folder, as the installer lays it out."""
    folder = tmp_path / "support"
    (folder / "models").mkdir(parents=True)
    shutil.copy(SCRIPT, folder / "vd_engine.py")
    return folder


def test_weights_next_to_the_script_are_loaded_from_there(engine, installed):
    weights = installed / "models" / "medium" / "model.safetensors"
    weights.parent.mkdir()
    weights.write_bytes(b"weights")
    wav = silence(engine.inputs / "s.wav", 1.0)
    run = engine.run("--audio", wav, script=installed / "vd_engine.py")
    assert loads(run) == [str(weights)]
    assert run.rc == 0


def test_a_large_folder_linked_to_a_missing_disk(engine, installed):
    os.symlink(engine.base / "unplugged" / "large", installed / "models" / "large")
    wav = silence(engine.inputs / "s.wav", 1.0)
    run = engine.run("--audio", wav, "--model", "large", script=installed / "vd_engine.py")
    assert run.of("error") == [{"type": "error", "msg": "LARGE MODEL: ITS DISK IS NOT CONNECTED - USE MEDIUM"}]
    assert loads(run) == [] and run.of("done") == [] and run.rc == 1
    assert "large model folder is on a disk that is not connected: " in run.err


def test_a_large_folder_linked_to_a_connected_disk(engine, installed):
    disk = engine.base / "disk" / "large"
    disk.mkdir(parents=True)
    (disk / "model.safetensors").write_bytes(b"weights")
    os.symlink(disk, installed / "models" / "large")
    wav = silence(engine.inputs / "s.wav", 1.0)
    run = engine.run("--audio", wav, "--model", "large", script=installed / "vd_engine.py")
    assert loads(run) == [str(installed / "models" / "large" / "model.safetensors")]
    assert run.rc == 0


@pytest.mark.parametrize("model, env, message", [
    ("medium", {"MUSCRIPTOR_FAKE_DOWNLOAD_ERROR": "offline"}, "MEDIUM MODEL NOT INSTALLED - RUN THE INSTALLER AGAIN"),
    ("small", {"MUSCRIPTOR_FAKE_DOWNLOAD_ERROR": "offline"}, "SMALL MODEL NOT INSTALLED - RUN THE INSTALLER AGAIN"),
    ("large", {"MUSCRIPTOR_FAKE_DOWNLOAD_ERROR": "offline"}, "LARGE MODEL NOT INSTALLED - USE MEDIUM"),
    ("large", {"MUSCRIPTOR_FAKE_DOWNLOAD_ERROR": "volume not connected"},
     "LARGE MODEL: ITS DISK IS NOT CONNECTED - USE MEDIUM"),
    ("medium", {"MUSCRIPTOR_FAKE_LOAD_ERROR": "OSError:disk full"},
     "MEDIUM MODEL NOT INSTALLED - RUN THE INSTALLER AGAIN"),
])
def test_model_errors(engine, model, env, message):
    wav = silence(engine.inputs / "s.wav", 1.0)
    run = engine.run("--audio", wav, "--model", model, env=env)
    assert run.of("error") == [{"type": "error", "msg": message}]
    assert run.of("done") == [] and run.rc == 1
    assert run.leftovers == []


def test_a_failing_local_weights_file_is_an_ordinary_error(engine, installed):
    weights = installed / "models" / "medium" / "model.safetensors"
    weights.parent.mkdir()
    weights.write_bytes(b"")
    wav = silence(engine.inputs / "s.wav", 1.0)
    run = engine.run("--audio", wav, script=installed / "vd_engine.py",
                     env={"MUSCRIPTOR_FAKE_LOAD_ERROR": "ValueError:header too small"})
    assert run.of("error") == [{"type": "error", "msg": "header too small"}]


def test_a_failed_model_does_not_stop_the_next_job(engine):
    wav = silence(engine.inputs / "s.wav", 1.0)
    run = engine.jobs(job(wav, "large"), job(wav, "medium"),
                      env={"MUSCRIPTOR_FAKE_DOWNLOAD_ERROR": "gone", "MUSCRIPTOR_FAKE_DOWNLOAD_SIZES": "large"})
    assert [m["type"] for m in run.lines if m["type"] in ("error", "done")] == ["error", "done"]
    assert run.rc == 1
