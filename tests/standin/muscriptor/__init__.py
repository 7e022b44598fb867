"""Stand-in for the MuScriptor transcription package, for Vardello's tests only (never shipped).

It offers the operations the engine script uses and really listens to the audio, deterministically
(see _listen.py). Environment switches make every failure of the real package reproducible; they
are listed in _switches.py.
"""

from muscriptor import _switches
from muscriptor.model import (ModelDownloadError, NoteEndEvent, NoteStartEvent, ProgressEvent,
                              TranscriptionModel)

__all__ = ["ModelDownloadError", "NoteEndEvent", "NoteStartEvent", "ProgressEvent",
           "TranscriptionModel"]

_switches.chatter("import")
