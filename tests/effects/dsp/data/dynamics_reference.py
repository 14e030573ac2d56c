#!/usr/bin/python3
"""Settled gains and static curves of the dynamics blocks, from their formulas.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  compressor_settle <key> <x> <m> <T> <k> <o>
      the settled gain of the logarithmic-mode compressor core for a steady
      detector level x: the attenuation a solves a = |k| (x m e^-a - T)
      (scipy.optimize.brentq) above the threshold, else rests at 1e-6; the
      gain is e^-a m o.
  compressor_linear_settle <key> <x> <m> <T> <o>
      linear mode holds the gained level at the threshold: T / x * o.
  limiter_settle <key> <v> <drive>
      the limiter core's attenuation s at rest, slow states equal to s:
      0.001 (v drive e^-5s - 0.8 - s) = (2.4545e-5 - 2e-5) s; gain
      e^-5s drive drive^-0.22.
  gate_settle <key> <p> <open> <floor> <exponent>
      the closing target (p/open)^exponent, or 0 below the floor.
  compressor_curve <key> <linear> <inputGain> <outputGain> <D> <k> <T>
  limiter_curve <key> <drive>
  gate_curve <key> <floor> <open> <exponent>
      120 (input dB, output dB) pairs of the static curve at whole dB from
      -98 to 25, averaged over five points.
"""
import math
import sys

import numpy as np
from scipy.optimize import brentq


def averaged5(static):
    levels = np.arange(-98.0, 26.0)
    c = np.array([static(x) for x in levels])
    out = []
    for j in range(120):
        out += [-96.0 + j, float(np.mean(c[j:j + 5]))]
    return out


def compressor_settle(x, m, t, k, o):
    level = x * m
    if level <= t:
        a = 1e-6
    else:
        f = lambda a: abs(k) * (level * math.exp(-a) - t) - a
        a = brentq(f, 0.0, abs(k) * level + 1.0, xtol=1e-14)
        a = max(a, 1e-6)
    return [math.exp(-a) * m * o]


def limiter_settle(v, drive):
    net_leak = 2.4545e-5 - 2e-5
    f = lambda s: 0.001 * max(v * drive * math.exp(-5 * s) - 0.8 - s, 0.0) - net_leak * s
    if f(0.0) <= 0.0:
        s = 0.0
    else:
        s = brentq(f, 0.0, 1000.0, xtol=1e-14)
    return [math.exp(-5 * s) * drive * drive ** -0.22]


def compressor_curve(linear, in_gain, out_gain, d, k, t):
    ti = 20 * math.log10(in_gain)
    to = 20 * math.log10(out_gain)

    def static(level):
        x = level + ti
        if x < d:
            y = x
        elif linear:
            y = d + (x - d) * 0.09
        else:
            kk = min(max(k, -5.0), -1.0)
            r = 1.0 / (0.6 - 0.4 * kk)
            if d > 0:
                s = r ** (d / 24 + 1) * 40 / math.sqrt(t)
            else:
                s = r ** (d / 75 + 1) * 40 - 1.2 * d
            y = d + (x - d) * s / (x + 80)
        return y + to
    return averaged5(static)


def limiter_curve(drive):
    threshold = 0.8
    d = 20 * math.log10(threshold)
    r = 1 / 2.6
    s = r ** (d / 24 + 1) * 40 / math.sqrt(threshold) if d > 0 else r ** (d / 75 + 1) * 40 - 1.2 * d
    di = 20 * math.log10(drive)
    do = 20 * math.log10(drive ** -0.22)

    def static(level):
        x = level + di
        y = d + (x - d) * s / (x + 80) if x >= d else x
        return y + do
    return averaged5(static)


def gate_curve(floor, open_, exponent):
    f = 20 * math.log10(floor)
    o = 20 * math.log10(open_)

    def static(level):
        if level <= f:
            return -120.0
        if level > o:
            return level
        return o + (level - o) / exponent
    return averaged5(static)


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            kind, key = words[0], words[1]
            p = [float(w) for w in words[2:]]
            if kind == 'compressor_settle':
                out = compressor_settle(*p)
            elif kind == 'compressor_linear_settle':
                x, m, t, o = p
                out = [t / x * o]
            elif kind == 'limiter_settle':
                out = limiter_settle(*p)
            elif kind == 'gate_settle':
                pk, open_, floor, exponent = p
                out = [(pk / open_) ** exponent if pk >= floor else 0.0]
            elif kind == 'compressor_curve':
                out = compressor_curve(bool(p[0]), *p[1:])
            elif kind == 'limiter_curve':
                out = limiter_curve(*p)
            elif kind == 'gate_curve':
                out = gate_curve(*p)
            else:
                raise SystemExit('unknown request ' + kind)
            print(key, ' '.join(repr(float(v)) for v in out))


main()
