#!/usr/bin/python3
"""References for the bass amplifier heads and the clean/distortion pair,
transcribed from their network descriptions in float64 (scipy.signal.freqs
for the analog responses, numpy for the output limiter).

Reads requests from the file named on the command line, prints one line per
request: its key, then numbers.

  color335 <key> <c>                 analog corner (Hz) of 1/(tau s + 1)
  color336 <key> <c>                 corner (Hz) and Q of the Color low-pass
  lowhigh <key> <L> <H> <f...>       dB of the Low/High network at f
  band <key> <j> <x>                 band j at slider x: the peak of |H| (Hz),
                                     |2 + H| there (the output over the
                                     cascade's), and the band's centre (Hz)
  multi <key> <k>                    Multifilter band k: centre (Hz), peak (dB)
  labmid <key> <mid> <midfreq>       parametric mid: centre (Hz), dB there
  labbt <key> <bass> <treble> <f...> dB of the bass/treble network at f
  limiter <key> <rate> <in> <out>    the output limiter in float64 over the
                                     float32 file <in>; answers the largest
                                     difference from the float32 file <out>
"""
import sys

import numpy as np
from scipy import signal


def response(num_asc, den_asc, f):
    w = 2 * np.pi * np.asarray(f, dtype=np.float64)
    _, h = signal.freqs(np.array(num_asc[::-1], dtype=np.float64), np.array(den_asc[::-1], dtype=np.float64),
                        worN=w)
    return h


def db(h):
    return 20 * np.log10(np.abs(h))


def peak_of(num, den, lo, hi, extremum=np.argmax):
    f = np.geomspace(lo, hi, 20000)
    h = np.abs(response(num, den, f))
    i = extremum(h)
    return f[i], h[i]


def color335(t):
    c = float(t[2])
    tau = 1.3e-5 + 6.7586207e-6 * (30 ** (1 - c) - 1)
    return [1 / (2 * np.pi * tau)]


def color336(t):
    x = 30 ** float(t[2]) - 1
    d2 = (1689.6552 * x + 720) * x * 3.3793104e-13 + 2.4331034e-10 * x + 1.0368e-10
    d1 = 3.3793105e-5 * x + 1.44e-5
    return [1 / (2 * np.pi * np.sqrt(d2)), np.sqrt(d2) / d1]


def lowhigh_network(low, high):
    def den(b, c, d, e):
        f = 3.98e-8 * e * b
        g = 4.624e-17 * d * c
        h = 1.01728e-13 * d * c
        l = 3.120876e-11 * e * b
        m = 3.357024e-21 * d * c
        t = 1.52592e-24 * d * c * e * b
        u = 1.1078179e-28 * d * c
        return [e + 2200,
                (6.8e-9 * c + 6.1116e-4 + 6.8e-9 * d) * e + 4.0716e-4 * b + 1.887952 + f + 1.496e-5 * c
                + 1.496e-5 * d,
                (2.244e-16 * c * e + 4.9368e-13 * c + 6.230242e-8 + 2.768688e-12 * d + 2.7064e-16 * d * e) * b
                + 6.230242e-8 * e + l + 1.52592e-9 * c + (3.462288e-12 * d + 1.18728e-12 * c + g) * e
                + 1.1312154e-8 * d + h,
                ((3.918024e-20 * c + 2.0559798e-15) * e + 5.035536e-17 * c + 1.8933077e-19 * d * e) * b
                + 5.035536e-17 * c * e + 3.7330108e-16 * d * (e + b) + m * b + m * e + t,
                (1.2318936e-23 * d + 1.6617268e-24 * c + u) * e * b]
    b = 2950 + 46550 * low
    c = 500 + 46550 * high
    d = 50000 - c
    e = 50000 - b
    return [-v for v in den(e, d, c, b)], den(b, c, d, e)


def lowhigh(t):
    n, d = lowhigh_network(float(t[2]), float(t[3]))
    return list(db(response(n, d, [float(x) for x in t[4:]])))


BAND_C = [(4.7e-7, 1e-7), (2.53e-7, 4.7e-8), (1.22e-7, 1e-8), (1e-7, 4.7e-9), (2.42e-8, 2.2e-9),
          (1.5e-8, 1e-9), (1e-8, 4.7e-10)]


def band_section(j, x):
    c1, c2 = BAND_C[j]
    p = 500 + 49000 * x
    q = 50000 - p
    e = 11000000 * c2
    g = 2.398e12 * c2 * c1
    k = 1.65e12 * c2 * c1
    h = (e * c1 * q + k) * p + g * q
    l = (5000 * c1 * q + 11000000 * c1 + e) * p + (3.51e8 * c1 + e) * q
    num = [0.0, (5000 * c1 * q + 3.51e8 * c1 + e) * p + (11000000 * c1 + e) * q - l, (e * c1 * q + g) * p + k * q - h]
    den = [5000 * (q + p), l, h]
    return num, den


def band(t):
    """At slider x: the peak of |H| and |2 + H| there; and the centre of the
    band's shape at x = 0.5, where H itself is 0: its numerator carries the
    factor (P - Q), divided out here."""
    j, x = int(t[2]), float(t[3])
    num, den = band_section(j, x)
    f = np.geomspace(5, 20000, 40000)
    h = response(num, den, f)
    i = np.argmax(np.abs(h))
    c1, c2 = BAND_C[j]
    shape_num = [0.0, 3.4e8 * c1, 2.398e12 * c2 * c1 - 1.65e12 * c2 * c1]
    _, shape_den = band_section(j, 0.5)
    centre, _ = peak_of(shape_num, shape_den, 5, 20000)
    return [f[i], np.abs(2 + h[i]), centre]


MULTI = [(2.36925e-8, 0.0040617, 1.17e-5), (1.29e-8, 0.0030086, 8.6e-6), (6.293664e-9, 0.001974396, 6.396e-6),
         (3.71112e-9, 0.001415264, 5.264e-6), (1.895322e-9, 0.001037666, 3.666e-6), (9.9405e-10, 7.0782e-4, 2.82e-6)]


def multi(t):
    a, b, d = MULTI[int(t[2])]
    fc, hc = peak_of([1.0, b, a], [1.0, d, a], 100, 20000)
    return [fc, 20 * np.log10(hc)]


def labmid_section(mid, midfreq):
    k = 30 ** (1 - midfreq) - 1
    c = 250 + 24500 * mid
    e = 25000 - c
    m1 = ((31928.002 * k + 47240.41) * k + 17474.13) * e * c + ((1.149408e9 * k + 1.7006546e9) * k
                                                                 + 6.290687e8) * (e + c)
    m2 = 1.1855627e14 * k + 8.770744e13
    m3 = 1.000385e13 * k + 7.4008075e12
    m4 = (1.7323453e9 * k + 1.2815821e9) * e * c
    m5 = 8.748e12 * e * c + 3.14928e17 * (e + c)
    return [m5, m2 * c + m3 * e - m4, m1], [m5, m2 * e + m3 * c - m4, m1]


def labmid(t):
    mid, midfreq = float(t[2]), float(t[3])
    n, d = labmid_section(mid, midfreq)
    fc, hc = peak_of(n, d, 20, 20000, np.argmax if mid >= 0.5 else np.argmin)
    return [fc, 20 * np.log10(hc)]


def labbt_network(bass, treble):
    o = 250 + 24500 * bass
    u = 25000 - o
    r = 250 + 24500 * treble
    t = 25000 - r
    v = 7.02e-8 * u * o
    w = 6.8e-8 * u * o
    q1, q2, q3 = 6.654806e-8 * o, 3.2912e-13 * o * t, 6.654806e-8 * u
    q4, q5, q6 = 3.2912e-13 * u * t, 4.075104e-11 * u * o, 1.496e-16 * u * o * t
    q7, q8, q9 = 1.01728e-11 * u * o, 4.5252684e-15 * u * o, 2.238016e-20 * u * o * t
    n = [(o + 2200) * (t + r),
         (2.2e-9 * o * t + 4.84e-6 * t + 0.978648 + 3.7444e-4 * o + 3.7444e-4 * u + v) * r
         + (1.496e-4 * (u + o) + w) * t,
         (q1 + q2 + q3 + q4 + q5 + q6) * r + q7 * t,
         (q8 + q9) * r]
    d = [(u + 2200) * (t + r),
         (1.496e-4 * (u + o) + 4.84e-6 * t + 2.2e-9 * u * t + w) * r + (3.7444e-4 * o + 0.978648 + 3.7444e-4 * u
                                                                         + v) * t,
         (q6 + q7 + q4 + q2) * r + (q3 + q1 + q5) * t,
         q8 * t + q9 * r]
    return n, d


def labbt(t):
    n, d = labbt_network(float(t[2]), float(t[3]))
    return list(db(response(n, d, [float(x) for x in t[4:]])))


def limiter(t):
    rate = float(t[2])
    x = np.fromfile(t[3], dtype=np.float32).astype(np.float64)
    got = np.fromfile(t[4], dtype=np.float32).astype(np.float64)
    a = 2.718 ** (-140.84506 / rate)
    r = 2.718 ** (-0.32258067 / rate)
    f = -10.0
    y = np.empty_like(x)
    for i, s in enumerate(x):
        g = 1 / (1.9 * f + 12.4) if f >= -6 else 1.0
        y[i] = g * s
        d = abs(y[i]) - 0.85
        if d > 0:
            f = f * (max(1 - 10 * d, 0) * (1 - a) + a)
        else:
            f = f + (r - 1) * (f + 10)
    return [np.max(np.abs(y - got))]


COMMANDS = {'color335': color335, 'color336': color336, 'lowhigh': lowhigh, 'band': band, 'multi': multi,
            'labmid': labmid, 'labbt': labbt, 'limiter': limiter}


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            t = line.split()
            if t:
                print(t[1], ' '.join(repr(float(v)) for v in COMMANDS[t[0]](t)))


if __name__ == '__main__':
    main()
