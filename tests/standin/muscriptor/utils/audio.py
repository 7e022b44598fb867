"""Audio loading of the stand-in."""

import numpy as np
import soundfile as sf

from muscriptor import _switches


def load_audio(path, target_sr=16000):
    """The file as float32 samples at target_sr (linear interpolation), shaped like the real
    package's tensor: one channel first, then the samples ([1, T])."""
    _switches.chatter("load_audio")
    data, sr = sf.read(str(path), dtype="float64", always_2d=True)
    mono = data.mean(axis=1)
    if sr != target_sr and len(mono):
        count = int(round(len(mono) * target_sr / sr))
        mono = np.interp(np.arange(count) / target_sr, np.arange(len(mono)) / sr, mono)
    return mono.astype(np.float32)[None, :]
