#!/usr/bin/python3
"""References for the multi-model amplifier's voicings, transcribed from
their tables in float64; designs checked with scipy (bilinear transform,
freqs), reusing the morphing amplifier's checks.

Reads requests from the file named on the command line, prints one line per
request: its key, then numbers.

  voicing <key> <index> <drive> <bass> <mid> <treble> <presence> <volume> <mode1> <rate>
          <F0..F11: 12 x 3> <B0..B11: 12 x 5> <Gin Gmid Gpa> <power in out>
          <T1: K kc pole gain> <T2: same> <eq on>
      Answers: the largest relative coefficient error of the sections
      designed by the plain bilinear transform; the largest dB error of the
      matched and split sections against their analog prototypes (to 0.3
      of the rate; the split volume network to 0.1, where the bilinear
      transform's warping stays small, and the low-pass pair to 0.2); the
      largest relative error of the gains and power-stage gains; of the
      stages' constants; the equaliser flag's mismatch (0 or 1); and the
      largest dB error of the presence peak at its frequency.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from amp_morph_reference import (check_first, check_second, check_stack, check_pair, freq_grid,  # noqa: E402
                                 freqs_db, sections_db, desc, hp, rel)


def hs(f, g):
    """First-order high shelf: gain 1 at DC, g at high frequencies; a cut
    moves its corner down by g (matched design)."""
    if abs(g - 1) < 0.01:
        return ('pass',)
    w = 2 * np.pi * f * (g if g <= 1 else 1.0)
    return ('fm', g, w, 1.0, w)


class Loaded:
    """The loaded triode circuit: mu 96, plate resistance 34 kOhm."""

    def __init__(self, rk, ra, ck, b, rl):
        mu, rp = 96.0, 34000.0
        d = (ra + rl) * 97 * rk + ra * rl + (ra + rl) * 34000
        self.gain = 96 * ra * rl / d
        vhigh = b * rl / (ra + rl)
        h = (rk + 34000) * rl / (rl + 34000 + rk)
        vlow = h * b / (h + ra)
        vq = b * rl * (97 * rk + 34000) / d - b * 0.006666667
        self.op = (vlow, vq, vhigh)
        if ck > 0:
            a = self.gain
            self.cathode = ('fa', ra * ck * rk * rl * mu / a, ra * rl * mu / a,
                            (rp + ra) * rk * ck * rl + rp * ra * ck * rk,
                            rk * rl * mu + (ra + rl) * rk + mu * rk * ra + ra * rl + rp * rl + rp * ra)
        else:
            self.cathode = ('pass',)


def t30(x):
    return 30.0 ** x - 1


def stack_spec(*values):
    return ('stack',) + tuple(values)


def voicing(idx, drv, bass, mid, treble, pres, vol, mode1):
    F = [('pass',)] * 12
    B = [('pass',)] * 12
    G = {'in': 1.0, 'mid': 1.0, 'pa': 1.0}
    # Stage: (op, rs, k, cc, rc)
    T = [((-2000.0, 0.0, 2000.0), 220000.0, 1.0, 2.2e-7, 100000.0)] * 2
    power = (1.0, 1.0)
    eq = False
    peak = None

    def lp_matched(f):
        w = 2 * np.pi * f
        return ('fm', 0.0, w, 1.0, w)

    if idx in (29, 30):
        eq = True
        power = (1.8, 0.5555556)
        t = 245000 * treble + 2500
        stack = stack_spec(42000, 250000 - t, 2.5e-10, 150000, t, 1e-7, t30(bass) * 8448.276 + 2500, 4.7e-8,
                           9800 * mid + 100, 1e6)
        a = t30(drv) * 33793.105 + 10000
        c = 1e6 - a
        drive = ('bf', 0, 1.2e-4 * c, 1e6, 52000 * 7.2e-21 * c * a,
                 3.12e-6 * a + 52000 * 1.2e-10 * c + 1.8e-10 * c * a, c + 52000 + a)
        v = t30(vol) * 8448.276 + 2500
        d = 250000 - v
        b = t30(pres)
        e = 247500 - 8448.276 * b
        f = e * b
        l = 5.068966 * f + 1.5 * e
        m = 1013793150 * b + 3e8
        if idx == 29:
            g = 92.93104 * f + 27.5 * e
            h = 1.8586208e10 * b + 5.4999997e9
            m0 = 250000 * h + 5.5e11 * e
            d2 = ((1.764e-8 * f + 5.2199995e-9 * e) * d + 5.94e-4 * e + 0.0020073105 * f) * v
            d1 = (((0.18248276 * b + 6.216e-4 * e + 0.054 + 3.3455172 * b + 0.98999995 + 0.011396 * e) * d + l
                   + 401462.1 * b + 118800 + 1367.52 * e + g) * v + (g + l) * d + 11151725 * f + 3300000.25 * e)
            d0 = ((120000 * d + m + 2.64e11 + 2200000 * d + h) * v + (h + m) * d + 2320000 * e * (d + v)
                  + 2.2303448e15 * b + 6.6e14 + 2.64e11 * e)
        else:
            g = 0.9293104 * f + 0.275 * e
            h = 185862080 * b + 5.5e7
            m0 = 250000 * h + 5.5e9 * e
            d2 = ((1.0796897e-9 * f + 3.1949998e-10 * e) * d + 2.0073105e-5 * f + 5.94e-6 * e) * v
            d1 = (((0.18248276 * b + 6.216e-4 * e + 0.054 + 0.033455174 * b + 0.0099 + 1.1396e-4 * e) * d + l
                   + 4014.621 * b + 1188 + 13.6752 * e + g) * v + (g + l) * d + 111517.25 * f + 33000 * e)
            d0 = ((120000 * d + m + 2.64e9 + 22000 * d + h) * v + (h + m) * d + 142000 * e * (d + v)
                  + 2.2303448e13 * b + 6.6e12 + 2.64e9 * e)
        B[6] = ('ba', 0, 250000 * g, m0, d2, d1, d0)
        G['pa'] = 4e-7 * v
        if idx == 29:
            F[3] = ('fa', 162, 600000, 1770, 2500000)
            c1 = Loaded(1500, 100000, 3.3e-6, 240, 500000)
            F[1] = c1.cathode
            stage = c1.gain
            c2 = Loaded(1500, 100000, 4.7e-7, 240, 475000)
            F[2] = c2.cathode
            stage *= c2.gain
            T[0] = (c2.op, 1000, c2.gain, 2.2e-8, 980000)
            F[9] = lp_matched(5800)
            c3 = Loaded(1500, 100000, 1.5e-5, 240, 330000)
            F[8] = c3.cathode
            c4 = Loaded(1500, 220000, 4.7e-7, 240, 120000)
            F[7] = c4.cathode
            G['mid'] = 0.0177 * c3.gain * c4.gain
            T[1] = (c4.op, 1000, c4.gain, 2.2e-8, 980000)
            B[0] = stack
            F[4] = ('stackfirst',) + stack[1:]
            B[1] = drive
            G['in'] = 3e-7 * a * stage
        else:
            B[0] = ('pair1', [4.62e14, 6.0731897e12, 1.19116e10, 69014.734, 2.1154532], [1.0],
                    [8.775e15, 1.9640288e13, 1.211708e10, 2187316.8, 69.33985])
            B[1] = ('pair2',)
            c1 = Loaded(1500, 100000, 3.3e-6, 240, 500000)
            F[1] = c1.cathode
            G['in'] = 3 * c1.gain
            T[0] = (c1.op, 1000, c1.gain, 2.2e-8, 980000)
            c2 = Loaded(1500, 100000, 4.7e-7, 240, 475000)
            F[7] = c2.cathode
            stage = c2.gain
            F[9] = lp_matched(5800)
            c3 = Loaded(1500, 100000, 1.5e-5, 240, 330000)
            F[8] = c3.cathode
            stage *= c3.gain
            T[1] = (tuple(0.8 * x for x in c3.op), 1000, c3.gain, 2.2e-8, 980000)
            c4 = Loaded(1500, 220000, 4.7e-7, 240, 120000)
            F[10] = c4.cathode
            B[2] = stack
            F[6] = ('stackfirst',) + stack[1:]
            B[3] = drive
            G['mid'] = 1e-6 * a * stage
    elif idx == 33:
        c1 = Loaded(2700, 100000, 4.7e-7, 270, 500000)
        F[1] = c1.cathode
        stage = c1.gain
        c2 = Loaded(10000, 150000, -1, 270, 470000)
        G['in'] = c2.gain * stage
        T[0] = (c2.op, 1000, c2.gain, 2.2e-8, 470000)
        c3 = Loaded(1500, 100000, -1, 270, 220000)
        G['mid'] = c3.gain
        T[1] = (c3.op, 1000, c3.gain, 2.2e-8, 250000)
        F[11] = hp(30)
        # Tone network (Mid unused).
        a = t30(bass) * 0.033793103 + 0.01
        c = 1 - a
        d = 1e6 * a + 100000
        e = t30(treble) * 0.033793103 + 0.01
        f = 1 - e
        g, h, l = f * d, e * d, c * d
        m, o, t = f * h, f * l, e * l
        u, w = f * t, e * c
        n = [0.027 * d, 2.7e-4 * g + 8.91e-5 * d + 5.4e-5 * h + 1.1e-4 * l,
             1.782e-7 * h + 5.4e-7 * m + 3.63e-7 * l + 1.1e-6 * o + 2.2e-7 * t, 7.26e-10 * t + 2.2e-9 * u]
        den = [d + 1430000,
               14300 * f + 5440.4 + 2860 * e + 31459.998 * c + 0.04565 * d + 0.01 * g + 0.0019999999 * h
               + 0.022 * l,
               18.104 * f + 4.86768 + 10.3488 * e + 28.6 * f * e + 92.004 * c + 314.6 * f * c + 62.920002 * w
               + 0.0001182288 * d + 0.00042350002 * g + 8.598e-5 * h + 2e-5 * m + 0.00029281998 * l
               + 2.2e-4 * o + 4.4e-5 * t,
               0.0028728 * f + 7.128e-4 + 0.0078408 * e + 0.030887999 * f * e + 0.031662397 * c
               + 0.12143999 * f * c + 0.172304 * w + 0.6292 * f * w + 2.4948e-8 * d + 1.00548e-7 * g
               + 2.03148e-7 * h + 7.938e-7 * m + 5.99984e-7 * l + 2.2022e-6 * o + 4.6859998e-7 * t
               + 4.3999998e-7 * u,
               1.1704e-5 * f * c + 2.904e-6 * c + 3.1944e-5 * w + 1.2584e-4 * f * w + 1.0164e-10 * l
               + 4.0964e-10 * o + 8.2764e-10 * t + 3.234e-9 * u]
        B[0] = ('pair1', n, [0.0, 1.0], den)
        B[1] = ('pair2',)
        F[3] = hs(300, 0.912010849)
        a = t30(drv) * 33793.105 + 10000
        b = 1e6 - a
        F[4] = ('fa', 1e-10 * a * b, a, (1e-10 * a + 3e-5) * b, b + 300000 + a)
        x = t30(vol)
        B[6] = ('split3', [1e11, 1.2247e9, 57340],
                [9.95207e9 * x + 7.7489e10, 147143920 * x + 9.55067e8, 7275.2495 * x + 27623.56,
                 0.083724044 * x + 0.04884165])
        F[10] = ('splitfirst',)
        G['pa'] = 0.0006758621 * x + 2e-4
        peak = (9, 7.5 * pres, 2600)
    elif idx == 34:
        c1 = Loaded(2700, 100000, 4.7e-7, 270, 500000)
        F[1] = c1.cathode
        stage = 74.13104 * c1.gain
        T[0] = ((12, 58, 223), 1000, 50, 2.2e-8, 470000)
        F[6] = hp(130)
        T[1] = ((-1.2, 0, 0.8), 1000, 30, 2.2e-8, 250000)
        F[11] = hp(30)
        B[8] = ('bp', 0, 21990.5, 1, 21990.5, 0, 18849, 1, 18849)
        c = (0.98 * treble + 0.01) * 220000
        d = 220000 - c
        e = t30(bass) * 33793.105 + 14700
        f = t30(mid)
        h = f * e
        g = 3.494207e-8 * f + 1.0339999e-8
        n = [4.7e-4 * c + 0.02247 * e,
             (1.128e-11 * e + g + 1.15808e-6) * c + 1.6705284e-6 * h + 1.65242e-6 * e + 1.034e-11 * e * d,
             (1.53032e-14 * e + 8.386097e-16 * h + 4.304863e-11 * f + 1.2738879e-11) * c + 1.2738879e-11 * e
             + 4.304863e-11 * h + (7.687255e-16 * h + 2.2748e-16 * e) * d,
             (2.5477759e-20 * e + 8.609726e-20 * h) * c]
        den = [c + 1e6 + e,
               (4.7e-10 * c + 4.7e-4 + 4.7e-10 * e) * d + 4709.5 + (7.434483e-5 * f + 0.0051795 + 2.4e-8 * e) * c
               + 74.344826 * f + 7.434483e-5 * h + 0.0291795 * e,
               ((3.494207e-14 * f + 1.034e-14 + 1.128e-17 * e + 2.19208e-12) * c + g + 3.494207e-14 * h
                + 1.348242e-11 * e + 2.19208e-6) * d + 0.109725
               + (2.1006132e-7 * f + 2.312145e-6 + 7.2476e-11 * e + 1.7842759e-12 * h + 5.28e-13 * e) * c
               + 0.17511925 * f + 6.3002146e-5 * e + 1.994337e-6 * h,
               ((8.148491e-17 * f + 2.4112879e-17 + 2.849704e-20 * e + 8.3860973e-22 * h + 2.4816002e-22 * e) * c
                + 8.148491e-11 * f + 2.411288e-11 + 2.8769315e-14 * e + 9.200946e-16 * h) * d
               + 2.1524315e-6 * f + 6.36944e-7
               + (8.363733e-11 * f + 2.4749822e-11 + 2.9249793e-14 * e + 3.63176e-16 * e + 1.2272845e-15 * h) * c
               + 8.6976987e-10 * e + 3.9543954e-10 * h,
               ((4.822576e-26 * e + 1.6296981e-25 * h) * c + 4.8225757e-20 * e + 1.629698e-19 * h) * d
               + 4.3048633e-15 * h + 1.273888e-15 * e + (1.6727467e-19 * h + 4.9499648e-20 * e) * c]
        B[6] = ('pair1', n, [0.0, 1.0], den)
        B[7] = ('pair2',)
        a = t30(drv)
        b = 0.99 - 0.033793103 * a
        c = 3.1765517e-6 * a * b + 2.162e-5 * b + 3.2336e-6 + 1.1435586e-6 * a
        k = 0.033793103 * a + 0.01
        B[1] = ('ba', 2.068e-5, 0, 0, c, 0.002 * b + 0.01111 + 0.0016558621 * a, 1)
        F[4] = hs(200, 0.794328213)
        G['in'] = k * stage
        G['mid'] = 0.96153843 * k
        G['pa'] = 0.050689656 * t30(vol) + 0.015
        peak = (9, 7.5 * pres, 2600)
    else:  # 37 and 38
        power = (2.0, 0.5)
        T[1] = ((-1, 0, 1), 1000, 30, 2.2e-8, 250000)
        F[11] = hp(30)
        G['pa'] = 0.7
        if idx == 37:
            stage = 59.56621
        elif mode1 != 0:
            c0 = Loaded(2700, 100000, 6.8e-7, 270, 800000)
            stage = c0.gain
            F[1] = c0.cathode
        else:
            stage = 60.9537
        cc = Loaded(820, 100000, -1, 270, 1e6)
        stage *= cc.gain
        lo, q, hi = cc.op
        T[0] = ((1.09 * lo, q, 0.9174312 * hi), 0, cc.gain, 2.2e-8, 1e6)
        t = 245000 * treble + 2500
        B[2] = stack_spec(1000, 250000 - t, 2.5e-10 if idx == 37 else 5e-10, 39000, t, 2.2e-8,
                          t30(bass) * 33793.105 + 10000, 2.2e-8, 24500 * mid + 5250, 1e6)
        F[8] = ('stackfirst',) + B[2][1:]
        x = t30(drv)
        k = 0.033793103 * x + 0.01
        p = 33793.105 * x + 10000
        q = (0.99 - 0.033793103 * x) * 1e6
        if idx == 38 and mode1 != 0:
            B[1] = ('ba', 7.8725e-6 * p * q / k, (0.0335 * p * q + 157.45 * p) / k, 670000 * p / k,
                    (8.366e-6 * p + 0.330645) * q, (0.059335 * p + 2551.45) * q + 6612900 + 167.32 * p,
                    (q + 1182000) * p + 1140000 * q + 4.788e10)
        else:
            first = 157.45 * p / k if (idx == 37 and mode1 != 0) else 47 * p / k
            F[4] = ('fa', first, 670000 * p / k, (2.35e-4 * p + 157.45) * q + 157.45 * p,
                    1140000 * (q + p) + q * p)
        G['in'] = k * stage
        G['mid'] = (0.006758621 * t30(vol) + 0.002) if idx == 37 else (0.004055172 * t30(vol) + 0.0012)
        peak = (3, 7.5 * pres, 2600)
    return F, B, G, T, power, eq, peak


def stage_constants(spec, rate):
    (vlow, vq, vhigh), rs, k, cc, rc = spec
    kc = 1 / ((0.001 + rs * 4.5454547e-9) * rate * k)
    h = 2 * rate * cc * rc
    return [1 / (vhigh - vlow), kc, (h - 1) / (h + 1), k]


def cmd_voicing(t):
    idx = int(t[2])
    drv, bass, mid, treble, pres, vol = [float(x) for x in t[3:9]]
    mode1 = int(t[9])
    rate = float(t[10])
    vals = [float(x) for x in t[11:]]
    got_f = [vals[3 * i:3 * i + 3] for i in range(12)]
    off = 36
    got_b = [vals[off + 5 * i:off + 5 * i + 5] for i in range(12)]
    off += 60
    got_g = vals[off:off + 3]
    got_power = vals[off + 3:off + 5]
    off += 5
    got_t = [vals[off:off + 4], vals[off + 4:off + 8]]
    got_eq = vals[off + 8]
    F, B, G, T, power, eq, peak = voicing(idx, drv, bass, mid, treble, pres, vol, mode1)
    inner = 2 * rate
    exact = response = 0.0

    def first_rate(i):
        return inner if 6 <= i <= 9 else rate

    def second_rate(i):
        return inner if 2 <= i <= 5 else rate

    for i in range(12):
        r = first_rate(i)
        if F[i][0] in ('stackfirst', 'splitfirst'):
            continue
        kind, err = check_first(F[i], got_f[i], r, freq_grid(r, 0.3, 40))
        if kind == 'exact':
            exact = max(exact, err)
        else:
            response = max(response, err)
    for i in range(12):
        r = second_rate(i)
        f = freq_grid(r, 0.3, 40)
        spec = B[i]
        if peak is not None and i == peak[0]:
            continue
        if spec[0] == 'stack':
            fi = [j for j in range(12) if F[j][0] == 'stackfirst' and F[j][1:] == spec[1:]][0]
            e1, e2 = check_stack(spec[1:], got_b[i], got_f[fi], r, f)
            exact = max(exact, e1)
            response = max(response, e2)
        elif spec[0] == 'pair1':
            response = max(response, check_pair(spec, got_b[i], got_b[i + 1], r))
        elif spec[0] == 'pair2':
            continue
        elif spec[0] == 'split3':
            # The biquad by the plain bilinear transform: against the analog
            # network where the frequency warping stays small.
            f = freq_grid(r, 0.1, 40)
            fi = [j for j in range(12) if F[j][0] == 'splitfirst'][0]
            ref = freqs_db(desc(spec[1]), desc(spec[2]), f)
            response = max(response, np.max(np.abs(ref - sections_db([got_b[i], got_f[fi]], f, r))))
        else:
            # Two matched low-passes in series: to 0.2 of the rate.
            kind, err = check_second(spec, got_b[i], r, freq_grid(r, 0.2, 40) if spec[0] == 'bp' else f)
            if kind == 'exact':
                exact = max(exact, err)
            else:
                response = max(response, err)
    gains = max(rel(got_g[0], G['in']), rel(got_g[1], G['mid']), rel(got_g[2], G['pa']),
                rel(got_power[0], power[0]), rel(got_power[1], power[1]))
    stages = 0.0
    for k in range(2):
        for g, w in zip(got_t[k], stage_constants(T[k], inner)):
            stages = max(stages, abs(g - w) / max(abs(w), 1e-6))
    peak_db = 0.0
    if peak is not None:
        i, gain_db, freq = peak
        r = second_rate(i)
        peak_db = abs(sections_db([got_b[i]], np.array([freq]), r)[0] - gain_db)
    return [exact, response, gains, stages, float(bool(got_eq) != eq), peak_db]


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            t = line.split()
            if not t:
                continue
            values = {'voicing': cmd_voicing}[t[0]](t)
            print(t[1], ' '.join(repr(float(v)) for v in values))


if __name__ == '__main__':
    main()
