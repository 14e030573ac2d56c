#!/usr/bin/python3
"""Magnitudes of the bass amplifier's recorded sine sweeps and of its
small-signal model.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  measure <key> <file> <rate> <amplitude> <f1> <f2> ...
      The file holds float32 samples: one equal segment per frequency, in
      order. Each segment's amplitude at its frequency (least squares on sine,
      cosine and offset) relative to <amplitude>, in dB.
  model <key> <rate> <gain> <master> <bass> <treble> <f1> <f2> ...
      The gain at each frequency, in dB, of the amplifier at small signals
      with the midrange knob centred and both Ultra switches off, built from
      the amplifier's description: input gain (15^p - 1) 0.63 + 0.09, a 10 Hz
      first-order high-pass, output gain (15^p - 1) 0.056 + 0.008, the bass
      and treble shelves (first-order corners: bass 40 Hz, gain
      10^((p - 0.5) 2.2) or 10^(1.5 p - 0.75); treble gain c = 10^(1.8 p - 0.9)
      at 250 c or 250 / c Hz; a boost has its pole at the corner, a cut its
      zero), and two 36 Hz second-order high-passes with damping 1.42; every
      section by the bilinear transform without prewarping. Knob positions
      are 0..1.
"""
import sys

import numpy as np
from scipy import signal


def measure(path, rate, amplitude, freqs):
    data = np.fromfile(path, dtype='<f4').astype(np.float64)
    n = len(data) // len(freqs)
    out = []
    for k, f in enumerate(freqs):
        seg = data[k * n:(k + 1) * n]
        t = np.arange(n) / rate
        basis = np.column_stack([np.sin(2 * np.pi * f * t), np.cos(2 * np.pi * f * t), np.ones(n)])
        coef, *_ = np.linalg.lstsq(basis, seg, rcond=None)
        out.append(20 * np.log10(np.hypot(coef[0], coef[1]) / amplitude))
    return out


def first_order_shelf(corner_hz, gain, low):
    w = 2 * np.pi * corner_hz
    if low:   # gain at DC, 1 at high frequencies
        return ([1.0, w * gain], [1.0, w]) if gain >= 1 else ([1.0, w], [1.0, w / gain])
    # 1 at DC, gain at high frequencies
    return ([gain, w], [1.0, w]) if gain >= 1 else ([gain, gain * w], [1.0, gain * w])


def model(rate, p_gain, p_master, p_bass, p_treble, freqs):
    g_in = (15 ** p_gain - 1) * 0.63 + 0.09
    g_out = (15 ** p_master - 1) * 0.056 + 0.008
    bass = 10 ** ((p_bass - 0.5) * 2.2) if p_bass >= 0.5 else 10 ** (p_bass * 1.5 - 0.75)
    c = 10 ** (p_treble * 1.8 - 0.9)
    corner = 250 * c if p_treble >= 0.5 else 250 / c
    analog = [([1.0, 0.0], [1.0, 2 * np.pi * 10])]
    if abs(bass - 1) > 1e-3 or abs(c - 1) > 1e-3:
        analog.append(first_order_shelf(40.0, bass, True))
        analog.append(first_order_shelf(corner, c, False))
    w36 = 2 * np.pi * 36
    analog += [([1.0, 0.0, 0.0], [1.0, 1.42 * w36, w36 * w36])] * 2
    h = np.full(len(freqs), g_in * g_out, dtype=complex)
    for b, a in analog:
        bz, az = signal.bilinear(b, a, rate)
        _, hz = signal.freqz(bz, az, worN=np.asarray(freqs, dtype=float), fs=rate)
        h *= hz
    return list(20 * np.log10(np.abs(h)))


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            if words[0] == 'measure':
                key, path, rate, amplitude = words[1], words[2], float(words[3]), float(words[4])
                values = measure(path, rate, amplitude, [float(x) for x in words[5:]])
            else:
                key = words[1]
                rate, g, m, b, t = (float(x) for x in words[2:7])
                values = model(rate, g, m, b, t, [float(x) for x in words[7:]])
            print(key, ' '.join(repr(float(v)) for v in values))


main()
