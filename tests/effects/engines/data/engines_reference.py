#!/usr/bin/python3
"""Settled gains, automatic make-up, rest gains and static curves of the
dynamics engines, from their formulas.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  deesser_settle <key> <c> <T> <slope>     -> ((1 - s) T + s c)/c above T, else 1
  slks_settle <key> <x> <T dB> <ratio> <makeup dB> <auto>
      -> (x/T)^((1 - R)/R) above T, times make-up and automatic make-up;
         ratios above 10 limit at 1000
  slks_automakeup <key> <T dB> <ratio>     -> (1 - R^-1.3) T/24 - 0.5 (T - T/R) dB
  dbx_settle <key> <x> <volts> <ratio> <makeup dB>
      -> e^(y(c) - c) times make-up, c = ln(x + 0.0002), y the soft knee
  cv_rest <key> <sensitivity>              -> rest gain, meter dB
  compressor_engine_curve <key> <threshold dB> <makeup dB> <ratio position>
  limiter_engine_curve <key> <threshold position> <ceiling dB>
  deesser_curve <key> <T> <slope> <scale>
  slks_curve <key> <T dB> <ratio> <makeup dB> <auto>
  dbx_curve <key> <volts> <ratio> <makeup dB>
  cv_curve <key> <sensitivity>
      120 (input dB, output dB) pairs.
"""
import math
import sys

import numpy as np


def averaged(static, first, count, width):
    levels = np.arange(first, first + count)
    c = np.array([static(float(x)) for x in levels])
    out = []
    for j in range(120):
        out += [-96.0 + j, float(np.mean(c[j:j + width]))]
    return out


def averaged5(static):
    return averaged(static, -98, 124, 5)


def averaged3(static):
    return averaged(static, -97, 122, 3)


def slks_ratio(r):
    return 1000.0 if r > 10 else r


def automakeup_db(t, r):
    r = slks_ratio(r)
    return (1 - r ** -1.3) * t / 24 - 0.5 * (t - t / r)


class Knee:
    def __init__(self, volts, ratio):
        self.t = math.log(10 ** ((20 * math.log10(volts) - 7) / 20))
        self.slope = 1 / ratio if ratio < 20 else -0.03 * (ratio - 20)

    def __call__(self, c):
        t, s = self.t, self.slope
        if c < t - 0.5:
            return c
        if c >= t + 0.5:
            return t + (c - t) * s
        # The quadratic through both knee ends with matching slopes, written
        # from its conditions: y(t - 0.5) = t - 0.5, y'(t - 0.5) = 1,
        # y'(t + 0.5) = s.
        k2 = (s - 1) / 2
        k1 = 1 - 2 * k2 * (t - 0.5)
        k0 = (t - 0.5) - k2 * (t - 0.5) ** 2 - k1 * (t - 0.5)
        return k2 * c * c + k1 * c + k0


def compressor_engine_curve(threshold_db, makeup_db, position):
    ti = -threshold_db
    to = 0.7 * threshold_db + makeup_db
    d = -9.0
    k = -1 - 4 * position
    r = 1 / (0.6 - 0.4 * k)
    s = r ** (d / 75 + 1) * 40 - 1.2 * d

    def static(level):
        x = level + ti
        y = d + (x - d) * s / (x + 80) if x >= d else x
        return y + to
    return averaged5(static)


def quadratic_knee(x, a, c):
    """The soft clip with slope 1 up to c and a flat limit a from 2a - c,
    odd-symmetric."""
    sign = -1.0 if x < 0 else 1.0
    x = abs(x)
    if x <= c:
        return sign * x
    if x >= 2 * a - c:
        return sign * a
    return sign * (a - (x - (2 * a - c)) ** 2 / (4 * (a - c)))


def limiter_engine_curve(position, ceiling_db):
    drive = 10 ** (0.6 * position)
    threshold = 0.8
    d = 20 * math.log10(threshold)
    r = 1 / 2.6
    s = r ** (d / 75 + 1) * 40 - 1.2 * d
    di = 20 * math.log10(drive)
    do = 20 * math.log10(drive ** -0.22)

    def static(level):
        x = level + di
        y = d + (x - d) * s / (x + 80) if x >= d else x
        return y + do
    points = averaged5(static)
    a = 10 ** (ceiling_db / 20)
    for j in range(120):
        y = points[2 * j + 1]
        points[2 * j + 1] = 20 * math.log10(quadratic_knee(10 ** (y / 20), a, 0.75 * a))
    return points


def deesser_curve(t, slope, scale):
    def static(level):
        x = 10 ** (level / 20)
        c = x if x <= t else (1 - slope) * t + slope * x
        return 20 * math.log10(c * scale)
    return averaged5(static)


def slks_curve(t, ratio, makeup_db, auto):
    r = slks_ratio(ratio)
    extra = makeup_db + (automakeup_db(t, ratio) if auto else 0.0)

    def static(level):
        y = t + (level - t) / r if level >= t else level
        return y + extra
    return averaged3(static)


def dbx_curve(volts, ratio, makeup_db):
    knee = Knee(volts, ratio)
    return averaged3(lambda level: knee(level * math.log(10) / 20) * 20 / math.log(10) + makeup_db)


def cv_curve(s):
    k = 1.5 - 1.2 * s

    def static(level):
        f = level + 6 + 36 * s
        return (f + 12) * k / 6 - 12 if f > -12 else f
    return averaged5(static)


def cv_rest(s):
    gain = 10 ** ((5.5 / 14 + s * 5 / 14) * 5 - 1.175)
    return [gain, 20 * math.log10(gain) - (30 * s + 9.6)]


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            kind, key = words[0], words[1]
            p = [float(w) for w in words[2:]]
            if kind == 'deesser_settle':
                c, t, s = p
                out = [((1 - s) * t + s * c) / c if c > t else 1.0]
            elif kind == 'slks_settle':
                x, t, ratio, makeup_db, auto = p
                r = slks_ratio(ratio)
                thr = 10 ** (t / 20)
                g = (x / thr) ** ((1 - r) / r) if x > thr else 1.0
                db = makeup_db + (automakeup_db(t, ratio) if auto else 0.0)
                out = [g * 10 ** (db / 20)]
            elif kind == 'slks_automakeup':
                out = [automakeup_db(*p)]
            elif kind == 'dbx_settle':
                x, volts, ratio, makeup_db = p
                c = math.log(x + 0.0002)
                out = [math.exp(Knee(volts, ratio)(c) - c) * 10 ** (makeup_db / 20)]
            elif kind == 'cv_rest':
                out = cv_rest(*p)
            elif kind == 'compressor_engine_curve':
                out = compressor_engine_curve(*p)
            elif kind == 'limiter_engine_curve':
                out = limiter_engine_curve(*p)
            elif kind == 'deesser_curve':
                out = deesser_curve(*p)
            elif kind == 'slks_curve':
                out = slks_curve(p[0], p[1], p[2], bool(p[3]))
            elif kind == 'dbx_curve':
                out = dbx_curve(*p)
            elif kind == 'cv_curve':
                out = cv_curve(*p)
            else:
                raise SystemExit('unknown request ' + kind)
            print(key, ' '.join(repr(float(v)) for v in out))


main()
