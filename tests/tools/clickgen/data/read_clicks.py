#!/usr/bin/python3
"""Reads the click sounds of a folder with scipy and prints one line per
sound, in the engine's order (Click1_Hard, Click1_Soft, ... Click11_Soft):

    name rate channels bits frames peak head_rms tail_rms centroid

peak is the largest |sample| as a fraction of full scale, head_rms and
tail_rms the RMS of the first and the last tenth of the sound, centroid the
spectral centroid in Hz. A last line "distinct <r>" gives the largest
correlation between two different sounds of the same hardness.
"""
import sys

import numpy as np
from scipy.io import wavfile

folder = sys.argv[1]
sounds = {}
for number in range(1, 12):
    for hardness in ("Hard", "Soft"):
        name = "Click%d_%s" % (number, hardness)
        rate, data = wavfile.read("%s/%s.wav" % (folder, name))
        channels = 1 if data.ndim == 1 else data.shape[1]
        bits = data.dtype.itemsize * 8
        x = data.astype(np.float64) / 32768.0
        tenth = max(1, len(x) // 10)
        spectrum = np.abs(np.fft.rfft(x, 8192))
        freqs = np.fft.rfftfreq(8192, 1.0 / rate)
        centroid = float((spectrum * freqs).sum() / spectrum.sum())
        print("%s %d %d %d %d %.5f %.5f %.5f %.0f" % (
            name, rate, channels, bits, len(x), np.abs(x).max(),
            np.sqrt((x[:tenth] ** 2).mean()), np.sqrt((x[-tenth:] ** 2).mean()), centroid))
        sounds[name] = x
worst = 0.0
for hardness in ("Hard", "Soft"):
    for a in range(1, 12):
        for b in range(a + 1, 12):
            x = sounds["Click%d_%s" % (a, hardness)]
            y = sounds["Click%d_%s" % (b, hardness)]
            n = min(len(x), len(y))
            r = abs(np.corrcoef(x[:n], y[:n])[0, 1])
            worst = max(worst, r)
print("distinct %.3f" % worst)
