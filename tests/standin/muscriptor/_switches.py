"""Environment switches of the stand-in, read on every call so that a test can set them per child.

MUSCRIPTOR_FAKE_NOTES           path of a JSON file {"name part": [[start, end, pitch, inst], ...]}:
                                a file whose base name contains a key gets these notes (seconds in
                                that file) instead of the analysis; the first matching key wins
MUSCRIPTOR_FAKE_LOOP            name part: transcribing such a file reports every note three times
MUSCRIPTOR_FAKE_RAISE           "Type:text": transcribe raises the built-in exception Type(text)
                                after its first chunk (RuntimeError when Type is not one)
MUSCRIPTOR_FAKE_RAISE_ON        name part limiting MUSCRIPTOR_FAKE_RAISE to such files
MUSCRIPTOR_FAKE_DOWNLOAD_ERROR  text: loading by size keyword raises ModelDownloadError(text)
MUSCRIPTOR_FAKE_DOWNLOAD_SIZES  comma list limiting MUSCRIPTOR_FAKE_DOWNLOAD_ERROR to these sizes
MUSCRIPTOR_FAKE_LOAD_ERROR      "Type:text": every load_model raises that exception
MUSCRIPTOR_FAKE_GRID            "none": the beat trackers return None; "fail": detect_grid
                                raises BeatDetectionError (the model's detect_beat_grid_for
                                catches it and returns None); "raise": both raise RuntimeError;
                                a JSON object: they return a grid with exactly those attributes
MUSCRIPTOR_FAKE_GRID_STEADY     "1": the grid of a package version with `steady` (an unsteady
                                tempo gives steady false); otherwise the grid has no `steady` and
                                an unsteady tempo raises BeatDetectionError
MUSCRIPTOR_FAKE_CHATTER         "1": print to sys.stdout and write to descriptor 1 (as native code
                                does) on import and in every operation; every transcription does
                                so with its progress lines whatever this switch says
MUSCRIPTOR_FAKE_LOG             path: one JSON line per operation is appended (load, transcribe
                                with the piece's format, grid)
"""

import builtins
import json
import os


def get(name):
    return os.environ.get("MUSCRIPTOR_FAKE_" + name, "")


def name_matches(switch, path):
    part = get(switch)
    return bool(part) and part in os.path.basename(str(path))


def exception_from(spec):
    kind, _, text = spec.partition(":")
    cls = getattr(builtins, kind, None)
    if not (isinstance(cls, type) and issubclass(cls, Exception)):
        cls = RuntimeError
    return cls(text)


def scripted_notes(path):
    source = get("NOTES")
    if not source:
        return None
    with open(source, encoding="utf-8") as f:
        table = json.load(f)
    base = os.path.basename(str(path))
    for part, notes in table.items():
        if part in base:
            return [(float(s), float(e), int(p), str(i)) for s, e, p, i in notes]
    return None


def chatter(what):
    if get("CHATTER") != "1":
        return
    print("muscriptor stand-in says: " + what)
    os.write(1, ("native layer writes: " + what + "\n").encode())
    os.write(2, ("muscriptor stand-in warning: " + what + "\n").encode())


def record(**entry):
    target = get("LOG")
    if target:
        with open(target, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")
