#!/usr/bin/python3
"""Hits in a render: the first sample of each hit and its peak level.

A hit is where the magnitude (the larger of the channels) first passes a
tenth of the render's peak, at least GAP frames after the last one.  Prints
one line per hit: frame, ms, peak dBFS.
usage: onsets.py FILE.wav [--gap 4800]
"""
import argparse
import numpy as np
from scipy.io import wavfile


def load(path):
    rate, data = wavfile.read(path)
    if data.dtype.kind == "i":
        data = data.astype(np.float64) / float(np.iinfo(data.dtype).max + 1)
    if data.ndim == 1:
        data = data[:, None]
    return rate, np.max(np.abs(data), axis=1)


def hits(mag, gap=4800, level=0.1):
    """Coarse hits: where the magnitude first passes LEVEL times the render's
    peak, at least GAP frames after the last hit."""
    found = []
    threshold = level * mag.max()
    i, n = 0, len(mag)
    while i < n:
        above = np.nonzero(mag[i:] > threshold)[0]
        if len(above) == 0:
            break
        j = i + int(above[0])
        found.append((j, mag[j:j + 2400].max()))
        i = j + gap
    return found


def main():
    p = argparse.ArgumentParser()
    p.add_argument("wav")
    p.add_argument("--gap", type=int, default=4800)
    a = p.parse_args()
    rate, mag = load(a.wav)
    for frame, peak in hits(mag, a.gap):
        print("%d %.3f %.2f" % (frame, 1000.0 * frame / rate, 20 * np.log10(peak)))


if __name__ == "__main__":
    main()
