#!/usr/bin/python3
"""Per-sample gain traces of the vintage compressor cells, rewritten from
their circuit descriptions in float64 Python.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then the gain of every sample.

Every request carries the smoothed gain that the cell applies as "current
target" (4 % of the way per block, taken sample by sample: the distance
shrinks by 0.96^(1/16) each sample; snapped to 0 below 1e-6), the
filter coefficients of the detector path as the designs made them (the
designs are not what is under test here), then the sample count and the
samples of one or two input signals.

  fet <key> <fs> <signals> <attackPos> <releasePos> <ratio> <revision>
      <current> <target> <b0> <b1> <a1> <n> <x0...> [<x1...>]
      The FET compressor channel: the gain b/(100 E^2 + 1) of each sample,
      E the capacitor envelope charged by the rectified, offset and scaled
      detector signal after the gain element (feedback).
  varimu <key> <fs> <model> <timeConstant> <inputGain> <threshold> <dc>
      <current> <target> <b0> <b1> <a1> <n> <x...>
      The variable-mu channel: b h per sample, h = max((1 - 10 V) g, 0.001),
      V the main capacitor of a network of up to three.
  opto <key> <fs> <model> <timeScale> <limit> <peakReduction> <current>
      <target> <b0> <b1> <b2> <a1> <a2> <signals> <n> <x0...> [<x1...>]
      The optical cell: the divider gain of the photoresistor lit by the
      panel, whose drive follows the detector with a light-dependent release.
"""
import math
import sys

import numpy as np

F32 = np.float32


class Smoothed:
    def __init__(self, current, target):
        self.current, self.target = current, target

    def ramp(self):
        """The gains of the next 16 samples."""
        distance = self.current - self.target
        gains = []
        for i in range(16):
            g = self.target + distance * 0.96 ** ((i + 1) / 16)
            gains.append(0.0 if abs(g) < 1e-6 else g)
        self.current = gains[-1]
        return gains


def first_order(x, b0, b1, a1):
    y = np.zeros(len(x))
    x1 = y1 = 0.0
    for i, v in enumerate(x):
        y1 = b0 * v + b1 * x1 + a1 * y1
        x1 = v
        y[i] = y1
    return y


def biquad(x, b0, b1, b2, a1, a2):
    y = np.zeros(len(x))
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        out = b0 * v + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, out
        y[i] = out
    return y


def fet(fs, signals, attack_pos, release_pos, ratio, revision, gain, coeffs, xs):
    offsets = {0: (-0.32, 1.0), 1: (-0.38, 10 ** (6 / 20)), 2: (-0.41, 10 ** (10 / 20)),
               3: (-0.48, 10 ** (14 / 20)), 4: (-0.53, 10 ** (21 / 20))}
    offset, scale = offsets.get(ratio, offsets[0])
    # Release pot 50k .. 4.95M with 270k across the rest of a 5M track.
    r = (30 ** release_pos - 1) * 168965.52 + 50000
    rest = 5e6 - r
    r_release = rest * 270000 / (rest + 270000) + r
    # Attack pot 0 .. 24.5k, the rest of 24.75k across 470 ohms, plus the series resistor.
    a = (30 ** attack_pos - 1) * 844.8276
    series = {0: 1930.0, 1: 930.0, 2: 530.0}[revision]
    r_attack = (24750 - a) * 470 / ((24750 - a) + 470) + a + series
    c = 1.65e-7 if ratio == 4 else 2.2e-7
    k_attack = 1 / (r_attack * c * fs)
    k_release = 1 / (r_release * c * fs)
    detectors = [first_order(x, *coeffs) for x in xs]
    e = 0.0
    trace = []
    n = len(xs[0])
    for block in range(n // 16):
        ramp = gain.ramp()
        for i in range(16 * block, 16 * block + 16):
            b = ramp[i - 16 * block]
            g = b / (100 * e * e + 1) if e > 0 else b
            trace.append(g)
            rectified = sum(abs(g * d[i]) for d in detectors) / signals
            level = (rectified + offset) * scale
            if level > e:
                e = e + (level - e) * k_attack - e * k_release
            else:
                e = e - e * k_release
    return trace


def varimu(fs, model, tc, input_gain, threshold, dc, level, coeffs, x):
    r = fs * 1.1 * {0: 1.0, 1: 1 / 1.15, 2: 1.15}[model]
    # (G2, G3, main, second, third numerators, release conductance)
    table = [(0, 0, 5e5, 0, 0, 1.6143613586465194e-05),
             (0, 0, 5e5, 0, 0, 6.673117346768543e-06),
             (0, 0, 2.5e5, 0, 0, 1 / 150000),
             (0, 0, 2.5e5, 0, 0, 1 / 220000),
             (1e-5, 0, 2.5e5, 1.25e5, 0, 1 / 220000),
             (1e-5, 1e-5, 5e5, 1.25e5, 5e4, 1 / 220000)]
    g2, g3, km, k2, k3, grel = table[tc]
    km, k2, k3 = km / r, k2 / r, k3 / r
    gcharge = 0.00125
    g = input_gain * (1.2 if model == 1 else 1.0)
    t = dc * (0.8 if model == 1 else 1.0)
    knee = -0.07 if model == 2 else -0.06

    def rectifier(v):
        # 0 up to the knee k, a parabola to -k, the value itself above.
        if v <= knee:
            return 0.0
        if v >= -knee:
            return v
        return (v - knee) ** 2 / (4 * -knee)

    y = first_order(x, *coeffs)
    v = v2 = v3 = 0.0
    trace = []
    for block in range(len(x) // 16):
        ramp = level.ramp()
        for i in range(16 * block, 16 * block + 16):
            b = ramp[i - 16 * block]
            h = max((1 - 10 * v) * g, 0.001)
            trace.append(b * h)
            w = rectifier(abs(y[i]) * h * threshold - t - v)
            nv2 = v2 + (v - v2) * k2 * g2
            nv3 = v3 + (v - v3) * k3 * g3
            nv = v + km * ((v2 - v) * g2 + w * gcharge + (v3 - v) * g3 - v * grel)
            v, v2, v3 = nv, nv2, nv3
    return trace


def opto(fs, model, time_scale, limit, peak_reduction, drive, coeffs, xs):
    def coefficient(seconds):
        return 1 - 10 ** (-2 / (seconds * fs))

    attack = coefficient((0.06 if model == 1 else 0.12) / time_scale)
    fast = coefficient(time_scale)
    slow = coefficient(10 * time_scale)
    detectors = [np.abs(biquad(x, *coeffs)) for x in xs]
    d = np.max(np.array(detectors), axis=0)

    def light(v):
        # The panel: dark below 0.25, a parabola to 0.45, then v - 0.35.
        if v <= 0.25:
            return 0.0
        if v > 0.45:
            return v - 0.35
        return 2.5 * (v - 0.25) ** 2

    r = 1e6
    panel = 0.0
    trace = []
    for block in range(len(d) // 16):
        ramp = drive.ramp()
        for i in range(16 * block, 16 * block + 16):
            a = ramp[i - 16 * block]
            if limit:
                gain = r * 1.086 / (r + 68000)
                tap = (2883.5999 - peak_reduction * 2018.5199 + r * 1.068) / (r + 70700)
            else:
                gain = tap = r * 1.068 / (r + 68000)
            trace.append(gain)
            e = tap * d[i] * a - panel
            if e >= 0:
                m = attack
            elif panel > 0.57:
                m = fast
            elif panel > 0.47:
                m = coefficient(10 ** ((0.57 - panel) * 10))
            else:
                m = slow
            panel += m * e
            o = light(panel)
            r = 1000 ** (1 + (1 - o) ** 1.5) if o < 1 else 1000 ** (1 - (o - 1) ** 1.5)
        panel = max(panel, 1e-6)
    return trace


def main():
    with open(sys.argv[1], encoding="utf-8") as requests:
        for line in requests:
            w = line.split()
            if not w:
                continue
            op, key = w[0], w[1]
            v = [float(x) for x in w[2:]]
            if op == "fet":
                fs, signals = v[0], int(v[1])
                n = int(v[11])
                data = v[12:]
                xs = [np.array(data[k * n:(k + 1) * n]) for k in range(signals)]
                trace = fet(fs, signals, v[2], v[3], int(v[4]), int(v[5]),
                            Smoothed(v[6], v[7]), v[8:11], xs)
            elif op == "varimu":
                n = int(v[11])
                trace = varimu(v[0], int(v[1]), int(v[2]), v[3], v[4], v[5],
                               Smoothed(v[6], v[7]), v[8:11], np.array(v[12:12 + n]))
            elif op == "opto":
                signals, n = int(v[12]), int(v[13])
                data = v[14:]
                xs = [np.array(data[k * n:(k + 1) * n]) for k in range(signals)]
                trace = opto(v[0], int(v[1]), v[2], int(v[3]), v[4], Smoothed(v[5], v[6]),
                             v[7:12], xs)
            else:
                raise ValueError(op)
            print(key, " ".join(repr(float(t)) for t in trace))


main()
