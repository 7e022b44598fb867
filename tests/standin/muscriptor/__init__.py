"""Stand-in for the MuScriptor transcription package, for Vardello's tests only (never shipped).

Laid out like the real package: the top level exports only the four names below; the progress
event lives in muscriptor.events, the download error in muscriptor.utils.download, the audio
loader and the beat tracker in muscriptor.utils.audio and muscriptor.utils.beats. It really
listens to the audio, deterministically (see _listen.py). Environment switches make every failure
of the real package reproducible; they are listed in _switches.py.
"""

from muscriptor import _switches
from muscriptor.events import Note, NoteEndEvent, NoteStartEvent
from muscriptor.model import TranscriptionModel

__all__ = ["TranscriptionModel", "Note", "NoteStartEvent", "NoteEndEvent"]

_switches.chatter("import")
