"""The beat tracker of the stand-in."""

from __future__ import annotations

import dataclasses
import json
from types import SimpleNamespace

import numpy as np

from muscriptor import _listen, _switches

MIN_SECONDS = 1.0
MIN_BEATS = 8


class BeatDetectionError(RuntimeError):
    """The audio is too short, too few beats were heard, or the tempo is not steady."""


@dataclasses.dataclass
class BeatGrid:
    """The grid as the newest public package shapes it: no `steady`; an unsteady tempo raises
    instead. `onset_delay` and `beat_subdivision` stay None until notes are measured against it."""
    bpm: float
    beats_per_bar: int | None
    first_downbeat: float
    beats: np.ndarray = dataclasses.field(default=None, repr=False, compare=False)
    onset_delay: float | None = None
    beat_subdivision: int | None = None


@dataclasses.dataclass
class SteadyBeatGrid(BeatGrid):
    """The grid of a package version that tells a wandering tempo apart instead of raising."""
    steady: bool = True


def detect_grid(wav, sr):
    """The tempo grid of audio shaped [channels, T] (or plain samples) at rate sr; raises
    BeatDetectionError for audio under 1 s, fewer than 8 beats or (without the switch for the
    grid with `steady`) an unsteady tempo. MUSCRIPTOR_FAKE_GRID overrides."""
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
    bpm, first_downbeat, beats_per_bar, steady = _listen.grid_of_onsets(times)
    beats = np.asarray(times, dtype=np.float64)
    if _switches.get("GRID_STEADY") == "1":
        return SteadyBeatGrid(bpm, beats_per_bar, first_downbeat, beats, steady=steady)
    if not steady:
        raise BeatDetectionError("the tempo is not steady enough for one grid")
    return BeatGrid(bpm, beats_per_bar, first_downbeat, beats)
