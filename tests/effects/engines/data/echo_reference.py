#!/usr/bin/python3
"""References for the tape and filter echoes.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  period <key> <file> <channels> <start> <lo> <hi>
      The file holds float32 samples (interleaved); channel 0 from frame
      <start> on. The lag between <lo> and <hi> samples at which the signal
      best matches itself (normalized cross-correlation of the signal with
      its own later part): the spacing of the repeats.
  reverse <key> <in_file> <out_file> <channels> <start> <length> <first> <count>
      Segments of <length> samples counted from frame <start>, from segment
      <first> on: for each, the
      correlation of output segment k with the input segment k - 1 played
      backwards (numpy flip) and played forwards; then the gain of the
      output against the flipped input over the first eighth of the fade
      and over the segment's middle half, the fade being min(L/16, 896).
  flat <key> <rate> <b0> <b1> <a1> <c0> <c1> <d1>
      Two first-order sections y = b0 x + b1 x1 + a1 y1 in series: the
      largest and smallest magnitude of their product in dB from 20 Hz to
      0.45 rate (scipy freqz).
  syncdelay <key> <rate> <tempo>
      The stereo echo's synced delays in samples for its sixteen note
      lengths, from the decimals its description stores (whole notes):
      trunc(note * 240 / tempo * rate), in single precision in that order.
"""
import sys

import numpy as np
from scipy import signal


def load(path, channels):
    return np.fromfile(path, dtype='<f4').astype(np.float64).reshape(-1, channels)[:, 0]


def period(path, channels, start, lo, hi):
    x = load(path, channels)[start:]
    best, best_lag = -2.0, 0
    for lag in range(lo, hi + 1):
        a, b = x[:-lag], x[lag:]
        c = np.dot(a, b) / np.sqrt(np.dot(a, a) * np.dot(b, b) + 1e-30)
        if c > best:
            best, best_lag = c, lag
    return [best_lag, best]


def corr(a, b):
    return np.dot(a, b) / np.sqrt(np.dot(a, a) * np.dot(b, b) + 1e-30)


def gain(out, ref):
    return np.dot(out, ref) / (np.dot(ref, ref) + 1e-30)


def reverse(in_path, out_path, channels, start, length, first, count):
    x = load(in_path, channels)[start:]
    y = load(out_path, channels)[start:]
    fade = min(length // 16, 896)
    values = []
    for k in range(first, first + count):
        seg_out = y[k * length:(k + 1) * length]
        seg_in = x[(k - 1) * length:k * length]
        flipped = seg_in[::-1]
        mid = slice(length // 4, 3 * length // 4)
        values += [corr(seg_out[mid], flipped[mid]), corr(seg_out[mid], seg_in[mid]),
                   gain(seg_out[:fade // 8], flipped[:fade // 8]), gain(seg_out[mid], flipped[mid])]
    return values


def flat(rate, b0, b1, a1, c0, c1, d1):
    freqs = np.geomspace(20.0, 0.45 * rate, 400)
    _, h1 = signal.freqz([b0, b1], [1.0, -a1], worN=freqs, fs=rate)
    _, h2 = signal.freqz([c0, c1], [1.0, -d1], worN=freqs, fs=rate)
    db = 20 * np.log10(np.abs(h1 * h2))
    return [db.max(), db.min()]


# The sync note lengths of "DelayL BPM" and "DelayR BPM", in whole notes,
# stored as these decimals.
STEREO_ECHO_NOTES = [0.02083333, 0.03125, 0.046875, 0.04166667, 0.0625, 0.09375, 0.0833333, 0.125,
                     0.1875, 0.166667, 0.25, 0.375, 0.333333, 0.5, 0.75, 1.0]


def syncdelay(rate, tempo):
    f = np.float32
    return [int(f(f(f(note) * f(240.0)) / f(tempo)) * f(rate)) for note in STEREO_ECHO_NOTES]


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            kind, key, args = words[0], words[1], words[2:]
            if kind == 'period':
                values = period(args[0], int(args[1]), int(args[2]), int(args[3]), int(args[4]))
            elif kind == 'reverse':
                values = reverse(args[0], args[1], *[int(a) for a in args[2:7]])
            elif kind == 'flat':
                values = flat(*[float(a) for a in args])
            elif kind == 'syncdelay':
                values = syncdelay(float(args[0]), float(args[1]))
            else:
                raise SystemExit('unknown request ' + kind)
            print(key, ' '.join(repr(float(v)) for v in values))


if __name__ == '__main__':
    main()
