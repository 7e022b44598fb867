"""The model object."""

import math
import os

import numpy as np
import soundfile as sf

from muscriptor import _listen, _switches
from muscriptor.events import NoteEndEvent, NoteStartEvent, ProgressEvent
from muscriptor.utils.download import ModelDownloadError

SIZES = ("small", "medium", "large")
CHUNK_SECONDS = 5.0
MODEL_RATE = 16000
CHUNK_SAMPLES = 80000
MIN_DURATION = 0.01  # seconds: what a pitched note still open at the end of the audio lasts


def still_open(note, length):
    """A pitched note heard up to the last analysis frame of the audio has not ended in it."""
    return note[3] != "drums" and note[1] >= length - _listen.HOP_SECONDS


def chunk_of(time, count):
    return min(count - 1, max(0, int(time // CHUNK_SECONDS)))


def progress_line(path, done, total):
    """The progress line the real package prints on standard output during a transcription,
    through Python and, as its native layers do, straight to descriptor 1."""
    bar = "█" * done + "░" * (total - done)
    text = "transcribing " + os.path.basename(path) + " – chunk " + str(done) + "/" + str(total)
    print(text + " │" + bar + "│", flush=True)
    os.write(1, ("native layer: " + text + " ✓\n").encode("utf-8"))


def chunk_count(frames, sr):
    """Chunks of a file as the model counts them: its length at 16 kHz, rounded down, in chunks
    of 80,000 samples, the last one padded."""
    return math.ceil((frames * MODEL_RATE // sr) / CHUNK_SAMPLES) if sr else 0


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
            data = f.read(dtype="float64", always_2d=True)
        chunks = chunk_count(info[0], sr)
        mono = data.mean(axis=1)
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
        # Starts are numbered in onset order; a start arrives in the chunk where it lies, an end in
        # the chunk where it lies (never before its start), both before that chunk's progress.
        order = sorted(range(len(notes)), key=lambda k: notes[k][0])
        begins = [None] * len(notes)
        for index, k in enumerate(order):
            start, _, pitch, inst = notes[k]
            begins[k] = NoteStartEvent(pitch=pitch, start_time=start, index=index, instrument=inst)
        length = info[0] / sr
        left_open = [k for k in order if still_open(notes[k], length)]
        closed_in_audio = set(range(len(notes))) - set(left_open)
        progress_line(path, 0, chunks)
        yield ProgressEvent(completed=0, total=chunks)
        for done in range(1, chunks + 1):
            due = []
            for k, (start, end, _, _) in enumerate(notes):
                if chunk_of(start, chunks) == done - 1:
                    due.append((start, 0, begins[k]))
                end = max(start, end)
                if k in closed_in_audio and chunk_of(end, chunks) == done - 1:
                    due.append((end, 1, NoteEndEvent(end_time=notes[k][1], start_event=begins[k])))
            for _, _, event in sorted(due, key=lambda d: d[:2]):
                yield event
            progress_line(path, done, chunks)
            yield ProgressEvent(completed=done, total=chunks)
            if raise_here:
                raise _switches.exception_from(failure)
        # Then the decoder closes, in onset order, every pitched note still sounding at the end of
        # the audio: at its start plus the minimum duration, not where the audio ends.
        for k in left_open if chunks else ():
            yield NoteEndEvent(end_time=notes[k][0] + MIN_DURATION, start_event=begins[k])

    def detect_beat_grid_for(self, audio, mode="best-effort"):
        """The grid of the file, or None when the beat tracker finds none (its own errors are
        caught, as the real package does)."""
        from muscriptor.utils.audio import load_audio
        from muscriptor.utils.beats import BeatDetectionError, grid_of
        _switches.chatter("detect_beat_grid_for " + os.path.basename(str(audio)))
        _switches.record(op="grid", name=os.path.basename(str(audio)), mode=mode)
        try:
            return grid_of(load_audio(audio, MODEL_RATE), MODEL_RATE)
        except BeatDetectionError:
            return None
