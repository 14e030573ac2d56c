#!/usr/bin/python3
"""Reverb decay and filter references for the hall reverb.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  rt60 <key> <file> <rate> <channels>
      The file holds float32 samples (interleaved channels) of an impulse
      response. Schroeder backward integration of the summed channels' energy,
      a least-squares line through the -5 dB to -25 dB part of the decay
      curve, extrapolated to 60 dB: the RT60 in seconds.
  loop <key> <rate> <size_position> <time_position>
      The RT60 of the tank as a loop of delay lines: one pass through both
      halves takes 5142 c samples (c = (9 size + 1) rate / 44100) plus the
      block by which the cross-feed returns, and multiplies the signal by
      (L g2)^2 with L = 1.8 + 7.9 t^0.4 and g2 = 0.002 + 0.099 t^0.2.
  lowcut <key> <file_a> <file_b> <rate> <channels> <corner> <f1> <f2> ...
      Two impulse responses of the same network, b with the low cut at
      <corner> Hz and a with it at 20 Hz: the measured ratio |B/A| in dB at
      each frequency, then scipy's first-order high-pass s/(s + w) by the
      bilinear transform at <corner> over the same at 20 Hz.
"""
import sys

import numpy as np
from scipy import signal


def load(path, channels):
    data = np.fromfile(path, dtype='<f4').astype(np.float64)
    return data.reshape(-1, channels)


def rt60(path, rate, channels):
    x = load(path, channels)
    energy = np.sum(x * x, axis=1)
    edc = np.cumsum(energy[::-1])[::-1]
    edc_db = 10 * np.log10(edc / edc[0] + 1e-300)
    i0 = np.argmax(edc_db <= -5.0)
    i1 = np.argmax(edc_db <= -25.0)
    t = np.arange(i0, i1) / rate
    slope, _ = np.polyfit(t, edc_db[i0:i1], 1)
    return [-60.0 / slope]


def loop(rate, size, t):
    c = (9 * size + 1) * rate / 44100.0
    big_l = 1.8 + 7.9 * t ** 0.4
    g2 = 0.002 + 0.099 * t ** 0.2
    per_loop_db = -20 * np.log10((big_l * g2) ** 2)
    period = (np.floor(5142 * c) + 16) / rate
    return [60.0 / per_loop_db * period]


def highpass(corner, rate, freqs):
    w = 2 * np.pi * corner
    b, a = signal.bilinear([1.0, 0.0], [1.0, w], fs=rate)
    _, h = signal.freqz(b, a, worN=freqs, fs=rate)
    return np.abs(h)


def lowcut(path_a, path_b, rate, channels, corner, freqs):
    a = load(path_a, channels)[:, 0]
    b = load(path_b, channels)[:, 0]
    n = len(a)
    fa = np.fft.rfft(a)
    fb = np.fft.rfft(b)
    bins = np.fft.rfftfreq(n, 1.0 / rate)
    measured = []
    for f in freqs:
        k = int(np.argmin(np.abs(bins - f)))
        measured.append(20 * np.log10(np.abs(fb[k]) / np.abs(fa[k])))
    model = 20 * np.log10(highpass(corner, rate, freqs) / highpass(20.0, rate, freqs))
    return measured + list(model)


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            kind, key, args = words[0], words[1], words[2:]
            if kind == 'rt60':
                values = rt60(args[0], float(args[1]), int(args[2]))
            elif kind == 'loop':
                values = loop(float(args[0]), float(args[1]), float(args[2]))
            elif kind == 'lowcut':
                values = lowcut(args[0], args[1], float(args[2]), int(args[3]), float(args[4]),
                                [float(f) for f in args[5:]])
            else:
                raise SystemExit('unknown request ' + kind)
            print(key, ' '.join(repr(float(v)) for v in values))


if __name__ == '__main__':
    main()
