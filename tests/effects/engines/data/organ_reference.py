#!/usr/bin/python3
"""Spectral measurements of the tone-wheel organ's output, in float64 with
numpy.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  peak <key> <file> <rate> <lo> <hi>
      The frequency (Hz) and level (dB, relative to the strongest bin of the
      whole spectrum) of the largest spectral peak between lo and hi Hz of a
      float32 file: Blackman-Harris window, the peak's frequency refined by
      a parabola through the log magnitudes of its bin and its neighbours.
"""
import sys

import numpy as np
from scipy.signal import get_window


def spectrum(path):
    x = np.fromfile(path, dtype=np.float32).astype(np.float64)
    x = x - np.mean(x)
    return np.abs(np.fft.rfft(x * get_window("blackmanharris", len(x), fftbins=False))), len(x)


def peak(args):
    path, rate, lo, hi = args[0], float(args[1]), float(args[2]), float(args[3])
    mag, n = spectrum(path)
    bins = np.arange(len(mag)) * rate / n
    inside = np.nonzero((bins >= lo) & (bins <= hi))[0]
    k = inside[np.argmax(mag[inside])]
    a, b, c = np.log(mag[k - 1:k + 2] + 1e-300)
    offset = 0.5 * (a - c) / (a - 2 * b + c)
    return [(k + offset) * rate / n, 20 * np.log10(mag[k] / np.max(mag))]


def main():
    for line in open(sys.argv[1]):
        words = line.split()
        if not words:
            continue
        kind, key, args = words[0], words[1], words[2:]
        values = {"peak": peak}[kind](args)
        print(key, " ".join(repr(float(v)) for v in values))


if __name__ == "__main__":
    main()
