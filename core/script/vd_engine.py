#!/usr/bin/env python3
"""Vardello's engine: drives the MuScriptor transcription model for the plug-in.

Standard output is the protocol channel: one JSON object per line, nothing else. Everything
else the process or its libraries print goes to standard error, which the plug-in discards.

Modes:
  --tempo ... --audio PATH      the tempo grid of one file (beat tracker only)
  --prepare                     the installer's test: load MEDIUM, transcribe a test sound
  --audio PATH [--model M] [--instruments a,b]   one transcription job
  (no arguments)                transcription jobs as JSON lines on standard input
"""

import bisect
import fcntl
import json
import os
import re
import sys
import tempfile
import traceback
import types

PAD = 0.1          # silence put before the head pass, seconds
HEAD = 4.5         # head-pass notes starting before lead + HEAD may be added to the body pass
CHUNK = 5.0        # the model reads audio in chunks of this many seconds
MODEL_RATE = 16000  # at this sample rate
TAIL = 1.0         # seconds of the loop's end put before its start for the first-chord recovery
LOOP_THRESHOLD = 0.7
MATCH_WINDOW = 0.1
SOUNDING_MARGIN = 0.1
FIRST_NOTE_LIMIT = 0.3
FIRST_NOTE_SLACK = 0.05

LEAD_DB = -40.0
LEAD_WINDOW = 0.01
LEAD_MARGIN = 2
LOUD_WINDOW = 0.03
LOUD_HOP = 0.01
LOUD_RANGE_DB = 36.0
SHORT_NOTE = 0.03
SAME_ONSET = 0.05

MODEL_PAGE = "https://huggingface.co/MuScriptor/muscriptor-medium"
SELFTEST_NAME = "Vardello_selftest.wav"
PITCHES_OF_SELFTEST = (60, 64, 67, 72)

# Filled in by main() once standard output is isolated: importing them may already print.
np = None
sf = None
mus = None  # the names the script uses from the model package (import_package)


# ---------------------------------------------------------------------------------------------
# Protocol channel

class Channel:
    """The protocol stream. Descriptor 1 is moved aside at start, so that native code writing to
    descriptor 1 (not only Python's sys.stdout) ends up on standard error."""

    def __init__(self):
        self.fd = None
        self.errors_sent = False

    def claim_stdout(self):
        try:
            sys.stdout.flush()
        except Exception:
            pass
        try:
            os.fstat(2)
        except OSError:
            # No standard error: the null device takes its place, before any descriptor is
            # duplicated, so that the protocol's copy cannot land on descriptor 2.
            null = os.open(os.devnull, os.O_WRONLY)
            if null != 2:
                os.dup2(null, 2)
                os.close(null)
            sys.stderr = open(2, "w", closefd=False)
        if sys.stderr is None:
            sys.stderr = open(2, "w", closefd=False)
        try:
            # Above the three standard descriptors and not inherited by the model's own children.
            self.fd = fcntl.fcntl(1, getattr(fcntl, "F_DUPFD_CLOEXEC", fcntl.F_DUPFD), 3)
        except OSError:
            self.fd = None  # no standard output at all: the messages have nowhere to go
        os.dup2(2, 1)
        sys.stdout = sys.stderr

    def send(self, kind, **fields):
        message = {"type": kind}
        message.update(fields)
        if kind == "error":
            self.errors_sent = True
        if self.fd is None:
            return
        data = (json.dumps(message) + "\n").encode("ascii")
        try:
            while data:
                data = data[os.write(self.fd, data):]
        except BrokenPipeError:
            # The plug-in stopped listening; end the process (cleanup in finally blocks still runs).
            raise SystemExit(1)


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def short_text(exc):
    """One short line for the screen: the first line of the text, or the type's name."""
    lines = str(exc).strip().splitlines()
    text = lines[0].strip() if lines else ""
    if not text:
        text = type(exc).__name__
    return text[:60]


# ---------------------------------------------------------------------------------------------
# Temporary pieces

def temp_path(name):
    return os.path.join(tempfile.gettempdir(), name)


def piece_path(kind):
    return temp_path("Vardello_" + kind + "_" + str(os.getpid()) + ".wav")


PIECE_NAME = re.compile(r"Vardello_(?:head|body|tail)_([0-9]+)\.wav|Vardello_selftest_([0-9]+)\.part")


def process_runs(pid):
    """Whether a process with this id exists (one of another user's counts as well)."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except (OSError, OverflowError):
        return True  # another user's process, or no id a process could have: keep its pieces
    return True


def remove_orphan_pieces(folder=None):
    """Removes the pieces of engines that no longer run. An engine stopped by the plug-in is killed
    with its process group, and one whose host died is killed with it: neither reaches its own
    clean-up, and their pieces (up to the whole sample again) would pile up. A piece names the
    process that wrote it, so only those whose process is gone are taken, never one of an engine
    that still runs beside this one."""
    folder = folder or tempfile.gettempdir()
    try:
        names = os.listdir(folder)
    except OSError:
        return
    own = os.getpid()
    for name in names:
        match = PIECE_NAME.fullmatch(name)
        if not match:
            continue
        pid = int(match.group(1) or match.group(2))
        if pid != own and pid > 0 and not process_runs(pid):
            remove_quietly(os.path.join(folder, name))


def open_fresh(path):
    """Opens a new file at path for writing without following a link planted there: whatever
    stands at the name is removed first, then the file is created exclusively."""
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_NOFOLLOW", 0)
    fd = os.open(path, flags, 0o600)
    return os.fdopen(fd, "w+b")


def write_wav(path, frames, sr, subtype=None):
    with open_fresh(path) as f:
        if subtype is None:
            sf.write(f, frames, sr, format="WAV")
        else:
            sf.write(f, frames, sr, format="WAV", subtype=subtype)


def remove_quietly(path):
    try:
        os.unlink(path)
    except OSError:
        pass


# ---------------------------------------------------------------------------------------------
# Measures of the file: lead-in, loudness, grid

def lead_in(path):
    try:
        data, sr = sf.read(path, dtype="float32", always_2d=True)
    except Exception:
        return 0.0
    mono = np.abs(data).mean(axis=1).astype(np.float64)
    win = max(1, int(LEAD_WINDOW * sr))
    n = len(mono) // win
    if n == 0:
        return 0.0
    env = np.sqrt((mono[: n * win].reshape(n, win) ** 2).mean(axis=1))
    top = float(env.max())
    if top <= 0:
        return 0.0
    first = int(np.argmax(env > top * 10 ** (LEAD_DB / 20)))
    return max(0, first - LEAD_MARGIN) * win / sr


def loudness_of(path):
    """The loudness of the file as a function of time, 0 (36 dB below its loudest moment) to 1."""
    data, sr = sf.read(path, dtype="float32", always_2d=True)
    mono = data.mean(axis=1).astype(np.float64)
    frames = len(mono)
    win = max(1, int(LOUD_WINDOW * sr))
    hop = max(1, int(LOUD_HOP * sr))
    n = max(1, (frames - win) // hop + 1)
    sums = np.concatenate(([0.0], np.cumsum(mono * mono)))
    starts = np.arange(n) * hop
    stops = np.minimum(starts + win, frames)
    counts = np.maximum(stops - starts, 1)
    power = np.maximum(sums[stops] - sums[starts], 0.0) / counts
    env = np.sqrt(power + 1e-12)
    peak = float(env.max())
    db = 20 * np.log10(env / max(peak, 1e-9) + 1e-9)

    def loudness(t):
        i = int(t / LOUD_HOP)
        around = db[max(0, i - 1): i + 5]
        if len(around) == 0:
            return 0.5
        return float(np.clip((float(around.max()) + LOUD_RANGE_DB) / LOUD_RANGE_DB, 0.0, 1.0))

    return loudness


def grid_fields(grid):
    """The "grid" message fields of a grid object; raises when the object is unusable.
    A package version whose grid has no `steady` raises on a wandering tempo instead of returning
    a grid, so a grid without the field is a steady one. beats_per_bar is None where the package
    could not tell the meter."""
    bpb = getattr(grid, "beats_per_bar", 0) or 4
    fields = {"found": True, "bpm": float(grid.bpm), "downbeat": float(grid.first_downbeat),
              "beats_per_bar": int(bpb), "steady": bool(getattr(grid, "steady", True))}
    json.dumps(fields, allow_nan=False)  # a NaN or infinite value would break the protocol line
    return fields


NO_GRID = {"found": False, "bpm": 0.0, "downbeat": 0.0, "beats_per_bar": 4, "steady": False}


def send_job_grid(channel, model, audio):
    channel.send("status", msg="DETECTING TEMPO")
    try:
        grid = model.detect_beat_grid_for(audio, "best-effort")
        fields = grid_fields(grid) if grid is not None else NO_GRID
    except Exception as exc:
        log("beat detection failed:", exc)
        fields = NO_GRID
    channel.send("grid", **fields)


def run_tempo_only(channel, argv):
    channel.send("ready", version="tempo")
    audio = None
    if "--audio" in argv:
        at = argv.index("--audio") + 1
        audio = argv[at] if at < len(argv) else None
    try:
        from muscriptor.utils.audio import load_audio
        from muscriptor.utils.beats import detect_grid
        if audio is None:
            raise ValueError("no --audio given")
        samples = load_audio(audio, target_sr=MODEL_RATE)
        fields = grid_fields(detect_grid(samples, MODEL_RATE))
    except Exception as exc:
        log("tempo detection failed:", exc)
        fields = NO_GRID
    channel.send("grid", **fields)
    channel.send("done", notes=0)
    return 0


# ---------------------------------------------------------------------------------------------
# Models

class Models:
    """At most one loaded model, by size name."""

    def __init__(self, channel):
        self.channel = channel
        self.loaded = {}

    def get(self, size):
        if size in self.loaded:
            return self.loaded[size]
        self.loaded.clear()
        self.channel.send("status", msg="LOADING " + size.upper() + " MODEL")
        folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "models", size)
        local = os.path.join(folder, "model.safetensors")
        if os.path.islink(folder) and not os.path.isfile(local):
            raise mus.ModelDownloadError(size + " model folder is on a disk that is not connected: "
                                         + os.path.realpath(folder))
        if os.path.isfile(local):
            model = mus.TranscriptionModel.load_model(weights_path=local)
        else:
            try:
                model = mus.TranscriptionModel.load_model(weights_path=size)
            except mus.ModelDownloadError:
                raise
            except Exception as exc:
                raise mus.ModelDownloadError(str(exc)) from exc
        self.loaded[size] = model
        return model


# ---------------------------------------------------------------------------------------------
# Note lists: passes, merge, recovery, repair, sending

def instrument_text(inst):
    if isinstance(inst, str):
        return inst
    value = getattr(inst, "value", None)
    return value if isinstance(value, str) else str(inst)


def distinct_keys(notes):
    return {(round(s, 2), p, i) for s, _, p, i in notes}


def merge_head_into_body(first, second, cut, head_end):
    """The first-pass notes the body pass missed, ends extended where the body pass holds on."""
    extra = []
    for s, e, p, inst in first:
        if s >= cut:
            continue
        same = [n for n in second if n[2] == p and n[3] == inst]
        if any(abs(n[0] - s) < MATCH_WINDOW for n in same):
            continue
        if e >= head_end - SOUNDING_MARGIN:
            ends = [n[1] for n in same if n[0] <= e + MATCH_WINDOW]
            if ends and max(ends) > e:
                e = max(ends)
        extra.append((s, e, p, inst))
    return extra


def shifted(note, shift):
    s, e, p, inst = note
    return (s + shift, e + shift, p, inst)


def is_cut_short(note):
    """A pitched note shorter than a real one: the package gives a note still sounding when its
    audio ends its minimum duration (0.01 s)."""
    s, e, _, inst = note
    return inst != "drums" and e - s < SHORT_NOTE


def closed_by_end(note, piece_end):
    """A note the package closed only because its piece ended: it sounds until that end."""
    s, e, p, inst = note
    return (s, piece_end, p, inst) if piece_end > s else note


def has_double(starts, s):
    """True when a start in the sorted list lies less than SAME_ONSET from s. The distance grows
    (never shrinks) away from s on either side, so the nearest start on each side decides."""
    at = bisect.bisect_left(starts, s)
    return ((at < len(starts) and abs(starts[at] - s) < SAME_ONSET)
            or (at > 0 and abs(starts[at - 1] - s) < SAME_ONSET))


def repair(notes, length):
    """Drops too-short doubles of real notes and lengthens the other too-short pitched notes.
    notes is sorted; each note is looked up in sorted starts, so long lists stay quick."""
    real = {}      # (pitch, instrument) -> sorted starts of the notes that last long enough
    starts = {}    # instrument -> sorted starts of all its notes
    for s, e, p, inst in notes:
        starts.setdefault(inst, []).append(s)
        if e - s >= SHORT_NOTE:
            real.setdefault((p, inst), []).append(s)
    out = []
    for s, e, p, inst in notes:
        if inst == "drums" or e - s >= SHORT_NOTE:
            out.append((s, e, p, inst))
            continue
        if has_double(real.get((p, inst), ()), s):
            continue
        # In a sorted list every note starting after s + SAME_ONSET comes after this one.
        own = starts[inst]
        after = bisect.bisect_right(own, s + SAME_ONSET)
        if after < len(own):
            e = own[after]
        elif length is not None:
            e = length
        out.append((s, e, p, inst))
    return out


def model_chunks(frames, sr):
    """The chunks the model reads from a piece: its length at the model's rate, rounded down, in
    chunks of 5 s, the last one padded. Counted this way the last progress of a job reaches 1."""
    samples = frames * MODEL_RATE // sr
    return -(-samples // int(CHUNK * MODEL_RATE))


class Job:
    def __init__(self, channel, model, audio, instruments):
        self.channel = channel
        self.model = model
        self.audio = audio
        self.instruments = instruments
        self.total = 1
        self.sent = set()
        self.count = 0

    def notes_of(self, piece, shift, base, piece_end):
        """The notes of one piece in sample time. piece_end is the piece's length in seconds."""
        events = self.model.transcribe(audio=piece, instruments=self.instruments)
        held = []             # short pitched notes ended since the last progress event
        after_chunk = False   # that progress event reported a finished chunk
        for event in events:
            if isinstance(event, mus.ProgressEvent):
                yield from (shifted(n, shift) for n in held)
                held = []
                after_chunk = bool(event.completed)
                if event.completed and base is not None:
                    self.channel.send("progress", done=base + int(event.completed), total=self.total)
            elif isinstance(event, mus.NoteEndEvent):
                start = event.start_event
                note = (start.start_time, event.end_time, int(start.pitch),
                        instrument_text(start.instrument))
                if after_chunk and is_cut_short(note):
                    held.append(note)
                else:
                    yield shifted(note, shift)
        # What ends after the last chunk's progress, the package closed because the piece ended.
        yield from (shifted(closed_by_end(n, piece_end), shift) for n in held)

    def recover_first_chord(self, notes, body, sr, lead):
        pitched = [n[0] for n in notes if n[3] != "drums"]
        if pitched and min(pitched) <= lead + FIRST_NOTE_LIMIT:
            return notes
        if len(body) < int(2 * TAIL * sr):
            return notes
        limit = min(pitched) - FIRST_NOTE_SLACK if pitched else lead + CHUNK - TAIL
        t = int(TAIL * sr)
        tail = np.concatenate([body[len(body) - t:], body[: int(CHUNK * sr) - t]])
        path = piece_path("tail")
        try:
            write_wav(path, tail, sr, "PCM_16")
            found = [n for n in self.notes_of(path, lead - TAIL, None, len(tail) / sr)
                     if lead - FIRST_NOTE_SLACK <= n[0] < limit]
        finally:
            remove_quietly(path)
        return notes + [(max(s, lead), e, p, i) for s, e, p, i in found]

    def emit(self, note, length, loudness):
        s, e, p, inst = note
        if e <= 0.0:
            return
        key = (round(s, 2), p, inst)
        if key in self.sent:
            return
        self.sent.add(key)
        s = max(0.0, s)
        if length is not None:
            if s >= length:
                return
            e = min(e, length)
        self.channel.send("note", pitch=p, start=round(s, 4), end=round(e, 4), inst=inst,
                          loud=round(loudness(s), 3))
        self.count += 1

    def run(self):
        audio = self.audio
        send_job_grid(self.channel, self.model, audio)
        loudness = loudness_of(audio)
        try:
            length = float(sf.info(audio).duration)
        except Exception:
            length = None
        lead = lead_in(audio)
        data, sr = sf.read(audio, dtype="float32", always_2d=True)
        body = data[round(lead * sr):]
        pad = round(PAD * sr)
        seg = int(CHUNK * sr) - pad
        head = np.concatenate([np.zeros((pad, data.shape[1]), dtype=np.float32), body[:seg]])
        only_head = len(body) <= seg
        chunks = model_chunks(len(body), sr)

        head_path, body_path = piece_path("head"), piece_path("body")
        write_wav(head_path, head, sr, "PCM_16")
        if not only_head:
            write_wav(body_path, body, sr, "PCM_16")
        self.total = 1 + (0 if only_head else chunks)
        self.channel.send("status", msg="TRANSCRIBING")
        self.channel.send("progress", done=0, total=self.total)
        head_end = lead + len(body[:seg]) / sr

        first = list(self.notes_of(head_path, lead - PAD, 0, len(head) / sr))
        if len(distinct_keys(first)) < LOOP_THRESHOLD * len(first):
            log("first pass looped (" + str(len(first)) + " notes): not used")
            first = []
            if only_head:
                write_wav(body_path, body, sr, "PCM_16")
                only_head = False
                self.total = 1 + chunks

        if only_head:
            result = self.recover_first_chord(first, body, sr, lead)
        else:
            cut = lead + HEAD if first else -1.0
            second = list(self.notes_of(body_path, lead, 1, len(body) / sr))
            extra = merge_head_into_body(first, second, cut, head_end)
            result = self.recover_first_chord(second + extra, body, sr, lead)
        for note in repair(sorted(result), length):
            self.emit(note, length, loudness)
        self.channel.send("done", notes=self.count)


def run_job(channel, models, job):
    size = "medium"
    try:
        audio = job["audio"]
        size = job.get("model") or "medium"
        model = models.get(size)
        Job(channel, model, audio, job.get("instruments") or None).run()
    except mus.ModelDownloadError as exc:
        log(exc)
        size = str(size).upper()
        if "not connected" in str(exc):
            channel.send("error", msg=size + " MODEL: ITS DISK IS NOT CONNECTED - USE MEDIUM")
        else:
            advice = " - USE MEDIUM" if size == "LARGE" else " - RUN THE INSTALLER AGAIN"
            channel.send("error", msg=size + " MODEL NOT INSTALLED" + advice)
    except Exception as exc:
        traceback.print_exc(file=sys.stderr)
        channel.send("error", msg=short_text(exc))
    finally:
        remove_quietly(piece_path("head"))
        remove_quietly(piece_path("body"))


# ---------------------------------------------------------------------------------------------
# Job sources

def selftest_sound():
    sr = 44100
    t = np.arange(4 * sr) / sr
    sound = np.zeros_like(t)
    for i, pitch in enumerate(PITCHES_OF_SELFTEST):
        on = (t >= i) & (t < i + 0.9)
        f0 = 440.0 * 2 ** ((pitch - 69) / 12)
        for h in range(1, 9):
            sound[on] += 0.25 / h * np.sin(2 * np.pi * f0 * h * t[on]) * np.exp(-2 * (t[on] - i))
    return sound, sr


def run_prepare(channel, models):
    try:
        models.get("medium")
    except mus.ModelDownloadError as exc:
        channel.send("error", msg="Medium model download failed: " + str(exc)
                     + ". Accept its licence on " + MODEL_PAGE + ".")
    path = temp_path(SELFTEST_NAME)
    sound, sr = selftest_sound()
    # Another instance may be testing at the same moment: each writes its own file aside and
    # renames it over the shared name, so no reader ever sees a half-written test sound.
    aside = temp_path("Vardello_selftest_" + str(os.getpid()) + ".part")
    try:
        write_wav(aside, sound, sr)
        os.replace(aside, path)
    except BaseException:
        remove_quietly(aside)
        raise
    run_job(channel, models, {"cmd": "transcribe", "audio": path, "model": "medium",
                              "instruments": None})


def command_line_job(argv):
    import argparse
    parser = argparse.ArgumentParser(prog="vd_engine.py", add_help=False, allow_abbrev=False)
    parser.add_argument("--audio", required=True)
    parser.add_argument("--model", default="medium")
    parser.add_argument("--instruments", default="")
    args = parser.parse_args(argv)  # exits with code 2 on a malformed command line
    names = [n for n in args.instruments.split(",") if n]
    return {"cmd": "transcribe", "audio": args.audio, "model": args.model, "instruments": names}


def run_stdin(channel, models):
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            job = json.loads(line)
        except ValueError:
            channel.send("error", msg="bad command")
            continue
        if not isinstance(job, dict):
            channel.send("error", msg="bad command")
            continue
        if job.get("cmd") == "quit":
            return
        if job.get("cmd") == "transcribe":
            run_job(channel, models, job)


def package_version():
    try:
        from importlib.metadata import version
        return version("muscriptor")
    except Exception:
        return "?"


# Where the package defines each name the script uses; a version that exports one at its top
# level instead is accepted too.
PACKAGE_NAMES = (("TranscriptionModel", "muscriptor"), ("NoteStartEvent", "muscriptor"),
                 ("NoteEndEvent", "muscriptor"), ("ProgressEvent", "muscriptor.events"),
                 ("ModelDownloadError", "muscriptor.utils.download"))


def import_package():
    """The names the script uses from the model package; raises when one is nowhere to be found."""
    import importlib
    top = importlib.import_module("muscriptor")
    names = {}
    for name, home in PACKAGE_NAMES:
        try:
            names[name] = getattr(importlib.import_module(home), name)
        except (ImportError, AttributeError) as exc:
            if not hasattr(top, name):
                raise ImportError(name + " is neither in " + home + " nor in muscriptor (" + str(exc)
                                  + ")") from exc
            names[name] = getattr(top, name)
    return types.SimpleNamespace(**names)


def main(argv):
    channel = Channel()
    channel.claim_stdout()
    remove_orphan_pieces()
    global np, sf, mus
    try:
        import numpy
        import soundfile
        package = import_package()
    except Exception as exc:
        log("MuScriptor is not installed in this Python (" + sys.executable + "): " + str(exc))
        channel.send("error", msg="ENGINE BROKEN - RUN THE INSTALLER AGAIN")
        return 1
    np, sf, mus = numpy, soundfile, package

    if "--tempo" in argv:
        return run_tempo_only(channel, argv)
    channel.send("ready", version=package_version())
    models = Models(channel)
    try:
        if "--prepare" in argv:
            run_prepare(channel, models)
        elif "--audio" in argv:
            run_job(channel, models, command_line_job(argv))
        else:
            run_stdin(channel, models)
    except Exception as exc:
        # Nothing should get here; if it does, the plug-in still hears one short line.
        traceback.print_exc(file=sys.stderr)
        channel.send("error", msg=short_text(exc))
    return 1 if channel.errors_sent else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
