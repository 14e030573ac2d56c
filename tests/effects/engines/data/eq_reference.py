#!/usr/bin/python3
"""Reference responses of the equaliser and filter engines, from their band
designs written out here and scipy.signal (bilinear, freqz, freqs).

Reads requests, one per line, from the file named on the command line and
prints one answer line per request: the request's key, then numbers.

  peq <key> <fs> <level dB> <low mode> <g f q> <mid1 g f q> <mid2 g f q>
      <mid3 g f q> <high mode> <g f q> <5 enabled flags> <n> <freqs...>
      -> dB of the product of the five designed bands and the level
  three <key> <fs> <level dB> <low mode> <g f q> <g f q> <high mode> <g f q>
      <n> <freqs...>                                       -> dB
  fft <key> <n> <bins...> <m> <samples...>  -> dB of the FFT of the samples
  cut <key> <fs> <lpf order> <lpf Hz> <hpf order> <hpf Hz> <lpf on> <hpf on>
      <n> <freqs...>                  -> dB of the designed digital sections
  cutanalog <key> <same as cut>       -> dB of the analog prototypes
  modf <key> <fs> <mode> <poles> <analog> <cutoff Hz> <Q> <n> <freqs...>
      -> dB of the modulated filter's stages at a fixed cutoff (and, in the
         analog flavour, its high shelf)
  geq <key> <fs> <model> <bank 0/1> <count> <slider positions 0..1...> <n>
      <freqs...>  -> dB of the graphic equaliser circuit (engine: product of
      (D + B)/D; bank: 1 + sum of B/D)
  xover <key> <fs> <f0> <f1> <f2> <n> <freqs...>
      -> for each frequency the four band magnitudes in dB and the dB of
         their complex sum

Responses are magnitudes of freqz of the digital sections at the given
frequencies in Hz. The section designs come from the dsp reference
(tests/effects/dsp/data/filter_reference.py).
"""
import math
import os
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "dsp", "data"))
import filter_reference as fr  # noqa: E402

F32 = np.float32
UNITY = [1.0, 0.0, 0.0, 0.0, 0.0]


def f32(v):
    return float(F32(v))


def prewarp(f, fs):
    """The bilinear transform's pre-warped frequency, with f held to 0.45 fs."""
    f = min(f, 0.45 * fs)
    return math.tan(math.pi * f / fs) * fs / math.pi


def response(sections, fs, freqs):
    """Complex response of the cascade of sections (b0 b1 b2 a1 a2, feedback
    added) at freqs in Hz."""
    w = 2.0 * math.pi * np.asarray(freqs) / fs
    h = np.ones(len(freqs), dtype=complex)
    for co in sections:
        b = [co[0], co[1], co[2]]
        a = [1.0, -co[3], -co[4]]
        _, hs = signal.freqz(b, a, worN=w)
        h *= hs
    return h


def db(h):
    return list(20.0 * np.log10(np.maximum(np.abs(h), 1e-10)))


def peq(fs, p):
    level = p[0]
    low_mode, lg, lf, lq = int(p[1]), p[2], p[3], p[4]
    mids = [p[5:8], p[8:11], p[11:14]]
    high_mode, hg, hf, hq = int(p[14]), p[15], p[16], p[17]
    enabled = [int(v) for v in p[18:23]]
    n = int(p[23])
    freqs = p[24:24 + n]
    sections = []
    if not enabled[0]:
        sections.append(UNITY)
    elif low_mode == 1:
        sections.append(fr.design("lowshelf", fs, [lg * 0.5, lf, lq * f32(0.6), lq * f32(0.6)]))
    elif low_mode == 2:
        sections.append(fr.design("highpass", fs, [lf, 1.0 / lq]))
    else:
        sections.append(fr.design("peak", fs, [lg, lf, lq]))
    for k, (g, f, q) in enumerate(mids):
        if not enabled[1 + k]:
            sections.append(UNITY)
        else:
            sections.append(fr.design("peak", fs, [g, prewarp(f, fs), q]))
    w = prewarp(hf, fs)
    if not enabled[4]:
        sections.append(UNITY)
    elif high_mode == 1:
        sections.append(fr.design("highshelf", fs, [hg, w, hq * f32(0.6), hq * f32(0.6)]))
    elif high_mode == 2:
        sections.append(fr.design("lowpass", fs, [w, 1.0 / hq]))
    else:
        sections.append(fr.design("peak", fs, [hg, w, hq]))
    return db(response(sections, fs, freqs) * 10.0 ** (level / 20.0))


def three(fs, p):
    level = p[0]
    low_mode, lg, lf, lq = int(p[1]), p[2], p[3], p[4]
    mg, mf, mq = p[5:8]
    high_mode, hg, hf, hq = int(p[8]), p[9], p[10], p[11]
    n = int(p[12])
    freqs = p[13:13 + n]
    q6 = lambda q: q * f32(0.6)
    if low_mode != 0:
        low = fr.design("lowshelf", fs, [lg * 0.5, lf, q6(lq), q6(lq)])
    else:
        low = fr.design("peak", fs, [lg, lf, lq])
    mid = fr.design("peak", fs, [mg, prewarp(mf, fs), mq])
    w = prewarp(hf, fs)
    if high_mode != 0:
        high = fr.design("highshelf", fs, [hg * 0.5, w, q6(hq), q6(hq)])
    else:
        high = fr.design("peak", fs, [hg, w, hq])
    return db(response([low, mid, high], fs, freqs) * 10.0 ** (level / 20.0))


def fft(p):
    n = int(p[0])
    bins = [int(v) for v in p[1:1 + n]]
    m = int(p[1 + n])
    h = np.array(p[2 + n:2 + n + m])
    spectrum = np.fft.rfft(h)
    return db(spectrum[bins])


def cut_sections(fs, p):
    lpf_order, lpf_hz, hpf_order, hpf_hz = int(p[0]), p[1], int(p[2]), p[3]
    lpf_on, hpf_on = int(p[4]), int(p[5])
    ws = fr.TWO_PI_SHORT
    wl, wh = f32(ws * lpf_hz), f32(ws * hpf_hz)
    wl2, wh2 = f32(wl * wl), f32(wh * wh)
    sections = []
    if lpf_on:
        if lpf_order == 1:
            sections.append(fr.design("factored", fs, [0.0, 0.0, wl2, 1.0, wl, wl2]))
            sections.append(fr.first_as_second(fr.matched(0.0, wl, 1.0, wl, fs)))
        else:
            sections.append(fr.design("factored", fs, [0.0, 0.0, wl2, 1.0, f32(2 * wl), wl2]))
            if lpf_order == 2:
                sections.append(fr.design("factored", fs,
                                          [0.0, 0.0, wl2, 1.0, f32(f32(0.7) * wl), wl2]))
    if hpf_on:
        if hpf_order == 1:
            sections.append(fr.design("factored", fs,
                                      [1.0, 0.0, 0.0, 1.0, f32(f32(1.2) * wh), wh2]))
            sections.append(fr.first_as_second(fr.matched(1.0, 0.0, 1.0, wh, fs)))
        else:
            sections.append(fr.design("factored", fs, [1.0, 0.0, 0.0, 1.0, f32(2 * wh), wh2]))
            if hpf_order == 2:
                sections.append(fr.design("factored", fs,
                                          [1.0, 0.0, 0.0, 1.0, f32(f32(0.8) * wh), wh2]))
    return sections


def cut(fs, p):
    n = int(p[6])
    return db(response(cut_sections(fs, p), fs, p[7:7 + n]))


def cut_analog(fs, p):
    lpf_order, lpf_hz, hpf_order, hpf_hz = int(p[0]), p[1], int(p[2]), p[3]
    lpf_on, hpf_on = int(p[4]), int(p[5])
    n = int(p[6])
    w = 2.0 * math.pi * np.asarray(p[7:7 + n])
    wl, wh = 2.0 * math.pi * lpf_hz, 2.0 * math.pi * hpf_hz
    h = np.ones(n, dtype=complex)
    if lpf_on:
        dampings = {0: [2.0], 1: [1.0], 2: [2.0, 0.7]}[lpf_order]
        for d in dampings:
            h *= signal.freqs([wl * wl], [1.0, d * wl, wl * wl], worN=w)[1]
        if lpf_order == 1:
            h *= signal.freqs([wl], [1.0, wl], worN=w)[1]
    if hpf_on:
        dampings = {0: [2.0], 1: [1.2], 2: [2.0, 0.8]}[hpf_order]
        for d in dampings:
            h *= signal.freqs([1.0, 0.0, 0.0], [1.0, d * wh, wh * wh], worN=w)[1]
        if hpf_order == 1:
            h *= signal.freqs([1.0, 0.0], [1.0, wh], worN=w)[1]
    return db(h)


# Stages of the modulated filter: (kind, multiple of W or of omega, a, b),
# a and b as multiples of q*omega. Digital, then analog flavour; rows by
# poles 0..3, columns low-pass, high-pass, band-pass, band-reject.
LP1, HP1, LP2, HP2, BP, BR = range(6)
DIGITAL = [
    [[(LP1, 1.0, 0, 0)], [(HP1, 1.0, 0, 0)], [(BP, 0, 1.0, 1.0)], [(BR, 0, 0, 1.0)]],
    [[(LP2, 1.0, 0, 1.0)], [(HP2, 1.0, 0, 1.0)],
     [(BP, 0, 1.0, 1.0), (BP, 0, 1.2, 1.0)], [(BR, 0, 0, 1.0)] * 2],
    [[(LP2, 1.0, 0, 1.0), (LP1, 1.1, 0, 0)], [(HP2, 1.0, 0, 1.0), (HP1, 0.9, 0, 0)],
     [(BP, 0, 1.0, 1.0)] + [(BP, 0, 1.2, 1.0)] * 2, [(BR, 0, 0, 1.0)] * 3],
    [[(LP2, 1.0, 0, 1.0)] * 2, [(HP2, 1.0, 0, 1.0)] * 2,
     [(BP, 0, 1.0, 1.0)] + [(BP, 0, 1.2, 1.0)] * 3, [(BR, 0, 0, 1.0)] * 4],
]
ANALOG = [
    [[(LP1, 1.0, 0, 0)], [(HP1, 1.0, 0, 0)], [(BP, 0, 1.05, 1.0)], [(BR, 0, 0, 1.0)]],
    [[(LP2, 1.0, 0, 1.0)], [(HP2, 1.0, 0, 1.0)],
     [(BP, 0, 1.1, 1.1), (BP, 0, 1.2, 1.0)], [(BR, 0, 0, 1.1), (BR, 0, 0, 1.0)]],
    [[(LP2, 1.0, 0, 1.0), (LP1, 1.0, 0, 0)], [(HP2, 1.0, 0, 1.0), (HP1, 1.0, 0, 0)],
     [(BP, 0, 1.3, 1.3), (BP, 0, 1.32, 1.1), (BP, 0, 1.2, 1.0)],
     [(BR, 0, 0, 1.3), (BR, 0, 0, 1.1), (BR, 0, 0, 1.0)]],
    [[(LP2, 1.3, 0, 1.2), (LP2, 1.0, 0, 1.0)], [(HP2, 1.3, 0, 1.2), (HP2, 1.0, 0, 1.0)],
     [(BP, 0, 1.3, 1.3), (BP, 0, 1.56, 1.3)] + [(BP, 0, 1.2, 1.0)] * 2,
     [(BR, 0, 0, 1.3)] * 2 + [(BR, 0, 0, 1.0)] * 2],
]


def modf(fs, p):
    mode, poles, analog, cutoff, q_value = int(p[0]), int(p[1]), int(p[2]), p[3], p[4]
    n = int(p[5])
    freqs = p[6:6 + n]
    f = min(cutoff, 0.45 * fs)
    a_w = fs * math.tan(math.pi * f / fs)
    omega = 1.999941 * a_w
    big_w = 3.9997637 * a_w * a_w
    q = 1.0 / q_value
    sections = []
    for kind, m, a, b in (ANALOG if analog else DIGITAL)[poles][mode]:
        if kind == LP1:
            x = m * omega
            sections.append(fr.first_as_second(fr.first_order(0.0, x, 1.0, x, fs)))
        elif kind == HP1:
            x = m * omega
            sections.append(fr.first_as_second(fr.first_order(1.0, 0.0, 1.0, x, fs)))
        elif kind == LP2:
            sections.append(fr.bilinear([0, 0, m * big_w], [1.0, b * q * omega, m * big_w], fs))
        elif kind == HP2:
            sections.append(fr.bilinear([1.0, 0, 0], [1.0, b * q * omega, m * big_w], fs))
        elif kind == BP:
            sections.append(fr.bilinear([0, a * q * omega, 0], [1.0, b * q * omega, big_w], fs))
        else:
            sections.append(fr.bilinear([1.0, 0, big_w], [1.0, b * q * omega, big_w], fs))
    if analog:
        sections.append(fr.design("op_highshelf", fs, [7000.0, f32(0.7)]))
    return db(response(sections, fs, freqs))


# Graphic equaliser circuits: pot resistance, taper exponent, band components.
GEQ = {
    0: (50000.0, 0.35, [(470, 1.0, 3.3e-6), (470, 0.39, 4.7e-7), (470, 0.22, 2.2e-7),
                        (1000, 0.068, 1.5e-7), (1000, 0.033, 3.3e-8)]),
    1: (10000.0, 0.6, [(100000, 1.5e-6, 5.6e-8), (47000, 6.8e-7, 3.3e-8),
                       (100000, 3.3e-7, 1.5e-8), (100000, 1.5e-7, 8.2e-9),
                       (82000, 1.0e-7, 3.9e-9), (82000, 3.9e-8, 2.2e-9), (820, 0.0, 4.7e-8)]),
    2: (10000.0, 0.6, [(100000, 3.3e-6, 8.2e-8), (100000, 1.5e-6, 3.3e-8),
                       (100000, 2.6e-7, 1.9e-8), (82000, 2.2e-7, 1.7e-8),
                       (100000, 1.5e-7, 8.2e-9), (82000, 8.2e-8, 6.8e-10), (820, 0.0, 4.7e-8)]),
}


def wiper(n, exponent):
    p = (0.98 * abs(2.0 * n - 1.0)) ** exponent
    return 0.5 + 0.5 * p if n > 0.5 else 0.5 - 0.5 * p


def geq_band(model, k, n):
    """D(s) and B(s) of band k for slider position n, descending powers of s."""
    rp, exponent, bands = GEQ[model]
    x = rp * wiper(n, exponent)
    y = rp - x
    if model == 0:
        r, l, c = [f32(v) for v in bands[k]]
        d = [50000 * l * c, c * (y * (x + 3300) + 50000 * r), 50000.0]
        b = [0.0, 3300 * c * (x - y), 0.0]
        return d, b
    r, c1, c2 = [f32(v) for v in bands[k]]
    if k == 6:
        d = [0.0, c2 * (y * (x + 3300) + 10000 * r), 10000.0]
        b = [0.0, 3300 * c2 * (x - y), 0.0]
        return d, b
    d = [c1 * c2 * (330 * y * (x + 3300) + 3300000 * r),
         c1 * y * (x + 3300) + 3300000 * (c1 + c2), 10000.0]
    b = [3300 * c1 * (x - y) * 330 * c2, 3300 * c1 * (x - y), 0.0]
    return d, b


def digital(num, den, fs):
    """Bilinear transform of num/den (descending powers, leading zeros
    allowed), as b and a arrays for freqz."""
    while len(num) > 1 and num[0] == 0.0 and den[0] == 0.0:
        num, den = num[1:], den[1:]
    return signal.bilinear(num, den, fs)


def geq(fs, p):
    model, bank, count = int(p[0]), int(p[1]), int(p[2])
    sliders = p[3:3 + count]
    n = int(p[3 + count])
    freqs = np.asarray(p[4 + count:4 + count + n])
    w = 2.0 * math.pi * freqs / fs
    # The engine multiplies whole band responses; the bank adds deviations
    # to the dry signal: both start from 1.
    total = np.ones(n, dtype=complex)
    for k, slider in enumerate(sliders):
        d, b = geq_band(model, k, slider)
        if bank:
            bz, az = digital(b, d, fs)
            total += signal.freqz(bz, az, worN=w)[1]
        else:
            bz, az = digital([d[i] + b[i] for i in range(3)], d, fs)
            total *= signal.freqz(bz, az, worN=w)[1]
    return db(total)


def xover(fs, p):
    w0, w1, w2 = [f32(f * fr.TWO_PI_SHORT) for f in p[0:3]]
    n = int(p[3])
    w = 2.0 * math.pi * np.asarray(p[4:4 + n]) / fs
    den = [1.0, w1 + w2, w1 * w2]
    low = signal.bilinear([0.0, 0.0, w1 * w2], den, fs)
    band = signal.bilinear([0.0, w1 + w2, 0.0], den, fs)
    high = signal.bilinear([1.0, 0.0, 0.0], den, fs)
    lp1 = signal.bilinear([0.0, w0], [1.0, w0], fs)
    hp1 = signal.bilinear([1.0, 0.0], [1.0, w0], fs)
    hl = signal.freqz(*low, worN=w)[1]
    parts = [hl * signal.freqz(*lp1, worN=w)[1], hl * signal.freqz(*hp1, worN=w)[1],
             signal.freqz(*band, worN=w)[1], signal.freqz(*high, worN=w)[1]]
    values = []
    for i in range(n):
        values += db(np.array([parts[0][i], parts[1][i], parts[2][i], parts[3][i],
                               sum(part[i] for part in parts)]))
    return values


def main():
    out = []
    with open(sys.argv[1]) as requests:
        for line in requests:
            t = line.split()
            if not t:
                continue
            kind, key = t[0], t[1]
            p = [float(v) for v in t[2:]]
            if kind == "peq":
                values = peq(p[0], p[1:])
            elif kind == "three":
                values = three(p[0], p[1:])
            elif kind == "fft":
                values = fft(p)
            elif kind == "cut":
                values = cut(p[0], p[1:])
            elif kind == "cutanalog":
                values = cut_analog(p[0], p[1:])
            elif kind == "modf":
                values = modf(p[0], p[1:])
            elif kind == "geq":
                values = geq(p[0], p[1:])
            elif kind == "xover":
                values = xover(p[0], p[1:])
            else:
                raise ValueError("unknown request " + kind)
            out.append(key + " " + " ".join(repr(float(v)) for v in values))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
