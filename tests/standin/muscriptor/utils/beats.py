"""The beat tracker of the stand-in."""

import json
from types import SimpleNamespace

import numpy as np

from muscriptor import _listen, _switches

MIN_SECONDS = 1.0
MIN_BEATS = 8


class BeatDetectionError(RuntimeError):
    """The audio is too short, or too few beats were heard, to find a tempo."""


def _grid(bpm, first_downbeat, beats_per_bar, steady):
    return SimpleNamespace(bpm=bpm, first_downbeat=first_downbeat, beats_per_bar=beats_per_bar,
                           steady=steady)


def detect_grid(wav, sr):
    """The tempo grid of audio shaped [channels, T] (or plain samples) at rate sr; raises
    BeatDetectionError for audio under 1 s or fewer than 8 beats. MUSCRIPTOR_FAKE_GRID overrides."""
    _switches.chatter("detect_grid")
    _switches.record(op="detect_grid", sr=sr)
    return grid_of(wav, sr)


def grid_of(wav, sr):
    """detect_grid without its record, for the model's own grid detection."""
    mode = _switches.get("GRID")
    if mode == "none":
        return None
    if mode == "fail":
        raise BeatDetectionError("too few beats to find a tempo")
    if mode == "raise":
        raise RuntimeError("beat tracker crashed")
    if mode.startswith("{"):
        return SimpleNamespace(**json.loads(mode))
    samples = np.asarray(wav, dtype=np.float64)
    mono = samples.mean(axis=0) if samples.ndim == 2 else samples
    if len(mono) < MIN_SECONDS * sr:
        raise BeatDetectionError("audio too short for beat detection")
    times = _listen.onsets(_listen.listen(mono, sr))
    if len(times) < MIN_BEATS:
        raise BeatDetectionError("too few beats to find a tempo (" + str(len(times)) + " beats)")
    return _grid(*_listen.grid_of_onsets(times))
