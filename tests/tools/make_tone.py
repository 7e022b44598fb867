"""Writes a test WAV of sine tones, one frequency per channel: amplitude 0.5, phase 0.

usage: make_tone.py OUT.wav RATE SECONDS FREQ[,FREQ...]
Written by libsndfile (python3-soundfile) as 16-bit PCM, independently of the plug-in's code.
"""
import sys

import numpy as np
import soundfile as sf

out, rate, seconds, freqs = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
n = np.arange(int(round(rate * seconds)))
channels = [0.5 * np.sin(2 * np.pi * float(f) * n / rate) for f in freqs.split(",")]
sf.write(out, np.stack(channels, axis=1), rate, subtype="PCM_16")
