"""Writes a mono 16-bit WAV of a small score, independently of the plug-in's code.

usage: make_score.py OUT.wav RATE SECONDS EVENT [EVENT...]
EVENT is "tone:PITCH:START:END" (a sine at the MIDI pitch, amplitude 0.3, 5 ms fades) or
"click:START" (a 10 ms burst of white noise, amplitude 0.8).
"""
import sys

import numpy as np
import soundfile as sf

out, rate, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
audio = np.zeros(int(round(rate * seconds)))
rng = np.random.default_rng(7)
fade = int(0.005 * rate)

for event in sys.argv[4:]:
    kind, *fields = event.split(":")
    if kind == "tone":
        pitch, start, end = int(fields[0]), float(fields[1]), float(fields[2])
        a, b = int(round(start * rate)), int(round(end * rate))
        t = np.arange(b - a) / rate
        tone = 0.3 * np.sin(2 * np.pi * 440.0 * 2 ** ((pitch - 69) / 12) * t)
        ramp = np.minimum(1.0, np.minimum(np.arange(b - a), np.arange(b - a)[::-1]) / fade)
        audio[a:b] += tone * ramp
    elif kind == "click":
        a = int(round(float(fields[0]) * rate))
        n = min(int(0.01 * rate), len(audio) - a)
        audio[a:a + n] += 0.8 * rng.uniform(-1, 1, n)
    else:
        sys.exit("unknown event " + event)

sf.write(out, np.clip(audio, -1, 1), rate, subtype="PCM_16")
