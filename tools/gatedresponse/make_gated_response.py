#!/usr/bin/python3
"""Generates the built-in two-channel response of the gated reverb.

A gated reverb sounds like a dense burst of diffuse reflections that stops
abruptly. Each channel is made of its own seeded white noise (the two
channels draw independent noise, so they are decorrelated) shaped by an
envelope:

  - silence before sample 1900, then a raised-cosine rise to full level at
    sample 2600 (the burst's fast onset);
  - a plateau from 2600 to 10240 that sags gently (a linear fall to 0.7);
  - a steep raised-cosine fall from 10240 to 11800, then silence;

and a gentle low-pass (second-order Butterworth at 9 kHz, run forwards and
backwards so that it moves nothing in time). The onset is then marked: the
largest magnitude of each channel is placed at the channel's peak sample
(left +3.04713 at 2546, right -3.42004 at 2436) and everything else is
scaled so that the plateau's samples stay below 40 % of that peak.

Writes response.bin (2 x 16384 little-endian float32, left first) into the
folder given on the command line (default: resources/NonlinearReverb of the
source tree). `--check FILE` prints the checks of an existing file instead,
one line each: "peak <channel> <index> <value>", "energy <share of the energy
between samples 2048 and 10240>", "tail <dB re peak of the largest sample
after 14336>", "correlation <inter-channel correlation>". Everything is
float64 until the final float32; the output depends only on this script
(seed 55).
"""
import os
import sys

import numpy as np
from scipy import signal

RATE = 44100.0
LENGTH = 16384
SEED = 55
RISE = (1900, 2600)
PLATEAU_END = 10240
FALL_END = 11800
LOWPASS_HZ = 9000.0
PEAKS = [(2546, 3.04713), (2436, -3.42004)]
PLATEAU_SHARE = 0.4


def envelope():
    n = np.arange(LENGTH, dtype=np.float64)
    env = np.zeros(LENGTH)
    a, b = RISE
    rise = (n >= a) & (n < b)
    env[rise] = 0.5 - 0.5 * np.cos(np.pi * (n[rise] - a) / (b - a))
    plateau = (n >= b) & (n < PLATEAU_END)
    env[plateau] = 1.0 - 0.3 * (n[plateau] - b) / (PLATEAU_END - b)
    fall = (n >= PLATEAU_END) & (n < FALL_END)
    env[fall] = 0.7 * (0.5 + 0.5 * np.cos(np.pi * (n[fall] - PLATEAU_END) / (FALL_END - PLATEAU_END)))
    return env


def make():
    rng = np.random.default_rng(SEED)
    env = envelope()
    sos = signal.butter(2, LOWPASS_HZ / (RATE / 2), output='sos')
    channels = []
    for at, value in PEAKS:
        x = signal.sosfiltfilt(sos, rng.standard_normal(LENGTH)) * env
        x[env == 0.0] = 0.0
        x *= PLATEAU_SHARE * abs(value) / np.max(np.abs(x))
        x[at] = value
        channels.append(x.astype('<f4'))
    return np.concatenate(channels)


def check(path):
    data = np.fromfile(path, dtype='<f4').astype(np.float64)
    left, right = data[:LENGTH], data[LENGTH:]
    for c, x in enumerate((left, right)):
        i = int(np.argmax(np.abs(x)))
        print('peak', c, i, repr(float(np.float32(x[i]))))
    energy = np.sum(left ** 2) + np.sum(right ** 2)
    inside = np.sum(left[2048:10240] ** 2) + np.sum(right[2048:10240] ** 2)
    print('energy', inside / energy)
    peak = max(np.max(np.abs(left)), np.max(np.abs(right)))
    tail = max(np.max(np.abs(left[14336:])), np.max(np.abs(right[14336:])))
    print('tail', 20 * np.log10(max(tail, 1e-30) / peak))
    print('correlation', float(np.corrcoef(left, right)[0, 1]))


def main(argv):
    if len(argv) == 3 and argv[1] == '--check':
        check(argv[2])
        return 0
    folder = argv[1] if len(argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'NonlinearReverb')
    make().tofile(os.path.join(folder, 'response.bin'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
