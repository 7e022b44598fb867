"""The events a transcription yields."""

from dataclasses import dataclass


@dataclass
class ProgressEvent:
    completed: int  # chunks done: 0 first, then one event per chunk
    total: int


@dataclass
class NoteStartEvent:
    pitch: int
    start_time: float
    index: int
    instrument: str


@dataclass
class NoteEndEvent:
    end_time: float
    start_event: NoteStartEvent


@dataclass
class Note:
    """A finished note; exported by the package, not used by the engine script."""
    pitch: int
    start_time: float
    end_time: float
    instrument: str
