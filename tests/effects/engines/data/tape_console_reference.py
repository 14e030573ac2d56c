#!/usr/bin/python3
"""References for the console, tape machine, tube distortion and the two
convolution reverbs, from their descriptions, in float64 with numpy/scipy.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  sos <key> <rate> <sections> (b0 b1 b2 a1 a2)... <f1> ...
      |H| in dB of digital sections in series (feedback added, as stored),
      by scipy.signal.freqz.
  sineknee <key> <in> <out> <upper> <lower> <upperKnee> <lowerKnee>
      The sine-knee curve applied to the float32 input: the largest
      difference from the float32 output.
  crosstalk <key> <left> <right> <rate> <X> <hpHz> <echo>
      The right channel that the left output (float32) leaks into a silent
      right input: -X * (HP(left) + 0.4 * HP(left) delayed by echo samples),
      HP the bilinear first-order s/(s + w). Answers the error of the float32
      right output against it in dB below the model's energy, and the
      model's level at 1 kHz relative to the left's in dB.
  response <key> <file> <rate> <f1> ...
      |H| in dB of a float32 impulse response at the frequencies (freqz).
  hum <key> <left> <right> <rate> <f0>
      Amplitudes of f0 and its harmonics 2-4 in the left channel (projected
      on each exact frequency), the 60 Hz amplitude of left + right
      over that of left - right, and the correlation of the two channels
      above 2 kHz.
  tubetable <key> <type> <b>
      Drive factor, tube gain and bias factor of the tube distortion by
      numpy.interp of its tables at c = 9.9 b.
  tubecurve <key> <x> <y> <o> <w> <k3>
      The tube distortion's transfer curve (limits +-0.5) of the float32
      input: the largest difference from the float32 output.
  impulse <key> <response> <channels> <frames> <length> <out> <delay> [<rate>]
      The impulse reverb's response: the float32 response (frames per
      channel, interleaved, at 44.1 kHz) cut to trunc(frames * length),
      faded from trunc(0.5 length^2 frames) with ((count - i)/count)^p,
      times 0.08 and delayed by delay samples; at another host rate the cut
      response convolves a click delayed by delay samples as the convolver
      does (tests/effects/dsp/data/convolver_unit.py). The error of the
      float32 output (interleaved, same channels) in dB below the model's
      energy.
"""
import os
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'dsp', 'data'))
import convolver_unit  # noqa: E402


def load(path):
    return np.fromfile(path, dtype='<f4').astype(np.float64)


def err_db(got, want):
    n = min(len(got), len(want))
    e = np.sum((got[:n] - want[:n]) ** 2)
    r = np.sum(want[:n] ** 2)
    return 10 * np.log10(max(e, 1e-300) / max(r, 1e-300))


def sos(args):
    rate = float(args[0])
    n = int(args[1])
    coefs = [float(v) for v in args[2:2 + 5 * n]]
    freqs = [float(v) for v in args[2 + 5 * n:]]
    h = np.ones(len(freqs), dtype=complex)
    for k in range(n):
        b0, b1, b2, a1, a2 = coefs[5 * k:5 * k + 5]
        _, hk = signal.freqz([b0, b1, b2], [1.0, -a1, -a2], worN=freqs, fs=rate)
        h *= hk
    return 20 * np.log10(np.abs(h))


def sine_knee(x, upper, lower, uk, lk):
    y = x.copy()
    hi = x > uk
    ru = upper - uk
    y[hi] = np.where(x[hi] >= uk + ru * np.pi / 2, upper, uk + ru * np.sin((x[hi] - uk) / ru))
    lo = x < lk
    rl = lower - lk
    y[lo] = np.where(x[lo] <= lk + rl * np.pi / 2, lower, lk + rl * np.sin((x[lo] - lk) / rl))
    return y


def highpass(x, rate, hz):
    w = 2 * np.pi * hz
    k = 2 * rate
    b = np.array([k, -k]) / (k + w)
    a = np.array([1.0, (w - k) / (k + w)])
    return signal.lfilter(b, a, x)


def amplitude(x, rate, f):
    """Amplitude of the sinusoid of exactly f Hz (projection over the whole
    record, which holds many periods)."""
    n = np.arange(len(x))
    return 2 * np.abs(np.sum(x * np.exp(-2j * np.pi * f * n / rate))) / len(x)


TABLE_J = {0: [22.3, 16.9, 13.0, 11.2, 9.7, 8.4, 7.5, 4.6, 2.65, 1.57, 0.9],
           1: [72.8, 31.0, 17.8, 14.4, 11.4, 9.5, 7.8, 3.3, 1.8, 1.0, 0.64],
           2: [10.32, 3.72, 2.5, 1.75, 1.25, 1.0, 0.6, 0.45, 0.25, 0.13, 0.05],
           9: [51.6, 18.6, 12.5, 8.75, 6.25, 5.0, 3.0, 2.25, 1.25, 0.65, 0.25]}
TABLE_F = {0: [130, 129, 127, 126, 124, 123, 122, 114, 104, 93, 89],
           1: [94, 92, 89, 88, 86, 85, 84, 77, 69, 62, 58],
           2: [65, 44, 32, 28, 24, 20, 17, 7.3, 2.7, 1.0, 0.5]}
BIAS = {0: (0.5, 0.15), 1: (0.5, 0.3), 2: (0.6, 0.15), 8: (0.5, 0.15), 9: (0.6, 0.15)}


def tube_tables(t, b):
    j = TABLE_J.get(t, TABLE_J[1])
    f = TABLE_F[0] if t == 0 else (TABLE_F[2] if t in (2, 9) else TABLE_F[1])
    c = 9.9 * b
    bs, bo = BIAS.get(t, (0.6, 0.2))
    return [np.interp(c, np.arange(11), j), np.interp(c, np.arange(11), f), bs * b + bo]


def tube_curve(x, o, w, k3):
    us = o + (0.5 - o) * np.pi / 2
    ls = w + (-0.5 - w) * np.pi / 2
    y = x.copy()
    hi = x > o
    y[hi] = np.where(x[hi] >= us, 0.5, o + (0.5 - o) * np.sin((x[hi] - o) / (0.5 - o)))
    lo = x < w
    y[lo] = np.where(x[lo] > ls, w + (-0.5 - w) * np.sin((x[lo] - w) / (-0.5 - w)), -0.5 + k3 * (ls - x[lo]))
    return y


def impulse(args):
    resp = load(args[0])
    ch = int(args[1])
    n = int(args[2])
    length = float(args[3])
    out = load(args[4]).reshape(-1, ch)
    delay = int(args[5])
    resp = resp.reshape(n, ch)
    m = int(np.float32(n) * np.float32(length))
    d = int(np.float32(0.5) * np.float32(length) * np.float32(length) * np.float32(n))
    count = m - d
    p = min((1 - length) * 3 + 0.5, 2.0)
    cut = resp[:m].copy()
    cut[d:m] *= (((count - np.arange(count)) / count) ** p)[:, None]
    want = np.zeros_like(out)
    rate = float(args[6]) if len(args) > 6 else 44100.0
    if rate == 44100.0:
        k = min(m, len(out) - delay)
        want[delay:delay + k] = 0.08 * cut[:k]
    else:
        click = np.zeros(len(out))
        click[delay] = 1.0
        for c in range(ch):
            want[:, c] = 0.08 * convolver_unit.convolve(click, cut[:, c], 44100.0, rate)
    return [err_db(out[:, c], want[:, c]) for c in range(ch)]


def main():
    with open(sys.argv[1]) as f:
        lines = [l.split() for l in f if l.strip()]
    for words in lines:
        cmd, key, args = words[0], words[1], words[2:]
        if cmd == 'sos':
            vals = sos(args)
        elif cmd == 'sineknee':
            x = load(args[0])
            y = load(args[1])
            vals = [np.max(np.abs(y - sine_knee(x, *[float(v) for v in args[2:6]])))]
        elif cmd == 'crosstalk':
            left = load(args[0])
            right = load(args[1])
            rate, x, hz, echo = float(args[2]), float(args[3]), float(args[4]), int(args[5])
            h = highpass(left, rate, hz)
            model = -x * (h + 0.4 * np.concatenate([np.zeros(echo), h[:len(h) - echo]]))
            half = len(left) // 2
            level = 20 * np.log10(amplitude(model[half:], rate, 1000.0) / amplitude(left[half:], rate, 1000.0))
            vals = [err_db(right[half:], model[half:]), level]
        elif cmd == 'response':
            x = load(args[0])
            rate = float(args[1])
            _, h = signal.freqz(x, [1.0], worN=[float(v) for v in args[2:]], fs=rate)
            vals = 20 * np.log10(np.abs(h))
        elif cmd == 'hum':
            left = load(args[0])
            right = load(args[1])
            rate, f0 = float(args[2]), float(args[3])
            vals = [amplitude(left, rate, k * f0) for k in (1, 2, 3, 4)]
            vals.append(amplitude(left + right, rate, f0) / amplitude(left - right, rate, f0))
            hp = signal.butter(4, 2000.0, 'highpass', fs=rate, output='sos')
            vals.append(np.corrcoef(signal.sosfilt(hp, left), signal.sosfilt(hp, right))[0, 1])
        elif cmd == 'tubetable':
            vals = tube_tables(int(args[0]), float(args[1]))
        elif cmd == 'tubecurve':
            x = load(args[0])
            y = load(args[1])
            vals = [np.max(np.abs(y - tube_curve(x, float(args[2]), float(args[3]), float(args[4]))))]
        elif cmd == 'impulse':
            vals = impulse(args)
        else:
            vals = []
        print(key, ' '.join('%.9g' % v for v in vals))


if __name__ == '__main__':
    main()
