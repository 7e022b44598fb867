"""Runs the real engine script as a child process with the stand-in model package on its path."""

import json
import os
import subprocess
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "core" / "script" / "vd_engine.py"
STANDIN = ROOT / "tests" / "standin"
PYTHON = "/usr/bin/python3"


@dataclass
class Run:
    rc: int
    raw: str
    err: str
    lines: list
    log: list = field(default_factory=list)
    leftovers: list = field(default_factory=list)

    def of(self, kind):
        return [m for m in self.lines if m["type"] == kind]

    def notes(self):
        return [(m["start"], m["end"], m["pitch"], m["inst"]) for m in self.of("note")]

    def transcribed(self):
        """Kinds of pieces the model was asked to transcribe, in order: "head", "body", "tail"."""
        return [e["name"].split("_")[1] for e in self.log if e["op"] == "transcribe"]


def parse_protocol(raw):
    """Every line of standard output must be one JSON object with a "type"."""
    assert raw == "" or raw.endswith("\n"), repr(raw[-80:])
    lines = []
    for text in raw.splitlines():
        message = json.loads(text)
        assert isinstance(message, dict) and "type" in message, text
        lines.append(message)
    return lines


class Engine:
    """One test's view of the engine: its temporary directory, its model log, its inputs."""

    def __init__(self, base):
        self.base = Path(base)
        self.tmp = self.base / "tmp"
        self.inputs = self.base / "in"
        self.tmp.mkdir()
        self.inputs.mkdir()
        self.log_path = self.base / "model-log.jsonl"

    def env(self, extra=None, pythonpath=STANDIN):
        env = {k: v for k, v in os.environ.items() if not k.startswith("MUSCRIPTOR_FAKE_")}
        env.update(TMPDIR=str(self.tmp), PYTHONDONTWRITEBYTECODE="1", PYTHONPATH=str(pythonpath),
                   MUSCRIPTOR_FAKE_LOG=str(self.log_path))
        env.update(extra or {})
        return env

    def command(self, args, script=SCRIPT):
        return [PYTHON, "-u", str(script), *[str(a) for a in args]]

    def run(self, *args, stdin=None, env=None, script=SCRIPT, pythonpath=STANDIN):
        if self.log_path.exists():
            self.log_path.unlink()
        p = subprocess.run(self.command(args, script), input=stdin, capture_output=True, text=True,
                           env=self.env(env, pythonpath), timeout=120)
        assert "Traceback" not in p.stdout
        return self.finish(p.returncode, p.stdout, p.stderr)

    def finish(self, rc, out, err):
        log = []
        if self.log_path.exists():
            log = [json.loads(l) for l in self.log_path.read_text().splitlines()]
        return Run(rc, out, err, parse_protocol(out), log,
                   sorted(p.name for p in self.tmp.iterdir()))

    def jobs(self, *jobs, env=None):
        """Standard-input mode with these job objects, one per line."""
        text = "".join((j if isinstance(j, str) else json.dumps(j)) + "\n" for j in jobs)
        return self.run(stdin=text, env=env)

    def scripted(self, **pieces):
        """Environment making the model report these notes per piece ("head", "body", "tail"),
        in seconds of the piece; pieces not named report no notes."""
        table = {"head": [], "body": [], "tail": [], "selftest": []}
        table.update(pieces)
        path = self.base / "scripted-notes.json"
        path.write_text(json.dumps(table))
        return {"MUSCRIPTOR_FAKE_NOTES": str(path)}
