#!/usr/bin/python3
"""What a rack slot plays for an impulse response read from a WAV file,
from scipy's WAV reader and numpy's convolution.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers. Signals are raw float32
files, mono.

  cabinet <key> <wav> <input> <output> <latency>
      The cabinet's response: the WAV's first channel as a 44.1 kHz response
      without its last sample, scaled so that its whole 16-sample blocks
      (those that end before the last sample) hold an energy of 0.0625. The
      input convolved with it and delayed by <latency> samples is compared
      with the output from 0.1 s on:
      -> the least-squares gain of the reference in the output (dB), and the
         rest the reference does not explain, relative to the output (dB)
"""
import sys

import numpy as np
from scipy.io import wavfile


def first_channel(path):
    rate, x = wavfile.read(path)
    if x.dtype == np.int16:
        x = x / 32768.0
    elif x.dtype == np.int32:
        x = x / 2147483648.0
    x = np.asarray(x, dtype=np.float64)
    return rate, x if x.ndim == 1 else x[:, 0]


def cabinet(args):
    wav, inp, out, latency = args[0], args[1], args[2], int(args[3])
    rate, h = first_channel(wav)
    assert rate == 44100
    h = h[:-1]
    whole = 16 * ((len(h) - 17) // 16 + 1)
    h = h * (0.25 / np.sqrt(np.sum(h[:whole] ** 2)))
    x = np.fromfile(inp, dtype=np.float32).astype(np.float64)
    y = np.fromfile(out, dtype=np.float32).astype(np.float64)
    ref = np.convolve(x, h)[:len(y)]
    ref = np.concatenate([np.zeros(latency), ref])[:len(y)]
    start = int(0.1 * rate)
    r, o = ref[start:], y[start:]
    gain = np.dot(r, o) / np.dot(r, r)
    rest = o - gain * r
    return [20 * np.log10(gain), 10 * np.log10(np.sum(rest ** 2) / np.sum(o ** 2))]


COMMANDS = {"cabinet": cabinet}

with open(sys.argv[1]) as requests:
    for line in requests:
        words = line.split()
        if not words:
            continue
        values = COMMANDS[words[0]](words[2:])
        print(words[1], " ".join(repr(float(v)) for v in values))
