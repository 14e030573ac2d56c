#!/usr/bin/python3
"""References for the morphing amplifier and its blocks, written from their
descriptions in float64 with numpy and scipy.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers. Polynomials are given as
"count c0 c1 ..." (ascending powers of s); digital sections as b0 b1 b2 a1 a2
or b0 b1 a1 with the feedback added (y = b0 x + ... + a1 y[n-1] + ...).

  pair <key> <rate> <N1> <N2> <D1> <D2> <sec1 5> <sec2 5>
      Largest |dB| difference between the two sections in series and
      scipy.signal.bilinear of the whole N1 N2/(D1 D2), 20 Hz .. 0.45 rate.
  cascade <key> <rate> <N1> <N2> <D1> <D2> <biquad 5> <first 3>
      The split of N1 N2/(D1 D2) (third order; N1 and D1 quadratics, N2 and
      D2 linear, so the roots' order is that of the quadratic formula, +sqrt
      first, then the linear factor's): the biquad's error in dB against the
      bilinear transform of its analog part, and the first-order section's
      against the analog response (freqs) of its part, 20 Hz .. 0.45 rate.
  nodal <key> <rs> <rt1> <c1> <r1> <rt2> <c2> <rb> <c3> <rm> <rl> <N> <D> <f...>
      The tone-stack network solved as an admittance matrix at j w; answers
      the largest |dB| difference of N/D against it at the frequencies.
  roots <key> <count> (a1 a2)...
      The largest pole radius of the digital sections (numpy.roots).
  clip <key> <x...>
      The quadratic-knee clipper of the power stage at each x.
  triode <key> <curve> <kind> <vlow> <vq> <vhigh> <kc> <lower> <upper> <r> <rate> <in> <out> <table>
      Builds the morphing stage's table for the operating point and the
      shift table of the kind (0 triode, 1 device), compares it with the
      float32 table file (answer 1: largest difference), then runs the
      per-sample recurrence on the float32 input and compares with the output
      file (answer 2: largest difference), and answers the shift (3) and q (4).
  voicing <key> <model> <drive> <bass> <mid> <high> <presence> <volume> <mode> <rate>
          <F0..F11: 12 x 3> <B0..B4: 5 x 5> <gains 4> <T1 5> <T2 5>
      The voicing's designs for slot A from the transcribed tables against
      the engine's: answers the largest relative coefficient error of the
      sections designed by the plain bilinear transform, the largest dB error
      of the matched sections against their analog prototypes, the largest
      relative error of the gains, of the stages' constants (1/swing,
      upper and lower thresholds, kc, coupling pole) and of the low-pass
      corner, and model 13's two-section network's dB error against the
      bilinear transform of the whole.
"""
import sys

import numpy as np
from scipy import signal


def poly(tokens, i):
    n = int(tokens[i])
    return [float(t) for t in tokens[i + 1:i + 1 + n]], i + 1 + n


def desc(p):
    """Ascending to descending, trimmed of zero highest coefficients."""
    p = list(p)
    while len(p) > 1 and p[-1] == 0.0:
        p.pop()
    return np.array(p[::-1], dtype=np.float64)


def freqs_db(b, a, f):
    w = 2 * np.pi * np.asarray(f)
    _, h = signal.freqs(b, a, worN=w)
    return 20 * np.log10(np.abs(h) + 1e-300)


def digital_db(b, a, f, rate):
    _, h = signal.freqz(b, a, worN=np.asarray(f), fs=rate)
    return 20 * np.log10(np.abs(h) + 1e-300)


def sections_db(secs, f, rate):
    total = np.zeros(len(f))
    for s in secs:
        if len(s) == 5:
            b, a = [s[0], s[1], s[2]], [1.0, -s[3], -s[4]]
        else:
            b, a = [s[0], s[1]], [1.0, -s[2]]
        total += digital_db(b, a, f, rate)
    return total


def bilinear_db(num_desc, den_desc, f, rate):
    b, a = signal.bilinear(num_desc, den_desc, fs=rate)
    return digital_db(b, a, f, rate)


def freq_grid(rate, top=0.45, n=80):
    return np.geomspace(20.0, top * rate, n)


def quad_roots(p):
    """Roots of an ascending quadratic or linear polynomial, +sqrt first."""
    p = list(p)
    while len(p) > 1 and p[-1] == 0.0:
        p.pop()
    if len(p) == 1:
        return []
    if len(p) == 2:
        return [complex(-p[0] / p[1])]
    c, b, a = p[0] / p[2], p[1] / p[2], 1.0
    disc = b * b - 4 * c
    if disc >= 0:
        return [complex((-b + np.sqrt(disc)) / 2), complex((-b - np.sqrt(disc)) / 2)]
    return [complex(-b / 2, np.sqrt(-disc) / 2), complex(-b / 2, -np.sqrt(-disc) / 2)]


def lead(p):
    p = list(p)
    while len(p) > 1 and p[-1] == 0.0:
        p.pop()
    return p[-1]


def split_cubic(roots):
    """The quadratic's roots and the lone real root, by the cascade's rule."""
    for i in range(3):
        if abs(roots[i].imag) > 1e-6:
            other = roots[2] if i == 0 else roots[0]
            return [roots[i], roots[i].conjugate()], other.real
    return [roots[1], roots[2]], roots[0].real


def from_roots(rs):
    return np.real(np.poly(rs)) if rs else np.array([1.0])


def cmd_pair(t):
    rate = float(t[2])
    i = 3
    polys = []
    for _ in range(4):
        p, i = poly(t, i)
        polys.append(p)
    s1 = [float(x) for x in t[i:i + 5]]
    s2 = [float(x) for x in t[i + 5:i + 10]]
    num = np.polymul(desc(polys[0]), desc(polys[1]))
    den = np.polymul(desc(polys[2]), desc(polys[3]))
    f = freq_grid(rate)
    ref = bilinear_db(num, den, f, rate)
    got = sections_db([s1, s2], f, rate)
    return [np.max(np.abs(ref - got))]


def cmd_cascade(t):
    rate = float(t[2])
    i = 3
    polys = []
    for _ in range(4):
        p, i = poly(t, i)
        polys.append(p)
    bq = [float(x) for x in t[i:i + 5]]
    fo = [float(x) for x in t[i + 5:i + 8]]
    zeros = quad_roots(polys[0]) + quad_roots(polys[1])
    poles = quad_roots(polys[2]) + quad_roots(polys[3])
    k = lead(polys[0]) * lead(polys[1])
    l = lead(polys[2]) * lead(polys[3])
    pq, pr = split_cubic(poles)
    if len(zeros) == 3:
        zq, zr = split_cubic(zeros)
        bq_num = k * from_roots(zq)
        fo_num = np.array([1.0, -zr])
    elif len(zeros) == 1:
        bq_num = np.array([k])
        fo_num = np.array([1.0, -zeros[0].real])
    else:
        bq_num = (k / -pr) * from_roots(zeros)
        fo_num = np.array([-pr])
    bq_den = l * from_roots(pq)
    f = freq_grid(rate)
    e1 = np.max(np.abs(bilinear_db(bq_num, bq_den, f, rate) - sections_db([bq], f, rate)))
    e2 = np.max(np.abs(freqs_db(fo_num, np.array([1.0, -pr]), f) - sections_db([fo], f, rate)))
    return [e1, e2]


def cmd_nodal(t):
    rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rl = [float(x) for x in t[2:12]]
    i = 12
    n, i = poly(t, i)
    d, i = poly(t, i)
    f = np.array([float(x) for x in t[i:]])
    # Nodes: A T O B S M (0..5); a zero resistance becomes 1 milliohm.
    nodes = {'A': 0, 'T': 1, 'O': 2, 'B': 3, 'S': 4, 'M': 5}
    worst = 0.0
    for hz in f:
        s = 2j * np.pi * hz
        y = np.zeros((6, 6), dtype=complex)
        rhs = np.zeros(6, dtype=complex)

        def admit(a, b, g):
            ia = nodes.get(a)
            ib = nodes.get(b)
            if ia is not None:
                y[ia, ia] += g
            if ib is not None:
                y[ib, ib] += g
            if ia is not None and ib is not None:
                y[ia, ib] -= g
                y[ib, ia] -= g

        def res(a, b, r):
            admit(a, b, 1.0 / max(r, 1e-3))

        def cap(a, b, c):
            admit(a, b, s * c)

        res('A', 'gnd', rs)            # the source's resistance ...
        rhs[0] += 1.0 / max(rs, 1e-3)  # ... driven by 1 V
        cap('A', 'T', c1)
        res('T', 'O', rt1)
        res('O', 'B', rt2)
        res('A', 'S', r1)
        cap('S', 'B', c2)
        res('B', 'M', rb)
        cap('S', 'M', c3)
        res('M', 'gnd', rm)
        res('O', 'gnd', rl)
        v = np.linalg.solve(y, rhs)
        ref = 20 * np.log10(abs(v[2]))
        h = np.polyval(desc(n), s) / np.polyval(desc(d), s)
        worst = max(worst, abs(20 * np.log10(abs(h)) - ref))
    return [worst]


def cmd_roots(t):
    n = int(t[2])
    worst = 0.0
    for k in range(n):
        a1, a2 = float(t[3 + 2 * k]), float(t[4 + 2 * k])
        r = np.roots([1.0, -a1, -a2])
        worst = max(worst, np.max(np.abs(r)) if len(r) else 0.0)
    return [worst]


def clip(x):
    ax = abs(x)
    if ax <= 0.7:
        y = ax
    elif ax <= 2.1:
        y = ax - (ax - 0.7) ** 2 / 2.8
    else:
        y = 1.4
    return np.sign(x) * y


def cmd_clip(t):
    return [clip(float(x)) for x in t[2:]]


TRIODE_SHIFT = [47, 53, 55, 57, 58, 59, 59, 60, 61, 61, 62, 62, 63, 63, 64, 65,
                65, 66, 66, 67, 67, 68, 69, 69, 70, 71, 71, 72, 73, 74, 76, 76]
DEVICE_SHIFT = [31, 45, 53, 56, 57, 58, 59, 60, 61, 61, 62, 62, 63, 63, 64, 64,
                65, 66, 66, 67, 67, 68, 68, 69, 70, 71, 72, 73, 76, 84, 98, 98]


def cmd_triode(t):
    curve = np.fromfile(t[2], dtype='<f4').astype(np.float64).reshape(128, 4)
    kind = int(t[3])
    vlow, vq, vhigh, kc, lower, upper, r, rate = [float(x) for x in t[4:12]]
    x_in = np.fromfile(t[12], dtype='<f4').astype(np.float64)
    x_out = np.fromfile(t[13], dtype='<f4').astype(np.float64)
    table_file = np.fromfile(t[14], dtype='<f4').astype(np.float64).reshape(128, 4)
    swing = vhigh - vlow
    headroom = vhigh - vq
    n = min(max(int(np.trunc(32 * (swing - headroom) / swing)), 0), 31)
    shift = (DEVICE_SHIFT if kind else TRIODE_SHIFT)[n] - 65
    g = 0.115 * shift
    a, b, c, d = curve[:, 0], curve[:, 1], curve[:, 2], curve[:, 3]
    table = np.stack([a, 3 * a * g + b, (3 * a * g + 2 * b) * g + c, ((a * g + b) * g + c) * g + d], axis=1)
    q = table[64 + shift, 3]
    table[:, 3] -= q
    table_error = np.max(np.abs(table - table_file))
    kd = 0.01 ** (20.0 / rate)
    k = 1.0 / swing
    bias = yp = op = 0.0
    out = np.zeros(len(x_in))
    for i, x in enumerate(x_in):
        v = x - bias
        e = v - upper if v > upper else (v - lower if v < lower else 0.0)
        bias = (e * kc + bias) * kd
        u = 2 * v * k
        row = int(np.trunc(u * 8.695652 + 64)) + shift
        if row < 0:
            shaped = -q
        elif row > 127:
            shaped = 1 - q
        else:
            ra, rb, rc, rd = table[row]
            shaped = ((ra * u + rb) * u + rc) * u + rd
        y = shaped * -swing
        o = y - yp + r * op
        yp, op = y, o
        out[i] = o
    return [table_error, np.max(np.abs(out - x_out)), shift, q]


# ---- the voicings -------------------------------------------------------

class Circuit:
    """The triode circuit calculator: mu 100, plate resistance 62.5 kOhm."""

    def __init__(self, rk, ra, ck, b):
        self.rk, self.ra, self.ck, self.b = rk, ra, ck, b
        mu, rp = 100.0, 62500.0
        if ck > 0:
            self.gain = mu * ra / (ra + rp)
        else:
            self.gain = mu * ra / ((mu + 1) * rk + ra + rp)
        vhigh = b
        vlow = rk * b / (rk + ra)
        vq = ((mu + 1) * rk + rp) * b / ((mu + 1) * rk + ra + rp)
        if rk >= 33000 and ck < 0:
            vlow = b - (b - vq) * 2.2
        self.op = (vlow, vq, vhigh)

    def cathode(self):
        if self.ck <= 0:
            return ('pass',)
        mu, rp = 100.0, 62500.0
        a = (rp + self.ra) * self.ck * self.rk
        return ('fa', a, rp + self.ra, a, (mu + 1) * self.rk + self.ra + rp)

    def miller(self, rs):
        tau = (self.gain * 2.4e-12 + 4.7e-12) * rs
        return ('fm', 0.0, 1.0, tau, 1.0)


def hp(f):
    w = 2 * np.pi * f
    return ('fa', 1.0, 0.0, 1.0, w)


def hs(f, g):
    if abs(g - 1) < 0.01:
        return ('pass',)
    w = 2 * np.pi * f
    s = g if g <= 1 else 1.0
    return ('fm', g * s, w * s, 1.0, w)


def stack_parts(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rl):
    a, b, c, d, e, f, g, h, l, m = rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rl
    n1 = [m * (c * e + c * g + c * l + f * g + f * l + h * l),
          m * (b * c * f * g + b * c * f * l + b * c * h * l + c * d * e * f + c * d * e * h + c * d * f * g
               + c * d * f * l + c * d * g * h + c * d * h * l + c * e * f * g + c * e * f * l + c * e * h * l
               + c * g * h * l + f * g * h * l),
          c * f * g * h * m * (b * l + d * e + d * l + e * l)]
    terms1 = "ace acg acl acm aef aeh afg afl afm agh ahl ahm bce bcg bcl bcm cem cgm clm def deh dfg dfl " \
             "dfm dgh dhl dhm efg efl ehl fgm flm ghl hlm"
    terms2 = "abcef abceh abcfg abcfl abcfm abcgh abchl abchm acdef acdeh acdfg acdfl acdfm acdgh acdhl " \
             "acdhm acefg acefl acefm acehl acehm acghl acghm aefgh afghl afghm bcdef bcdeh bcdfg bcdfl " \
             "bcdfm bcdgh bcdhl bcdhm bcefg bcefl bcehl bcfgm bcflm bcghl bchlm cdefm cdehm cdfgm cdflm " \
             "cdghm cdhlm cefgm ceflm cehlm cghlm defgh dfghl dfghm efghl fghlm"
    terms3 = "abe abl abm ade adl adm ael aem bde bdl bdm bel blm dem dlm elm"
    v = dict(a=a, b=b, c=c, d=d, e=e, f=f, g=g, h=h, l=l, m=m)

    def total(terms):
        return sum(np.prod([v[ch] for ch in term]) for term in terms.split())

    d1 = [e + g + l + m, total(terms1), total(terms2), c * f * g * h * total(terms3)]
    return n1, d1


def stack(*values):
    return ('stack',) + tuple(values)


def fourknob(bass, mid, high, presence, mode):
    f = 245000.0 * high + 2500
    g = 250000 - f
    o = (15.0 ** bass - 1) * 70000 + 10250 + (1 - mid) * 24500
    t = 24500.0 * mid + 250
    m = 100000.0 * presence + 22000
    C = 6.5e-10 if mode == 1 else 4.7e-10
    fC, tC, oC, u = f * C, t * C, o * C, 2.2e-8 * t
    n1 = [0.0, 1e6, 0.0033 * m]
    n2 = [2.2e-8 * o + fC + 2 * u + oC + tC,
          ((u + 2.2e-8 * o) * C + 2.2e-8 * tC) * g + 4.4e-8 * fC * t + 2.2e-8 * fC * o + 0.002068 * fC
          + 2.2e-8 * tC * (o + 47000) + (2.2e-8 * u + 0.001034 * C) * o + 0.001034 * (tC + oC),
          4.84e-16 * C * o * ((g + 47000) * t + (t + 47000) * f)]
    d0 = o + f + t + 1e6
    d1 = ((g + 1e6) * tC + 1e6 * fC + 0.0033 * o + 0.002068 * f + 3.3e-9 * m * (o + f + t) + 0.002068 * t
          + 4.4e-8 * t * f + 2068 + g * C * (o + 1e6 + f) + 0.0033 * m + (1e6 * C + u + 0.024068) * o
          + 2.2e-8 * o * f + 0.0033 * (t + f) + 0.044 * t)
    p2 = (2.2e-8 * ((f + 1e6) * oC + 4.7e10 * C + 1e6 * tC + 2 * fC * t) + 0.0033 * C * (t + f + o)
          + 0.002068 * oC + 0.022 * tC + 1034 * C + 0.002068 * (tC + fC)
          + (3.3e-9 * (tC + oC + fC) + 0.0033 * C) * m + 2.2e-8 * tC * o)
    d2 = (g * p2 + (7.26e-17 * t * m + 0.0253 * u + 0.022 * tC) * o + (0.0033 * tC + 0.0033 * oC) * m
          + 7.26e-11 * o * m + 2068 * C * (f + t + o) + 0.044 * fC * t + 0.022 * fC * o
          + 1.452e-16 * f * m * t + (3.4122e-12 * f + 0.0033 * fC) * m + 1.452e-10 * f * t
          + 6.8244004e-6 * (o + f + m) + (1.452e-10 * t + 6.8244e-12 * o + 6.8244e-12 * t + 3.4122e-12 * f) * m
          + (2.2748e-11 * t + 9.5348e-11 * f + 7.26e-17 * f * m + 2.2748e-5 + 4.84e-16 * t * f) * o
          + 6.8244004e-6 * t)
    p3 = (((tC + fC) * 7.26e-11 + 2.2748e-11 * fC + 7.26e-17 * tC * m) * o
          + 3.4122002e-6 * ((o + f) * C + 2 * tC + fC + oC) + 1.452e-16 * fC * m * t
          + 1.452e-10 * fC * t + 6.8244e-12 * (oC + fC + tC) * m
          + (2.2748e-11 * tC + 2.2748e-5 * C + 4.84e-16 * fC * t + 4.84e-10 * tC + 7.26e-11 * C * m
             + 7.26e-17 * fC * m) * o
          + 1.452e-10 * C * m * t + 6.8244003e-6 * C * m)
    d3 = (g * p3 + ((1.5972e-18 * f + 7.50684e-14) * t + 7.50684e-20 * t * m + 7.26e-11 * fC * m
                    + 1.5972001e-24 * f * m * t + 1.5972e-18 * t * m + 7.50684e-14 * f + 2.2748e-5 * tC) * o
          + 3.4122002e-6 * C * (t + 2 * (f + o)) * m + 1.452e-10 * fC * m * t
          + ((4.84e-10 * fC + 7.26e-11 * C * m) * t + 7.50684e-20 * f * m + 7.50684e-14 * m + 2.2748e-5 * fC) * o
          + 3.4122002e-6 * C * m * t)
    d4 = (1.5972001e-24 * C * o * g * ((f + 1e6) * m * (t + 47000) + 1e6 * f * t + 4.7e10 * (t + f)
                                       + 47000 * m * t)
          + 1.5972e-18 * C * o * f * m * (t + 47000) + 7.50684e-14 * C * o * t * m)
    return n1, n2, [d0, d1, d2, d3, d4]


def db_gain(x):
    return 10.0 ** (x / 20.0)


def voicing(model, drv, bass, mid, high, pres, vol, mode):
    """Slot A's designs after selection: neutral first, then the operations."""
    F = [('pass',)] * 12
    B = [('pass',)] * 5
    F[0] = hp(15.0)
    F[6] = hp(15.0)
    G = {'in': 1.0, 'mid': 1.0, 'pa': 1.0, 'drive': 1.0}
    T = [('device', (-2000.0, 0.0, 2000.0), 47000.0, 2.2e-7, 2.2e-7, 100000.0)] * 2
    corner = 30000.0

    def stack_into(bi, fi, *values):
        B[bi] = stack(*values)
        F[fi] = ('stackfirst',) + tuple(values)

    if model == 0:
        G['drive'] = 3.0
        stage = Circuit(1500, 100000, 25e-6, 410).gain
        kept = Circuit(1640, 100000, 25e-6, 410)
        stage *= kept.gain
        T[0] = ('triode', kept.op, 0.0, 4.7e-8, 220000.0)
        G['mid'] = 0.53
        T[1] = ('device', (-5.5, 0.0, 5.5), 4700.0, 2.2e-7, 2.2e-7, 100000.0)
        F[6] = hp(72)
        G['pa'] = 0.06666667
        F[10] = hp(22)
        t = (15 ** high - 1) * 17500 + 2500
        stack_into(0, 3, 52000, 250000 - t, 2.5e-10, 100000, t, 1e-7, (15 ** bass - 1) * 17500 + 2500,
                   4.7e-8, mid * 9800 + 100, 1e6)
        G['in'] = ((6 ** vol - 1) * 0.112 + 0.008) * stage
        cb = 1.2e-10 if mode != 0 else 1.2e-11
        b = vol * 980000 + 10000
        e = 1e6 - b
        F[4] = ('fm', cb * e * 1e6, 1e6, cb * e * b, 1e6)
        F[9] = kept.miller(0.8 * e * b / (e + b))
    elif model == 1:
        G['drive'] = 3.5
        stage = Circuit(3000, 220000, 25e-6, 290).gain
        c2 = Circuit(1500, 100000, -1, 310)
        stage *= c2.gain
        T[0] = ('triode', c2.op, 0.0, 2.2e-7, 100000.0)
        F[7] = ('fm', 116.325, 3525000, 32.01, 4270000)
        G['mid'] = 1.0
        T[1] = ('device', (-1.1, 0.0, 1.1), 4700.0, 2.2e-7, 2.2e-7, 100000.0)
        F[10] = hp(40)
        G['pa'] = 0.33333334
        h = (15 ** high - 1) * 70000 + 10000
        bb = (15 ** bass - 1) * 70000 + 10000
        stack_into(2, 8, 1000, 1e6 - h, 5e-11, 100000, h, 2.2e-8, bb, 2.2e-8, bb * 10000 / (bb + 10000), 470000)
        F[4] = hp(720.5054)
        G['in'] = 0.67 * stage
        a = (6 ** vol - 1) * 65800 + 4700
        b = 470000 - a
        B[1] = ('bf', 0, b * 1e-10 * a, a, b * 52000 * a * 5.2e-21,
                a * 2.704e-6 + b * 52000 * 1e-10 + b * a * 1.52e-10, b + 52000 + a)
        x = 1 - pres
        F[9] = ('fa', 517 * x ** 3, 440000, 693.25 * x ** 3 + 310.2, 590000)
    elif model == 2:
        G['drive'] = 3.5
        stage = Circuit(1640, 100000, 2.5e-4, 325).gain
        kept = Circuit(820, 100000, -1, 325)
        stage *= kept.gain
        T[0] = ('triode', kept.op, 270000.0, 2.2e-7, 100000.0)
        G['mid'] = 0.8
        T[1] = ('device', (-9.0, 0.0, 9.0), 4700.0, 2.2e-7, 2.2e-7, 100000.0)
        G['pa'] = 0.055555556
        F[10] = hp(40)
        t = high * 250000
        stack_into(2, 6, 1000, 250000 - t, 2.5e-10, 56000, t, 2e-8,
                   (70 ** bass - 1) * 14202.898 + 10000 + (1 - mid) * 25000, 2e-8, mid * 24750 + 250, 1e6)
        a = 6 ** vol - 1
        b = 140000 * a
        c = 990000 - b
        r = (1.12e11 * a + 8e9) / (b + 810000)
        d = c * r
        B[1] = ('ba', d * 2e-18, r * 2e-8, 0, (r + 70000) * c * 2e-18, (r + 70000 + c) * 2e-8 + c * 1e-10, 1)
        G['in'] = 0.5 * stage
        F[9] = kept.miller(d / (c + r) + 270000)
        F[11] = hs(2000, 10 ** (0.225 * pres))
    elif model == 3:
        G['drive'] = 1.0
        c1 = Circuit(2700, 100000, 6.8e-7, 256)
        stage = c1.gain
        F[1] = c1.cathode()
        F[0] = hp(10)
        c2 = Circuit(10000, 100000, -1, 256)
        stage *= c2.gain
        T[0] = ('triode', c2.op, 200000.0, 2.2e-7, 100000.0)
        G['in'] = stage
        F[8] = ('fm', 0, 87962, 1, 87962)
        F[6] = hp(10)
        c3 = Circuit(820, 100000, -1, 264)
        stage = c3.gain
        lo, q, hi = c3.op
        T[1] = ('triode', (lo * 1.09, q, hi * 0.9174312), 200000.0, 2.2e-7, 100000.0)
        G['mid'] = stage
        t = high * 245000 + 2500
        stack_into(3, 10, 1000, 250000 - t, 4.7e-10, 33000, t, 2.2e-8,
                   (70 ** bass - 1) * 14202.898 + 10000 + (1 - mid) * 22000, 2.2e-8, mid * 21780 + 220, 800000)
        b = (70 ** drv - 1) * 14202.898 + 10000
        c = 2.209e-4 * b
        d = 1e6 - b
        e = d * b * 1e-9
        B[1] = ('ba', c * d * 1e-9, c + e, b, (2.209e-13 * b + 8.6151e-9) * d, 0.0007299 * d + e + 8.6151 + c,
                d + 509000 + b)
        G['pa'] = db_gain((vol - 1) * 28 - 42)
        F[11] = hs(2000, 10 ** (0.225 * pres))
    elif model == 5:
        G['drive'] = 1.0
        F[0] = ('fm', 0.0002209, 0, 0.0002209, 1)
        F[4] = ('fm', 0, 1, 4.7e-5, 1)
        stack_into(0, 3, 4700, 10000, 4.7e-9, 4700, 10000, 2.2e-7, 100000, 2.2e-7, 4700, 100000)
        T[1] = ('device', (-1.8, 0.0, 1.7), 47000.0, 2.2e-7, 2.2e-7, 100000.0)
        t = high * 220000
        stack_into(3, 10, 1000, 220000 - t, 4.7e-10, 33000, t, 2.2e-8,
                   (70 ** bass - 1) * 14202.898 + 10000 + (1 - mid) * 22000, 2.2e-8, mid * 22000, 940000)
        x = 100 ** drv
        G['in'] = 45 * x
        y = 2.2e-6 * x
        B[1] = ('ba', 0, 0.0022, 0, 0.0022 * y, y + 0.0022, 1)
        G['pa'] = db_gain((vol - 1) * 28 - 8.7)
        x = 10000 * (1 - np.sqrt(pres))
        F[11] = ('fa', (x + 2670) * 0.07656, 348000, 0.042592 * x + 20.01824 + 0.0297 * (x + 2670), 328600)
    elif model == 12:
        G['drive'] = 1.0
        c1 = Circuit(1800, 220000, 1e-6, 450)
        stage = c1.gain
        F[1] = c1.cathode()
        c2 = Circuit(1800, 100000, 1e-6, 450)
        stage *= c2.gain
        F[2] = c2.cathode()
        F[5] = c2.miller(470000)
        F[0] = hp(20)
        c3 = Circuit(39000, 100000, -1, 450)
        stage *= c3.gain
        T[0] = ('triode', c3.op, 0.0, 2.2e-8, 330000.0)
        F[6] = hp(23)
        F[8] = ('fa', 0, 330000, 17.16, 382000)
        c4 = Circuit(1800, 220000, 1e-6, 450)
        F[7] = c4.cathode()
        F[9] = c4.miller(220000)
        c5 = Circuit(2200, 220000, -1, 450)
        T[1] = ('triode', c5.op, 0.0, 2.2e-7, 100000.0)
        G['mid'] = c5.gain * c4.gain * 0.08680555
        B[4] = ('bp', 232.65, 495000, 391.51, 503000, 1.8612, 120000, 1.8612, 410400)
        t = high * 245000 + 2500
        stack_into(3, 10, 522000, 250000 - t, 5.7e-10, 47000, t, 2.2e-8,
                   (15 ** bass - 1) * 70000 + 10000 + (1 - mid) * 50000, 2.2e-8, mid * 49500 + 500, 500000)
        a = 15 ** drv - 1
        b = (9.9e11 - 7e10 * a) / (1990000 - 70000 * a)
        d2 = (0.07614376 * a + 0.06464568) * b
        d1 = (470000 + 1e6 + 52000) * b * (7e-5 * a + 1e-5) + 76143760 * a + 64645680 + 1609.768 * b
        d0 = 1.0654e11 * a + 5.3722e11 + (470000 + 52000 + 1e6) * b
        B[1] = ('ba', 1.034 * b, 1000 * b + 1.034e9, 1e12, d2, d1, d0)
        G['in'] = (0.022996059 * a + 0.003285151) * stage
        G['pa'] = db_gain((vol - 1) * 30 - 17)
        F[11] = hs(1000, 10 ** (0.225 * pres))
    elif model == 13:
        G['drive'] = 1.0
        c1 = Circuit(1800, 220000, 1e-6, 413)
        stage = c1.gain
        F[1] = c1.cathode()
        c2 = Circuit(1800, 100000, 1e-6, 394)
        stage *= c2.gain
        F[2] = c2.cathode()
        F[5] = c2.miller(475000)
        F[0] = hp(5.2)
        c3 = Circuit(39000, 100000, -1, 394)
        stage *= c3.gain
        T[0] = ('triode', c3.op, 0.0, 2e-8, 330000.0)
        corner = 2500.0
        c4 = Circuit(1800, 220000, 1e-6, 435)
        G['mid'] = 0.85 * c4.gain
        F[7] = c4.cathode()
        F[9] = c4.miller(255000)
        lo, q, hi = c4.op
        T[1] = ('triode', (lo * 1.09, q, hi * 0.9174312), 220000.0, 2.2e-7, 100000.0)
        b = (15 ** drv - 1) * 17500 + 2500
        c = 250000 - b
        d = (c + b) / b
        e = d * b * 2200000
        f = 2.082e-9 if mode != 0 else 8.2e-11
        g = 519444.44 if mode != 0 else 2.2e6
        B[1] = ('ba', e * f * g * 1e-9 * c, (c * 1e-9 + g * f) * e, e,
                (50000 * b + 1.1e11 + 2200000 * b) * (g * f * 1e-9 * c),
                (2250000 * c * f + 1.1e11 * f + 2200000 * b * f + 50000 * (c * 1e-9 + b * f) + 0.0022 * c) * g
                + 0.0022 * c * 50000 + 0.00225 * b * c,
                2250000 * g + 1.1e11 + 50000 * (c + b) + 2200000 * b + 2200000 * c)
        G['in'] = 0.65 * stage / d
        B[2] = ('bd', 115, 2, 2400, 3) if mode == 2 else ('pass',)
        n1, n2, den = fourknob(bass, mid, high, pres, mode)
        B[3] = ('pair1', n1, n2, den)
        B[4] = ('pair2', n1, n2, den)
        G['pa'] = (15 ** vol - 1) * 4.9e-4 + 7e-5
    return F, B, G, T, corner


def rel(a, b):
    return abs(a - b) / max(abs(b), 1e-30)


def coeff_error(got, want):
    """Relative to the section's largest coefficient."""
    scale = max(max(abs(w) for w in want), 1e-30)
    return max(abs(g - w) for g, w in zip(got, want)) / scale


def bilinear_coeffs(b_asc, a_asc, rate):
    b, a = signal.bilinear(desc(b_asc) if len(b_asc) else np.array([0.0]), desc(a_asc), fs=rate)
    b = np.concatenate([b, np.zeros(3 - len(b))]) / a[0]
    a = np.concatenate([a, np.zeros(3 - len(a))]) / a[0]
    return b, a


def check_first(spec, got, rate, f):
    """('exact' or 'response', error)."""
    kind = spec[0]
    if kind == 'pass':
        return 'exact', coeff_error(got, [1.0, 0.0, 0.0])
    if kind == 'fa':
        a, b, c, d = spec[1:]
        if c == 0:
            return 'exact', coeff_error(got, [1.0, 0.0, 0.0])
        nb, na = bilinear_coeffs([b, a], [d, c], rate)
        return 'exact', coeff_error(got, [nb[0], nb[1], -na[1]])
    if kind == 'fm':
        a, b, c, d = spec[1:]
        ref = freqs_db(desc([b, a]), desc([d, c]), f)
        return 'response', np.max(np.abs(ref - sections_db([got], f, rate)))
    if kind == 'stackfirst':
        # Checked with the biquad of the same stack (see check_stack).
        return 'skip', 0.0
    raise ValueError(kind)


def check_stack(values, bq, fo, rate, f):
    """The biquad against the bilinear transform of the split that fits it
    best among the splits the rule allows, and the first-order section
    against the analog remainder of that split."""
    n1, d1 = stack_parts(*values)
    zeros = list(np.roots(desc(n1))) + [0j]
    poles = list(np.roots(desc(d1)))
    k = lead(n1)
    l = lead(d1)
    best = None
    for pi in range(len(poles)):
        pr = poles[pi]
        if abs(pr.imag) > 1e-6:
            continue
        pq = [p for j, p in enumerate(poles) if j != pi]
        if len(zeros) == 3:
            choices = [(zeros[zi], [z for j, z in enumerate(zeros) if j != zi])
                       for zi in range(3) if abs(zeros[zi].imag) <= 1e-6]
            splits = [(k * np.real(np.poly(zq)), np.array([1.0, -zr.real])) for zr, zq in choices]
        elif len(zeros) == 1:
            splits = [(np.array([k]), np.array([1.0, -zeros[0].real]))]
        else:
            splits = [((k / -pr.real) * np.real(np.poly(zeros)), np.array([-pr.real]))]
        for bn, fo_num in splits:
            bd = l * np.real(np.poly(pq))
            nb, na = signal.bilinear(bn, bd, fs=rate)
            nb = np.concatenate([nb, np.zeros(3 - len(nb))]) / na[0]
            na = na / na[0]
            err = coeff_error(bq, [nb[0], nb[1], nb[2], -na[1], -na[2]])
            ref = freqs_db(fo_num, np.array([1.0, -pr.real]), f)
            fo_err = np.max(np.abs(ref - sections_db([fo], f, rate)))
            if best is None or err < best[0]:
                best = (err, fo_err)
    return best


def check_second(spec, got, rate, f):
    kind = spec[0]
    if kind == 'pass':
        return 'exact', coeff_error(got, [1.0, 0, 0, 0, 0])
    if kind == 'ba':
        m2, m1, m0, d2, d1, d0 = spec[1:]
        nb, na = bilinear_coeffs([m0, m1, m2], [d0, d1, d2], rate)
        return 'exact', coeff_error(got, [nb[0], nb[1], nb[2], -na[1], -na[2]])
    if kind == 'bf':
        m2, m1, m0, d2, d1, d0 = spec[1:]
        ref = freqs_db(desc([m0, m1, m2]), desc([d0, d1, d2]), f)
        return 'response', np.max(np.abs(ref - sections_db([got], f, rate)))
    if kind == 'bp':
        a1, b1, c1, d1, a2, b2, c2, d2 = spec[1:]
        ref = freqs_db(desc([b1, a1]), desc([d1, c1]), f) + freqs_db(desc([b2, a2]), desc([d2, c2]), f)
        return 'response', np.max(np.abs(ref - sections_db([got], f, rate)))
    if kind == 'bd':
        f1, g1, f2, g2 = spec[1:]
        w1, w2 = 2 * np.pi * f1, 2 * np.pi * f2
        # A low shelf (DC gain g1) times a high shelf (high gain g2).
        ref = freqs_db([1.0, g1 * w1], [1.0, w1], f) + freqs_db([g2, w2], [1.0, w2], f)
        return 'response', np.max(np.abs(ref - sections_db([got], f, rate)))
    raise ValueError(kind)


def check_pair(spec1, got1, got2, rate):
    """Model 13's two sections in series against the bilinear transform of
    the whole network."""
    n1, n2, den = spec1[1:]
    num = np.polymul(desc(n1), desc(n2))
    f = freq_grid(rate)
    ref = bilinear_db(num, desc(den), f, rate)
    return np.max(np.abs(ref - sections_db([got1, got2], f, rate)))


def stage_constants(spec, rate):
    kind, (vlow, vq, vhigh) = spec[0], spec[1]
    swing = vhigh - vlow
    if kind == 'triode':
        rs, cc, rc = spec[2:]
        kc = 1 / ((rs * 1.3636364e-8 + 0.003) * rate)
        lower, upper = -10000.0, vhigh
    else:
        rb, cb, cc, rc = spec[2:]
        kc = 1 / (rb * cb * rate)
        lower, upper = vhigh - swing, vhigh
    rcv = cc * rc
    h = 2 * rate * rcv
    r = (h - 1) / (h + 1) if rcv != 0 else 0.0
    return [1 / swing, upper, lower, kc, r]


def cmd_voicing(t):
    model = int(t[2])
    drv, bass, mid, high, pres, vol = [float(x) for x in t[3:9]]
    mode = int(t[9])
    rate = float(t[10])
    vals = [float(x) for x in t[11:]]
    got_f = [vals[3 * i:3 * i + 3] for i in range(12)]
    off = 36
    got_b = [vals[off + 5 * i:off + 5 * i + 5] for i in range(5)]
    off += 25
    got_g = vals[off:off + 4]
    off += 4
    got_t = [vals[off:off + 5], vals[off + 5:off + 10]]
    off += 10
    got_corner = vals[off]
    F, B, G, T, corner = voicing(model, drv, bass, mid, high, pres, vol, mode)
    # The gains are stored as log10 of at least 1e-4.
    G = {k: max(v, 1e-4) for k, v in G.items()}
    exact = 0.0
    response = 0.0
    pair_db = 0.0
    inner = 2 * rate
    for i in range(12):
        r = inner if 6 <= i <= 9 else rate
        f = freq_grid(r, 0.3, 40)
        if F[i][0] == 'stackfirst':
            continue
        kind, err = check_first(F[i], got_f[i], r, f)
        if kind == 'exact':
            exact = max(exact, err)
        else:
            response = max(response, err)
    for i in range(5):
        r = inner if i == 2 else rate
        f = freq_grid(r, 0.3, 40)
        spec = B[i]
        if spec[0] == 'stack':
            fi = [j for j in range(12) if F[j][0] == 'stackfirst' and F[j][1:] == spec[1:]][0]
            e1, e2 = check_stack(spec[1:], got_b[i], got_f[fi], r, f)
            exact = max(exact, e1)
            response = max(response, e2)
        elif spec[0] == 'pair1':
            pair_db = check_pair(spec, got_b[3], got_b[4], r)
        elif spec[0] == 'pair2':
            continue
        else:
            kind, err = check_second(spec, got_b[i], r, f)
            if kind == 'exact':
                exact = max(exact, err)
            else:
                response = max(response, err)
    gains = max(rel(got_g[0], G['in']), rel(got_g[1], G['mid']), rel(got_g[2], G['pa']),
                rel(got_g[3], G['drive']))
    stages = 0.0
    for k in range(2):
        want = stage_constants(T[k], inner)
        for g, w in zip(got_t[k], want):
            stages = max(stages, abs(g - w) / max(abs(w), 1e-6))
    return [exact, response, gains, stages, rel(got_corner, corner), pair_db]


COMMANDS = {
    'pair': cmd_pair, 'cascade': cmd_cascade, 'nodal': cmd_nodal, 'roots': cmd_roots,
    'clip': cmd_clip, 'triode': cmd_triode, 'voicing': cmd_voicing,
}


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            t = line.split()
            if not t:
                continue
            values = COMMANDS[t[0]](t)
            print(t[1], ' '.join(repr(float(v)) for v in values))


if __name__ == '__main__':
    main()
