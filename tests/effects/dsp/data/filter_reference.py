#!/usr/bin/python3
"""Reference filter coefficients, magnitudes and cascade outputs from scipy.

Reads requests, one per line, from the file named on the command line and
prints one answer line per request: the request's key, then numbers.

  design <key> <fs> <kind> <params...>   -> b0 b1 b2 a1 a2
  mag <key> <fs> <b0> <b1> <b2> <a1> <a2> <freq>   -> |H|
  sos <key> <path>   -> the filtered samples

Feedback coefficients are written with the sign with which the filters add
them: y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2, so a1 = -a[1] of scipy.

The designs are the analog prototypes written out here from their
definitions, turned digital by scipy.signal.bilinear (K = 2 fs, no prewarp).
The constants are the single-precision ones the designs use on purpose.
"""
import math
import sys

import numpy as np
from scipy import signal

F32 = np.float32
TWO_PI = float(F32(6.2831855))
FOUR_PI_SQUARED = float(F32(39.47842))
PI_F = float(F32(3.1415927))
PI_SQUARED_F = float(F32(9.869605))
TWO_PI_SHORT = float(F32(6.283))
FLAT_DB = float(F32(0.01))
UNITY = [1.0, 0.0, 0.0, 0.0, 0.0]


def bilinear(num, den, fs):
    """num and den in descending powers of s."""
    b, a = signal.bilinear(num, den, fs)
    b = list(b) + [0.0] * (3 - len(b))
    a = list(a) + [0.0] * (3 - len(a))
    return [b[0], b[1], b[2], -a[1], -a[2]]


def first_order(a, b, c, d, fs):
    """(a s + b)/(c s + d) -> (b0, b1, a1); c = 0 is a wire."""
    if c == 0.0:
        return (1.0, 0.0, 0.0)
    co = bilinear([a, b], [c, d], fs)
    return (co[0], co[1], co[3])


def matched_prototype(a, b, c, d, fs):
    gain = max(b / d, a / c)
    an, bn = a / gain, b / gain
    zero = bn / max(abs(an), 1e-8)
    pole = d / c
    p2 = PI_SQUARED_F * fs * fs
    n = math.sqrt((p2 * an * an + bn * bn) / (p2 * c * c + d * d))
    if zero >= 1e-6:
        dc = bn / d
        if pole <= zero:
            k = max(1.0 - 0.13 * pole / (PI_F * fs), 0.35)
            return (n * gain, dc * pole * k * gain, 1.0, k * pole)
        return (n * gain, n * zero * gain, 1.0, n * zero / dc)
    k = max(1.0 - 0.075 * pole / (PI_F * fs), 0.75)
    return (k * n * gain, 0.0, 1.0, k * n * pole)


def matched(a, b, c, d, fs):
    return first_order(*matched_prototype(a, b, c, d, fs), fs)


def as_float(section):
    return tuple(float(F32(v)) for v in section)


def product(p, r):
    return [p[0] * r[0], p[0] * r[1] + p[1] * r[0], p[1] * r[1], p[2] + r[2], -p[2] * r[2]]


def first_as_second(section):
    return [section[0], section[1], 0.0, section[2], 0.0]


def design(kind, fs, p):
    w = lambda f: TWO_PI * f
    w2 = lambda f: FOUR_PI_SQUARED * f * f
    if kind == "analog":
        return bilinear(p[0:3], p[3:6], fs)
    if kind == "lowpass":
        f, damping = p
        return bilinear([0.0, 0.0, w2(f)], [1.0, damping * w(f), w2(f)], fs)
    if kind == "highpass":
        f, damping = p
        return bilinear([1.0, 0.0, 0.0], [1.0, damping * w(f), w2(f)], fs)
    if kind == "bandpass":
        f, damping = p
        return bilinear([0.0, damping * w(f), 0.0], [1.0, damping * w(f), w2(f)], fs)
    if kind == "notch":
        f, damping = p
        return bilinear([1.0, 0.0, w2(f)], [1.0, damping * w(f), w2(f)], fs)
    if kind == "bandpasscorners":
        fl, fh = p
        wl = TWO_PI_SHORT * fl
        wh = math.tan(math.pi * fh / fs) * fs * 1.999941
        return bilinear([0.0, wh, 0.0], [1.0, wl + wh, wl * wh], fs)
    if kind in ("peak", "peaksimple"):
        g, f, q = p
        if kind == "peak" and abs(g) < FLAT_DB:
            return UNITY
        wq = w(f) / q
        if kind == "peaksimple" or g > 0:
            a = 10.0 ** (g / 20.0)
            return bilinear([1.0, a * wq, w2(f)], [1.0, wq, w2(f)], fs)
        a = 10.0 ** (-g / 20.0)
        return bilinear([1.0, wq, w2(f)], [1.0, a * wq, w2(f)], fs)
    if kind in ("lowshelf", "highshelf", "tilt"):
        g, f, q1, q2 = p
        if abs(g) < FLAT_DB:
            return UNITY
        a = 10.0 ** (g / 40.0)
        aa = a * a
        wf, wf2 = w(f), w2(f)
        if kind == "lowshelf":
            if a > 1.0:
                return bilinear([1.0, a * wf / q1, aa * wf2], [1.0, wf / q2, wf2], fs)
            return bilinear([aa, aa * wf / q2, aa * wf2], [aa, a * wf / q1, wf2], fs)
        if kind == "highshelf":
            if a > 1.0:
                return bilinear([aa, a * wf / q1, wf2], [1.0, wf / q2, wf2], fs)
            return bilinear([aa, aa * wf / q2, aa * wf2], [1.0, a * wf / q1, aa * wf2], fs)
        sw = math.sqrt(a) * wf
        r, h = (sw / q1, sw / q2) if g > 0 else (sw / q2, sw / q1)
        return bilinear([a, r, wf2], [1.0, h, a * wf2], fs)
    if kind == "dualshelf":
        f1, g1, f2, g2 = p
        if abs(g1 - 1.0) < FLAT_DB and abs(g2 - 1.0) < FLAT_DB:
            return UNITY
        w1, w2_ = w(f1), w(f2)
        pole2, zero2 = (w2_, w2_ / g2) if g2 >= 1.0 else (w2_ * g2, w2_)
        pole1, zero1 = (w1, w1 * g1) if g1 >= 1.0 else (w1 / g1, w1)
        k = pole1 * pole2 * g1 / (zero1 * zero2)
        # k (s + z1)(s + z2) / ((s + p1)(s + p2))
        num = np.polymul([k, k * zero1], [1.0, zero2])
        den = np.polymul([1.0, pole1], [1.0, pole2])
        return bilinear(list(num), list(den), fs)
    if kind == "op_analog":
        return first_as_second(first_order(*p, fs))
    if kind == "op_lowpass":
        (f,) = p
        return first_as_second(first_order(0.0, w(f), 1.0, w(f), fs))
    if kind == "op_highpass":
        (f,) = p
        return first_as_second(first_order(1.0, 0.0, 1.0, w(f), fs))
    if kind == "op_matched":
        return first_as_second(matched(*p, fs))
    if kind == "op_lowpassmatched":
        (f,) = p
        ws = TWO_PI_SHORT * f
        return first_as_second(matched(0.0, ws, 1.0, ws, fs))
    if kind in ("op_highshelf", "op_lowshelf", "op_tilt"):
        f, g = p
        if abs(g - 1.0) < FLAT_DB:
            return UNITY
        wf = w(f)
        if kind == "op_highshelf":
            wz = wf * g if g <= 1.0 else wf
            return first_as_second(matched(g, wz, 1.0, wz, fs))
        if kind == "op_lowshelf":
            e = min(g, 1.0)
            return first_as_second(matched(e, g * wf, e, wf, fs))
        r = math.sqrt(g)
        return first_as_second(matched(r, wf, 1.0, r * wf, fs))
    if kind == "pair_analog":
        return product(first_order(*p[0:4], fs), first_order(*p[4:8], fs))
    if kind == "pair_matched":
        return product(as_float(matched(*p[0:4], fs)), as_float(matched(*p[4:8], fs)))
    if kind == "factored":
        a, b, c, d, e, f = p
        g = b * b - 4 * a * c
        h = e * e - 4 * d * f
        if g < 0 or h < 0 or d == 0:
            return bilinear([a, b, c], [d, e, f], fs)
        sg, sh = math.sqrt(g), math.sqrt(h)
        hi, lo = (e + sh) / (2 * d), (e - sh) / (2 * d)
        if a != 0:
            first = (a, a * ((b + sg) / (2 * a)), d, d * hi)
            second = (1.0, (b - sg) / (2 * a), 1.0, lo)
        else:
            first = (b, c, d, d * hi)
            second = (0.0, 1.0, 1.0, lo)
        return product(as_float(matched(*first, fs)), as_float(matched(*second, fs)))
    raise ValueError("unknown design " + kind)


def magnitude(fs, co, freq):
    b = co[0:3]
    a = [1.0, -co[3], -co[4]]
    _, h = signal.freqz(b, a, worN=[TWO_PI * freq / fs])
    return abs(h[0])


def cascade(path):
    with open(path) as f:
        lines = f.read().split("\n")
    coefficients = [float(v) for v in lines[0].split()]
    samples = np.array([float(v) for v in lines[1].split()])
    sos = []
    for s in range(len(coefficients) // 5):
        b0, b1, b2, a1, a2 = coefficients[5 * s : 5 * s + 5]
        sos.append([b0, b1, b2, 1.0, -a1, -a2])
    return signal.sosfilt(np.array(sos), samples)


def main():
    out = []
    with open(sys.argv[1]) as requests:
        for line in requests:
            t = line.split()
            if not t:
                continue
            if t[0] == "design":
                values = design(t[3], float(t[2]), [float(v) for v in t[4:]])
            elif t[0] == "mag":
                values = [magnitude(float(t[2]), [float(v) for v in t[3:8]], float(t[8]))]
            elif t[0] == "sos":
                values = list(cascade(t[2]))
            else:
                raise ValueError("unknown request " + t[0])
            out.append(t[1] + " " + " ".join(repr(float(v)) for v in values))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
