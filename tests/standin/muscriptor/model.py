"""The model object, its events and its errors."""

import json
import math
import os
from dataclasses import dataclass
from types import SimpleNamespace

import numpy as np
import soundfile as sf

from muscriptor import _listen, _switches

SIZES = ("small", "medium", "large")
CHUNK_SECONDS = 5.0


class ModelDownloadError(Exception):
    """The weights could not be fetched into the cache."""


@dataclass
class ProgressEvent:
    completed: int
    total: int


@dataclass
class NoteStartEvent:
    start_time: float
    pitch: int
    instrument: str
    velocity: int = 100


@dataclass
class NoteEndEvent:
    end_time: float
    start_event: NoteStartEvent


def _mono(data):
    return data.mean(axis=1) if data.ndim == 2 else data


def grid_of(mono, sr):
    """The grid the beat trackers give, honouring MUSCRIPTOR_FAKE_GRID."""
    mode = _switches.get("GRID")
    if mode == "none":
        return None
    if mode == "fail":
        raise RuntimeError("too few beats to find a tempo")
    if mode.startswith("{"):
        return SimpleNamespace(**json.loads(mode))
    bpm, downbeat, beats_per_bar, steady = _listen.beat_grid(mono, sr)
    return SimpleNamespace(bpm=bpm, first_downbeat=downbeat, beats_per_bar=beats_per_bar,
                           steady=steady)


class TranscriptionModel:
    def __init__(self, weights):
        self.weights = weights

    @classmethod
    def load_model(cls, weights_path="medium"):
        _switches.chatter("load_model " + str(weights_path))
        _switches.record(op="load", weights=str(weights_path))
        failure = _switches.get("LOAD_ERROR")
        if failure:
            raise _switches.exception_from(failure)
        if weights_path in SIZES:
            sizes = [s for s in _switches.get("DOWNLOAD_SIZES").split(",") if s]
            text = _switches.get("DOWNLOAD_ERROR")
            if text and (not sizes or weights_path in sizes):
                raise ModelDownloadError(text)
        elif not os.path.isfile(str(weights_path)):
            raise FileNotFoundError("no weights at " + str(weights_path))
        return cls(str(weights_path))

    def transcribe(self, audio, instruments=None):
        _switches.chatter("transcribe " + os.path.basename(str(audio)))
        return self._events(str(audio), instruments)

    def _events(self, path, instruments):
        with sf.SoundFile(path) as f:
            sr, info = f.samplerate, (f.frames, f.channels, f.subtype)
            per_chunk = int(CHUNK_SECONDS * sr)
            chunks = [f.read(per_chunk, dtype="float64", always_2d=True)
                      for _ in range(math.ceil(f.frames / per_chunk))]
        data = np.concatenate(chunks) if chunks else np.zeros((0, info[1]))
        mono = _mono(data)
        sounding = np.nonzero(np.abs(mono) > 1e-4)[0]
        _switches.record(op="transcribe", name=os.path.basename(path), frames=info[0], sr=sr,
                         channels=info[1], subtype=info[2],
                         first_sound=int(sounding[0]) if len(sounding) else -1,
                         instruments=instruments)
        notes = _switches.scripted_notes(path)
        if notes is None:
            notes = _listen.listen(mono, sr)
        if instruments:
            notes = [n for n in notes if n[3] in instruments]
        if _switches.name_matches("LOOP", path):
            notes = notes * 3
        failure = _switches.get("RAISE")
        raise_here = failure and (not _switches.get("RAISE_ON")
                                  or _switches.name_matches("RAISE_ON", path))
        yield ProgressEvent(completed=0, total=len(chunks))
        for done in range(1, len(chunks) + 1):
            ending = [n for n in notes if self._chunk_of(n[1], len(chunks)) == done - 1]
            for start, end, pitch, inst in ending:
                begin = NoteStartEvent(start_time=start, pitch=pitch, instrument=inst)
                yield begin
                yield NoteEndEvent(end_time=end, start_event=begin)
            yield ProgressEvent(completed=done, total=len(chunks))
            if raise_here:
                raise _switches.exception_from(failure)

    @staticmethod
    def _chunk_of(end, count):
        return min(count - 1, max(0, int(end // CHUNK_SECONDS)))

    def detect_beat_grid_for(self, path, mode="best-effort"):
        from muscriptor.utils.audio import load_audio
        _switches.chatter("detect_beat_grid_for " + os.path.basename(str(path)))
        _switches.record(op="grid", name=os.path.basename(str(path)), mode=mode)
        return grid_of(load_audio(path, 16000), 16000)
