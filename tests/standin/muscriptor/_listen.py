"""A small deterministic listener: sine tones found by spectral peaks become pitched notes, noise
bursts become drum hits. Frames are 10 ms apart and centred on their time, so a tone that starts
at t reaches half its level in the frame centred on t: onsets and ends are taken at that point.
"""

import math

import numpy as np

HOP_SECONDS = 0.01
ABS_LEVEL = 0.01        # peak amplitude below which nothing is heard (-40 dBFS)
REL_LEVEL_DB = -26.0    # peaks this far below the frame's strongest are ignored (Hann side lobes)
NOISE_FLATNESS = 0.3
MIN_NOTE_FRAMES = 5
MIN_HIT_FRAMES = 3
DRUM_PITCH = 38
BASS_BELOW = 48


def instrument_for(pitch):
    return "electric_bass" if pitch < BASS_BELOW else "acoustic_piano"


class Spectra:
    def __init__(self, mono, sr):
        self.sr = sr
        self.hop = max(1, int(round(HOP_SECONDS * sr)))
        self.win = 1 << int(math.ceil(math.log2(0.08 * sr)))
        self.count = len(mono) // self.hop + 1 if len(mono) else 0
        window = np.hanning(self.win)
        norm = window.sum() / 2
        power_norm = float(np.mean(window ** 2))
        padded = np.concatenate([np.zeros(self.win // 2), mono, np.zeros(self.win)])
        bins = self.win // 2 + 1
        self.mag = np.zeros((self.count, bins), dtype=np.float32)
        self.rms = np.zeros(self.count)
        for first in range(0, self.count, 256):
            ks = np.arange(first, min(self.count, first + 256))
            frames = padded[ks[:, None] * self.hop + np.arange(self.win)]
            self.mag[ks] = np.abs(np.fft.rfft(frames * window, axis=1)) / norm
            self.rms[ks] = np.sqrt(((frames * window) ** 2).mean(axis=1) / power_norm)
        self.freqs = np.arange(bins) * sr / self.win

    def time(self, k):
        return k * self.hop / self.sr

    def level_near(self, k, freq):
        b = int(round(freq / self.sr * self.win))
        return float(self.mag[k, max(0, b - 1): b + 2].max())

    def flatness(self, k):
        lo = np.searchsorted(self.freqs, 200.0)
        hi = np.searchsorted(self.freqs, min(8000.0, self.sr / 2 - 1))
        power = self.mag[k, lo:hi].astype(np.float64) ** 2 + 1e-20
        return float(np.exp(np.mean(np.log(power))) / np.mean(power))


def frame_pitches(spec, k):
    """Fundamentals heard in frame k: {midi pitch: (frequency, amplitude)}."""
    m = spec.mag[k].astype(np.float64)
    top = m.max() if len(m) else 0.0
    floor = max(ABS_LEVEL, top * 10 ** (REL_LEVEL_DB / 20))
    peaks = np.nonzero((m[1:-1] > m[:-2]) & (m[1:-1] >= m[2:]) & (m[1:-1] >= floor))[0] + 1
    found = {}
    fundamentals = []
    for b in peaks:
        a, c, g = (math.log(m[b - 1] + 1e-12), math.log(m[b] + 1e-12), math.log(m[b + 1] + 1e-12))
        denom = a - 2 * c + g
        shift = 0.5 * (a - g) / denom if denom != 0 else 0.0
        freq = (b + shift) * spec.sr / spec.win
        amp = math.exp(c - 0.25 * (a - g) * shift)
        if freq <= 0:
            continue
        if any(round(freq / f0) >= 2 and abs(freq / f0 - round(freq / f0)) < 0.03 for f0 in fundamentals):
            continue
        midi = 69 + 12 * math.log2(freq / 440.0)
        pitch = int(round(midi))
        if abs(midi - pitch) < 0.4 and 24 <= pitch <= 108:
            fundamentals.append(freq)
            if pitch not in found or found[pitch][1] < amp:
                found[pitch] = (freq, amp)
    return found


def runs(frames, min_len, gap=1):
    """Runs of sorted frame indices, joining gaps of at most `gap` missing frames."""
    out = []
    for k in frames:
        if out and k - out[-1][1] <= gap + 1:
            out[-1][1] = k
        else:
            out.append([k, k])
    return [(a, b) for a, b in out if b - a + 1 >= min_len]


def crossing(levels, k_from, k_to, half, rising):
    """Fractional frame where levels cross `half`: first rising or last falling in [k_from, k_to]."""
    ks = range(k_from, k_to + 1) if rising else range(k_to, k_from - 1, -1)
    prev = None
    for k in ks:
        if levels[k] >= half:
            if prev is None or levels[prev] >= half:
                return float(k)
            step = (half - levels[prev]) / (levels[k] - levels[prev])
            return prev + step * (k - prev)
        prev = k
    return float(k_from if rising else k_to)


def refine(spec, levels, k0, k1, lower_bound):
    reach = spec.win // spec.hop
    plateau_on = max(levels[k0: min(k1, k0 + reach) + 1])
    start = crossing(levels, max(lower_bound, k0 - reach // 2), k1, 0.5 * plateau_on, True)
    k_level = max(int(start) + 1, k1 - reach)
    plateau_off = levels[k_level] if k_level <= k1 else plateau_on
    end = crossing(levels, k_level, min(spec.count - 1, k1 + reach // 2), 0.5 * plateau_off, False)
    return spec.time(start), spec.time(max(end, start + 1))


def listen(mono, sr):
    """Notes heard in mono audio: sorted list of (start, end, pitch, instrument)."""
    spec = Spectra(np.asarray(mono, dtype=np.float64), sr)
    length = len(mono) / sr if sr else 0.0
    noisy = [k for k in range(spec.count)
             if spec.rms[k] >= ABS_LEVEL and spec.flatness(k) >= NOISE_FLATNESS]
    noisy_set = set(noisy)
    heard = {}
    for k in range(spec.count):
        if k in noisy_set:
            continue
        for pitch, (freq, _) in frame_pitches(spec, k).items():
            heard.setdefault(pitch, []).append((k, freq))
    notes = []
    for pitch, hits in heard.items():
        freq = float(np.median([f for _, f in hits]))
        levels = [spec.level_near(k, freq) for k in range(spec.count)]
        previous_end = 0
        for k0, k1 in runs([k for k, _ in hits], MIN_NOTE_FRAMES):
            start, end = refine(spec, levels, k0, k1, previous_end)
            previous_end = k1 + 1
            notes.append((start, min(end, length), pitch, instrument_for(pitch)))
    previous_end = 0
    for k0, k1 in runs(noisy, MIN_HIT_FRAMES):
        start, end = refine(spec, list(spec.rms), k0, k1, previous_end)
        previous_end = k1 + 1
        notes.append((start, min(end, length), DRUM_PITCH, "drums"))
    return sorted((max(0.0, s), e, p, i) for s, e, p, i in notes if e > s)


def onsets(notes, merge=0.05):
    out = []
    for s in sorted(n[0] for n in notes):
        if not out or s - out[-1] > merge:
            out.append(s)
    return out


def grid_of_onsets(times):
    """(bpm, first downbeat, beats per bar, steady) from the spacing of at least two onsets."""
    gaps = np.diff(times)
    beat = float(np.median(gaps))
    bpm = 60.0 / beat
    while bpm < 70.0:
        bpm *= 2
    while bpm >= 180.0:
        bpm /= 2
    steady = bool(np.all(np.abs(gaps - beat) <= 0.08 * beat))
    return round(bpm, 2), round(times[0], 4), 4, steady
