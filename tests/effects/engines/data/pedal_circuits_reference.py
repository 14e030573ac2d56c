#!/usr/bin/python3
"""The pedal drive circuits' knob laws, transcribed on their own (scipy).

One request per line, "KEY TYPE KNOB N RATE", KNOB 0 drive, 1 tone, 2 level,
3 control 3, 9 the fixed sections; one answer line per request:

  KEY gain g  (the target the knob sets; NaN when it sets none)
      then for each section the knob designs by a plain bilinear transform:
      cascade index b0 b1 b2 a1 a2, feedback coefficients with the sign that
      adds (y = ... + a1*y[n-1] + a2*y[n-2])
"""
import math
import sys

import numpy as np
from scipy import signal

A, B, C = 0, 1, 2


def analog(b2, b1, b0, a2, a1, a0, fs):
    b, a = signal.bilinear([b2, b1, b0], [a2, a1, a0], fs)
    b = np.concatenate([np.zeros(3 - len(b)), b]) if len(b) < 3 else b
    return [b[0] / a[0], b[1] / a[0], b[2] / a[0], -a[1] / a[0], -a[2] / a[0]]


def first(b1, b0, a1, a0, fs):
    b, a = signal.bilinear([b1, b0], [a1, a0], fs)
    return [b[0] / a[0], b[1] / a[0], 0.0, -a[1] / a[0], 0.0]


def hp1(f, fs):
    w = 2 * math.pi * f
    return first(1.0, 0.0, 1.0, w, fs)


def lpb(f, fs):
    w = 2 * math.pi * f
    return first(0.0, w, 1.0, w, fs)


FIXED = {
    1: lambda fs: [(A, 0, analog(0.18287, 1932.16, 2431660, 1, 13537, 2970000, fs))],
    2: lambda fs: [(A, 0, analog(0, 17592.4, 0, 1, 17843.72, 4421322, fs)), (B, 2, hp1(40, fs))],
    5: lambda fs: [(A, 0, analog(0.00676, 247.32, 41020, 0.0565, 183.0014, 2051000, fs)), (A, 2, hp1(105, fs)),
                   (B, 2, hp1(40, fs))],
    7: lambda fs: [(A, 0, analog(0, 10681.1, 0, 1, 11309.4, 6710935, fs))],
    8: lambda fs: [(B, 2, hp1(40, fs))],
    10: lambda fs: [(A, 0, analog(0, 43352.7, 0, 1, 43949.586, 25876576, fs))],
    11: lambda fs: [(A, 2, hp1(35, fs))],
    13: lambda fs: [(A, 2, hp1(723, fs)), (A, 3, hp1(88, fs))],
    14: lambda fs: [(A, 2, hp1(310, fs))],
    15: lambda fs: [(A, 2, hp1(220, fs)), (B, 0, lpb(1700, fs))],
    16: lambda fs: [(A, 2, hp1(102.6, fs))],
    17: lambda fs: [(A, 0, hp1(42.6, fs)), (B, 0, hp1(720, fs))],
}


def law(t, knob, n, fs):
    """(gain target or None, [(cascade, k, coefficients)]); knob 9: the fixed
    sections of a new engine."""
    nan = None
    if knob == 9:
        return nan, FIXED[t](fs)
    if t == 1 and knob == 0:
        return 10 ** (1.11 * n + 1.52), [(A, 2, hp1(560 - 260 * n, fs)), (B, 2, lpb(3200 - 1840 * n, fs))]
    if t == 1 and knob == 1:
        d = n ** 0.2
        return nan, [(B, 0, analog(5.6447997e-9 * d, 1.8e-4 * d + 3.136e-5, 1, 1.1289599e-8, 0.00040624, 2, fs))]
    if t == 2 and knob == 0:
        e = 10 ** (2.3 * n)
        return 1.667 * e, [(A, 2, hp1(max(3.6 * e, 45), fs))]
    if t == 3 and knob == 0:
        r = 1420.2899 * (70 ** n - 1) + 1000
        g = r / 47
        return 1.667 * g, [(A, 0, analog(6.2763794e-9 * r + 2.7214878e-7, 6.9e-6 * r + 0.0027354, 1,
                                         2.7214878e-7 * g, 0.0027354 * g, g, fs)),
                           (A, 2, lpb(723452860 / r, fs))]
    if t == 3 and knob == 1:
        a = 70 ** ((1 - n) ** 0.4) - 1
        return nan, [(B, 2, first(0, 1e6, 4.686957 * a + 11.55, 1420.2899 * a + 1003500, fs))]
    if t == 5 and knob == 0:
        p = 1 / (1e-4 * n + 1e-5)
        return 875.17505 * 10 ** n, [(A, 1, analog(0, 0, 4253.591 * p, 1, p + 4253.591, 4253.591 * p, fs))]
    if t == 5 and knob == 1:
        m = min(n, 0.94)
        u, v = 1e5 * m, 1e5 * (1 - m)
        P, Q = (v + 22000) * u, (u + 22000) * v
        return nan, [(C, 2, analog(1.551e-11 * P + 0.1551, 3.3e-7 * P + 37.7, 1e5, 1.551e-11 * Q + 0.1551,
                                   3.3e-7 * Q + 37.7, 1e5, fs))]
    if t == 5 and knob == 3:
        w = 80000 * (n - 0.5)
        a, b = 50000 + w, 50000 - w
        return nan, [(C, 1, first(8.2e-9 * (b + 22000) * a + 1.312, 1e5, 8.2e-9 * (a + 22000) * b + 1.312, 1e5, fs))]
    if t == 7 and knob == 0:
        return 1.667 * 10 ** (2 * n + 0.1), []
    if t == 7 and knob == 1:
        d = 50000 * (1 - n ** 0.2)
        e = 54700 - d
        return nan, [(B, 0, analog(0.3141 * e + 0.0069795 * d + 153.549, 297.07425 * d + 8651000 + 300.34125 * e,
                                   9.00225e10, (6.98e-6 * e + 0.3174897) * d + 0.3140775 * e + 153.549,
                                   (0.00667425 * e + 445.57755) * d + 2415.3413 * e + 102744630,
                                   2022500 * e + 1.350235e11, fs))]
    if t == 8 and knob == 0:
        g = min(1 / (2.5e-5 * n + 2.5e-7), 125660)
        return 93.352005 * (n / (1.047 - n) + 1), [(A, 0, analog(0, g, 0, 1, g + 4649.42, 4649.42 * g, fs))]
    if t == 8 and knob == 1:
        a, d = 20000 * n, 20000 * (1 - n)
        return nan, [(B, 0, analog(0.0102 * a, 19.8 * d + 14.96 * a + 134640, 1e5 * d + 6.8e8,
                                   (2.1111e-7 * a + 0.0211) * d + 0.0216 * a + 52.001,
                                   (0.0011 * a + 116.7511) * d + 121.4182 * a + 828310,
                                   (d + 106800) * a + 109000 * d + 1.6412e9, fs))]
    if t == 10 and knob == 0:
        return 0.25 * 10 ** (n + 1.875), []
    if t == 10 and knob == 1:
        u = 1e5 * n ** 0.4
        e = 1e5 - u
        return nan, [(B, 0, analog(0.189 * u + 1215 + 0.0675 * e, 450 * e + 6390000, 0,
                                   (6.48e-7 * e + 0.2933) * u + 0.296 * e + 2197.8,
                                   (0.0032 * e + 1472) * u + 1468.5 * e + 27452800, 32000 * e + 1.472e10, fs))]
    if t == 11 and knob == 0:
        a = 5e5 * (1 - n) + 47000
        b = 1e6 / a + 1
        return 1.66667 * b, [(A, 0, first(5e-8 * a + 0.05, 1, 5e-8 * a * b, b, fs))]
    if t == 12 and knob == 0:
        r = 34930 * (15 ** n - 1) + 6790
        g = r / 1640
        return 0.667 * g, [(A, 1, analog(4.18528e-10 * r + 2.21892e-7, 2.282e-6 * r + 0.00336724, 1,
                                         2.21892e-7 * g, 0.00336724 * g, g, fs))]
    if t == 13 and knob == 0:
        return 14.893618 * (15 ** n - 1) + 9.148936, []
    if t == 13 and knob == 1:
        r = 312.46378 * (70 ** (0.98 * n + 0.01) - 1) + 220
        q = 22000 - r
        s = r + q
        return nan, [(B, 0, analog(2.7e-8 * (r * q + 470 * s), 1e4 * ((1e-4 + 1.269e-5) * s + 2.7e-8 * r * q + 2.7e-4 * r),
                                   1e4 * s, 4.86e-8 * (r * q + 470 * s),
                                   470 * 5.4e-4 * (r + q) + 2.7 * q + 5.4e-4 * r * q + 1.8 * s, 2e4 * s, fs)),
                     (B, 2, hp1(11, fs))]
    if t == 14 and knob == 0:
        return 55.555557 * n + 0.8888889, []
    if t == 14 and knob == 2:
        return nan, [(B, 2, hp1(60 * n + 100, fs))]
    if t == 15 and knob == 0:
        return 35.714287 * n * n + 3.357143, []
    if t == 16 and knob == 1:
        d = n ** 1.4
        return nan, [(B, 0, analog(3.445288e-6 * d + 3.5156e-8, 0.01034, 0, 7.3603877e-7 * d + 3.3121746e-6,
                                   3.332e-4 * d + 0.0037084, 1, fs))]
    if t == 16 and knob == 2:
        r1 = 700 * (6 ** n - 1) + 50
        r2 = 5000 - r1
        return nan, [(B, 1, first(51.699997, 0, 4.7e-7 * r1 * r2 + 0.01034 * (r1 + r2), r1 + r2, fs))]
    if t == 17 and knob == 0:
        return 3.4482758 * (30 ** n - 1), []
    if t == 18 and knob == 0:
        return 0.6896552 * (30 ** n - 1), []
    if t == 18 and knob == 1:
        return nan, [(A, 0, hp1(32 * 30 ** n, fs))]
    raise SystemExit('no law for type %d knob %d' % (t, knob))


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            key, t, knob, n, fs = w[0], int(w[1]), int(w[2]), float(w[3]), float(w[4])
            gain, sections = law(t, knob, n, fs)
            values = [float('nan') if gain is None else gain]
            for cascade, k, coeffs in sections:
                values += [cascade, k] + list(coeffs)
            print(key, ' '.join(repr(float(v)) for v in values))


main()
