"""Test sounds with known content, written as WAV files with soundfile."""

import numpy as np
import soundfile as sf

SR = 44100


def midi_hz(pitch):
    return 440.0 * 2 ** ((pitch - 69) / 12)


def render(path, seconds, tones=(), bursts=(), sr=SR, channels=1, frames=None):
    """tones: (pitch, start, end[, amplitude]); bursts of white noise: (start, end[, amplitude]).
    Tones are cosines, so a tone's first sample is already loud."""
    count = frames if frames is not None else int(round(seconds * sr))
    t = np.arange(count) / sr
    mono = np.zeros(count)
    for tone in tones:
        pitch, start, end = tone[:3]
        amp = tone[3] if len(tone) > 3 else 0.3
        on = (np.arange(count) >= round(start * sr)) & (np.arange(count) < round(end * sr))
        mono[on] += amp * np.cos(2 * np.pi * midi_hz(pitch) * (t[on] - t[on][0] if on.any() else 0))
    rng = np.random.default_rng(7)
    for burst in bursts:
        start, end = burst[:2]
        amp = burst[2] if len(burst) > 2 else 0.3
        on = (np.arange(count) >= round(start * sr)) & (np.arange(count) < round(end * sr))
        mono[on] += amp * rng.uniform(-1, 1, on.sum())
    data = np.repeat(mono[:, None], channels, axis=1) if channels > 1 else mono
    sf.write(str(path), data, sr, subtype="PCM_16")
    return path


def silence(path, seconds, sr=SR, channels=1):
    return render(path, seconds, sr=sr, channels=channels)


def wandering_clicks(path, count, first=0.25):
    """count short A4 tones drifting apart, 0.4 s then 0.04 s more each time: no tempo holds them."""
    times = [first + sum(0.4 + 0.04 * j for j in range(k)) for k in range(count)]
    return render(path, times[-1] + 0.6, tones=[(69, t, t + 0.1) for t in times])
