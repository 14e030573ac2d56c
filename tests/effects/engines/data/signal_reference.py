#!/usr/bin/python3
"""Measurements of rendered signals, from numpy and scipy alone.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers. Signals are raw float32
files, channels interleaved.

  true_peak <key> <file> <channels>
      -> sample peak dB, true peak dB (4x oversampled by scipy's polyphase
         resampler, as ITU-R BS.1770 reads it), over all channels
  splatter <key> <file> <rate> <tone Hz> <centre sample> <length> <guard Hz>
      -> the largest spectral level farther than guard Hz from the tone,
         relative to the tone's peak, in dB: a Blackman-Harris window of
         `length` samples centred on the step
  tone_and_rest <key> <file> <rate> <tone Hz> <centre sample> <length> <guard Hz> <lowest Hz>
      -> the same window's peak level within guard Hz of the tone and its
         largest level farther away and above the lowest frequency, both in
         dB of the window's own scale, for comparing runs with each other
"""
import sys

import numpy as np
from scipy import signal


def read(path, channels):
    x = np.fromfile(path, dtype=np.float32).astype(np.float64)
    return x.reshape(-1, channels)


def true_peak(args):
    path, channels = args[0], int(args[1])
    x = read(path, channels)
    sample = np.max(np.abs(x))
    up = signal.resample_poly(x, 4, 1, axis=0)
    true = np.max(np.abs(up))
    return [20 * np.log10(sample), 20 * np.log10(true)]


def splatter(args):
    path, rate, tone, centre, length, guard = args[0], float(args[1]), float(args[2]), int(args[3]), int(args[4]), float(args[5])
    x = read(path, 1)[:, 0]
    part = x[centre - length // 2:centre + length // 2]
    window = signal.windows.blackmanharris(len(part))
    spectrum = np.abs(np.fft.rfft(part * window))
    freqs = np.fft.rfftfreq(len(part), 1.0 / rate)
    peak = np.max(spectrum)
    away = spectrum[np.abs(freqs - tone) > guard]
    return [20 * np.log10(np.max(away) / peak)]


def tone_and_rest(args):
    path, rate, tone, centre, length, guard = args[0], float(args[1]), float(args[2]), int(args[3]), int(args[4]), float(args[5])
    lowest = float(args[6])
    x = read(path, 1)[:, 0]
    part = x[centre - length // 2:centre + length // 2]
    window = signal.windows.blackmanharris(len(part))
    spectrum = np.abs(np.fft.rfft(part * window)) + 1e-30
    freqs = np.fft.rfftfreq(len(part), 1.0 / rate)
    near = np.abs(freqs - tone) <= guard
    rest = ~near & (freqs >= lowest)
    return [20 * np.log10(np.max(spectrum[near])), 20 * np.log10(np.max(spectrum[rest]))]


COMMANDS = {"true_peak": true_peak, "splatter": splatter, "tone_and_rest": tone_and_rest}

with open(sys.argv[1]) as requests:
    for line in requests:
        words = line.split()
        if not words:
            continue
        values = COMMANDS[words[0]](words[2:])
        print(words[1], " ".join(repr(float(v)) for v in values))
