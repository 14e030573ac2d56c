#!/usr/bin/python3
"""References for the compander noise-reduction encoder, from its
description, in float64 with numpy and scipy.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  compander <key> <rate> <hz> <seconds> <amp1> <amp2> ...
      A sine of hz at each amplitude in turn, `seconds` each, through the
      compander channel: second-order 16 Hz high-pass (damping 1.2), first-
      order 16 Hz high-pass, pre-emphasis (0.42 s + 1000)/(0.42 s + 4000) x
      125660/(s + 125660), x4 (drive 1); then per sample y = G y, detector
      high-pass (16 Hz, damping 1.2) and weighting (0.0396 s + 400)/(0.0396 s
      + 3400) x s/(s + 314.15), F = max(ln(v^2 + 1e-7), -5), E moving by
      (F - E)^2 x attack when F > E else (F - E) x release (15 ms / 150 ms),
      G = exp(-E / 2) from the next sample; x 0.08. Filters by
      scipy.signal.bilinear of the analog prototypes. Answers the RMS in dB
      of the last quarter of each segment.
"""
import sys

import numpy as np
from scipy import signal


def highpass2(rate, hz, damping):
    w = 2 * np.pi * hz
    return signal.bilinear([1.0, 0.0, 0.0], [1.0, damping * w, w * w], rate)


def first_order_pair(rate, f1, f2):
    b = np.polymul(f1[0], f2[0])
    a = np.polymul(f1[1], f2[1])
    return signal.bilinear(b, a, rate)


def compander(rate, hz, seconds, amps):
    n = int(seconds * rate)
    t = np.arange(n * len(amps)) / rate
    env = np.repeat(np.array(amps, dtype=float), n)
    x = env * np.sin(2 * np.pi * hz * t)
    b, a = highpass2(rate, 16.0, 1.2)
    y = signal.lfilter(b, a, x)
    w = 2 * np.pi * 16.0
    b, a = signal.bilinear([1.0, 0.0], [1.0, w], rate)
    y = signal.lfilter(b, a, y)
    b, a = first_order_pair(rate, ([0.42, 1000.0], [0.42, 4000.0]), ([125660.0], [1.0, 125660.0]))
    y = 4.0 * signal.lfilter(b, a, y)
    hb, ha = highpass2(rate, 16.0, 1.2)
    wb, wa = first_order_pair(rate, ([0.0396, 400.0], [0.0396, 3400.0]), ([1.0, 0.0], [1.0, 314.15]))
    hb, ha = [list(c / ha[0]) for c in (hb, ha)]
    wb, wa = [list(c / wa[0]) for c in (wb, wa)]
    hx, hy, wx, wy = [0.0, 0.0], [0.0, 0.0], [0.0, 0.0], [0.0, 0.0]
    attack = 1.0 - 2.7185 ** (-66.6666718 / rate)
    release = 1.0 - 2.7185 ** (-6.66666651 / rate)
    e = -5.0
    g = np.exp(2.5)
    out = np.empty_like(y)
    yl = y.tolist()
    for i in range(len(yl)):
        s = g * yl[i]
        out[i] = s
        h = hb[0] * s + hb[1] * hx[0] + hb[2] * hx[1] - ha[1] * hy[0] - ha[2] * hy[1]
        hx, hy = [s, hx[0]], [h, hy[0]]
        v = wb[0] * h + wb[1] * wx[0] + wb[2] * wx[1] - wa[1] * wy[0] - wa[2] * wy[1]
        wx, wy = [h, wx[0]], [v, wy[0]]
        f = max(np.log(v * v + 1e-7), -5.0)
        if f > e:
            e += (f - e) ** 2 * attack
        else:
            e += (f - e) * release
        g = np.exp(-0.5 * e)
    out *= 0.08
    levels = []
    for k in range(len(amps)):
        seg = out[k * n + 3 * n // 4:(k + 1) * n]
        levels.append(20 * np.log10(np.sqrt(np.mean(seg * seg))))
    return levels


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            p = line.split()
            if not p:
                continue
            if p[0] == 'compander':
                v = compander(float(p[2]), float(p[3]), float(p[4]), [float(x) for x in p[5:]])
            else:
                raise SystemExit('unknown request ' + p[0])
            print(p[1], ' '.join(repr(float(x)) for x in v))


if __name__ == '__main__':
    main()
