"""The beat tracker of the stand-in."""

from muscriptor import _switches
from muscriptor.model import grid_of


def detect_grid(audio, sr):
    """The tempo grid of mono samples at rate sr, or an exception when too few beats are heard."""
    _switches.chatter("detect_grid")
    _switches.record(op="detect_grid", sr=sr)
    return grid_of(audio, sr)
