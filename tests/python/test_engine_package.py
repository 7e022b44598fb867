"""The script finds the model package's names where the package defines them, in every mode."""

import shutil
import subprocess

import pytest

from engine_runner import PYTHON, STANDIN
from sounds import render

BROKEN = '{"type": "error", "msg": "ENGINE BROKEN - RUN THE INSTALLER AGAIN"}\n'

# Each mode as the plug-in and the installer start it; {wav} is a file with a steady beat.
MODES = {
    "tempo": (["--audio", "{wav}", "--model", "--tempo"], None),
    "job": (["--audio", "{wav}", "--model", "medium"], None),
    "stdin": ([], '{{"cmd": "transcribe", "audio": "{wav}"}}\n{{"cmd": "quit"}}\n'),
    "prepare": (["--prepare"], None),
}

# Older layouts made from the stand-in: a module moved out of the way (so importing it from its
# real place fails), and its name exported at the top level or not at all.
MOVED = {"ProgressEvent": ("events", "_old_events"),
         "ModelDownloadError": ("utils.download", "utils._old_download")}


def layout(base, moved, exported):
    site = base / "site"
    shutil.copytree(STANDIN / "muscriptor", site / "muscriptor",
                    ignore=shutil.ignore_patterns("__pycache__"))
    shutil.copytree(STANDIN / "muscriptor-0.4.0.dist-info", site / "muscriptor-0.4.0.dist-info")
    package = site / "muscriptor"
    for name in moved:
        old, new = MOVED[name]
        (package / (old.replace(".", "/") + ".py")).rename(package / (new.replace(".", "/") + ".py"))
        for source in package.rglob("*.py"):
            source.write_text(source.read_text().replace("muscriptor." + old, "muscriptor." + new))
    with open(package / "__init__.py", "a") as init:
        for name in exported:
            init.write("from muscriptor." + MOVED[name][1] + " import " + name + "\n")
    for name in moved:
        where = "muscriptor." + MOVED[name][0]
        gone = subprocess.run([PYTHON, "-c", "import " + where], env={"PYTHONPATH": str(site)},
                              capture_output=True)
        assert gone.returncode != 0, where + " should not be importable in this layout"
    return site


def run_mode(engine, mode, pythonpath):
    wav = render(engine.inputs / "beat.wav", 6.5, tones=[(69, 0.3 + k * 0.5, 0.4 + k * 0.5) for k in range(12)])
    args, stdin = MODES[mode]
    return engine.run(*[a.format(wav=wav) for a in args],
                      stdin=stdin.format(wav=wav) if stdin else None, pythonpath=pythonpath)


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("moved, exported", [
    ((), ()),                                                       # the real layout
    (("ProgressEvent", "ModelDownloadError"), ("ProgressEvent", "ModelDownloadError")),
])
def test_every_mode_runs(engine, tmp_path, mode, moved, exported):
    site = layout(tmp_path, moved, exported) if moved else STANDIN
    run = run_mode(engine, mode, site)
    assert run.rc == 0, run.err
    assert run.lines[0]["type"] == "ready"
    assert run.of("error") == []
    assert run.lines[-1]["type"] == "done"
    if mode == "tempo":
        assert run.of("grid")[0]["found"] is True
    else:
        assert run.lines[0]["version"] == "0.4.0"
        assert run.of("progress")[-1]["done"] == run.of("progress")[-1]["total"]
        assert run.of("note")


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("missing", ["ProgressEvent", "ModelDownloadError"])
def test_a_name_found_nowhere_breaks_every_mode(engine, tmp_path, mode, missing):
    run = run_mode(engine, mode, layout(tmp_path, (missing,), ()))
    assert run.raw == BROKEN
    assert run.rc == 1
    assert "MuScriptor is not installed in this Python" in run.err and missing in run.err
