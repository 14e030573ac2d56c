#!/usr/bin/python3
"""References for the periphery drives, preamp, gated reverb, choruses,
ensemble and stereo engines, from their descriptions, in float64 with numpy
and scipy.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  analog <key> <n> <c0..c(n-1)> <m> <d0..d(m-1)> <f1> ...
      |N/D| in dB of an analog function (ascending powers of s, s in rad/s)
      at each frequency (scipy.signal.freqs).
  bilinear <key> <rate> <n> <c0..> <m> <d0..> <f1> ...
      |H| in dB of the same function after scipy.signal.bilinear at the rate
      (no prewarping), by freqz.
  sos <key> <rate> <sections> (b0 b1 b2 a1 a2)... <f1> ...
      |H| in dB of digital sections in series, feedback added (y = b0 x +
      ... + a1 y1 + a2 y2, as the engines store them), by freqz.
  polyroots <key> <n> <c0..>
      The real parts and |imaginary| parts of the roots, sorted (numpy.roots).
  harmonics <key> <file> <rate> <f0> <count>
      Levels in dB of harmonics 1 .. count of a steady tone in a float32 file
      (Blackman-Harris window).
  exciter <key> <in> <rate> <tune> <harmonics_n> <threshold> <bias> <count>
      The exciter's treble band and diode-and-capacitor model in float64 on
      the float32 input file: a bilinear high-pass at tune (damping 1.42),
      the diode branch conducting below -bias, the capacitor charged with
      1e7/rate per ampere, the bias gliding to the threshold by 1.5e-4 per
      sample; the harmonics added (x 1e4 x harmonics_n). Answers the levels
      of harmonics 1 .. count of the band after the model, steady part.
  gated <key> <out> <rate> <decay_n> <hb0> <hb1> <ha1> <wet> <predelay>
      The gated reverb's wet response to a unit impulse at sample 0 from its
      description: the built-in response (resources/NonlinearReverb), cut to
      trunc(16384 a^2) samples and faded with (cos(3.1415 k/F) + 1)/2 over F
      = trunc(16384 a) - that many (a = 0.6 decay_n + 0.4), the impulse
      delayed by `predelay` samples, through the first-order high cut (b0,
      b1, a1 as the engine stores it, feedback added), convolved with the
      left channel, x wet. Answers the error of the float32 file (left
      channel) against it in dB below the reference's energy.
  centaur <key> <rate> <drive_n> <which> <f1> ...
      The blend overdrive's gain stage (which 1), post-clip stage (2) or
      clean stage (3), transcribed from the description for the drive pot at
      drive_n, after scipy.signal.bilinear: |H| in dB at each frequency.
  tcpre <key> <rate> <bass_n> <treble_n> <model> <f1> ...
      The tone-control preamp's fourth-order network transcribed from the
      description (tapered pots, resistances, polynomial table): the ten
      coefficients (numerator s^0..s^4, denominator s^0..s^4), then |H| in
      dB at each frequency after scipy.signal.bilinear.
  lag <key> <a> <b> <rate> <maxlag>
      The lag of b behind a (samples, parabolic interpolation of the peak of
      the cross-correlation within 0 .. maxlag).
"""
import os
import sys

import numpy as np
from scipy import signal

from drive_amp_reference import sos_response  # the cascade of biquads, as the drive engines check it

HERE = os.path.dirname(os.path.abspath(__file__))
RESPONSE = os.path.join(HERE, '..', '..', '..', '..', 'resources', 'NonlinearReverb', 'response.bin')


def load(path):
    return np.fromfile(path, dtype='<f4').astype(np.float64)


def split_function(args):
    n = int(args[0])
    num = list(map(float, args[1:1 + n]))
    m = int(args[1 + n])
    den = list(map(float, args[2 + n:2 + n + m]))
    rest = list(map(float, args[2 + n + m:]))
    # numpy wants descending powers
    return num[::-1], den[::-1], rest


def analog(args):
    num, den, freqs = split_function(args)
    _, h = signal.freqs(num, den, worN=2 * np.pi * np.array(freqs))
    return list(20 * np.log10(np.abs(h)))


def bilinear(args):
    rate = float(args[0])
    num, den, freqs = split_function(args[1:])
    bz, az = signal.bilinear(num, den, fs=rate)
    _, h = signal.freqz(bz, az, worN=np.array(freqs), fs=rate)
    return list(20 * np.log10(np.abs(h)))


def polyroots(args):
    n = int(args[0])
    c = list(map(float, args[1:1 + n]))
    r = np.roots(c[::-1])
    r = sorted(r, key=lambda z: (z.real, abs(z.imag)))
    return [z.real for z in r] + [abs(z.imag) for z in r]


def harmonic_levels(x, rate, f0, count):
    n = len(x)
    w = signal.windows.blackmanharris(n)
    spec = np.abs(np.fft.rfft(x * w)) / (np.sum(w) / 2)
    out = []
    for h in range(1, count + 1):
        b = int(round(h * f0 * n / rate))
        out.append(20 * np.log10(np.max(spec[b - 3:b + 4]) + 1e-30))
    return out


def harmonics(args):
    x = load(args[0])
    return harmonic_levels(x, float(args[1]), float(args[2]), int(args[3]))


def tone_purity(args):
    """<file> <rate>: the strongest partial's frequency (interpolated) and the
    level, in dB below it, of the strongest component that is no harmonic of it."""
    x = load(args[0])
    rate = float(args[1])
    n = len(x)
    w = signal.windows.blackmanharris(n)
    spec = np.abs(np.fft.rfft(x * w)) + 1e-30
    k = int(np.argmax(spec[1:])) + 1
    a, b, c = np.log(spec[k - 1:k + 2])
    f0 = (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / n
    mask = np.ones(len(spec), dtype=bool)
    mask[:8] = False
    h = 1
    while h * f0 < rate / 2 + 8 * rate / n:
        b0 = int(round(h * f0 * n / rate))
        mask[max(b0 - 8, 0):b0 + 9] = False
        h += 1
    worst = np.max(spec[mask]) if mask.any() else 1e-30
    return [f0, 20 * np.log10(worst / spec[k])]


def exciter(args):
    x = load(args[0])
    rate, tune, harm, threshold, bias = map(float, args[1:6])
    count = int(args[6])
    w = 2 * np.pi * tune
    # high-pass s^2/(s^2 + 1.42 w s + w^2)
    bz, az = signal.bilinear([1.0, 0.0, 0.0], [1.0, 1.42 * w, w * w], fs=rate)
    band = signal.lfilter(bz, az, x)
    k = 1e7 / rate
    c = bias * 0.00021276595 / (0.00021276595 - 3.7037037e-06)
    beta = bias
    y = np.empty_like(band)
    for i, v in enumerate(band):
        if v - c >= -beta:
            current = (v - c) / 2.2e6 + 15 / 2.2e6 + c / 270e3
            added = 0.0
        else:
            current = ((v - c) + beta) / 4.7e3 + c / 270e3
            added = current
        y[i] = v + added * 1e4 * harm
        c += k * current
        beta += (threshold - beta) * 1.5e-4
    steady = y[len(y) // 2:]
    return harmonic_levels(steady, rate, 3000.0, count)


def gated(args):
    got = load(args[0])
    rate = float(args[1])
    decay = float(args[2])
    hb0, hb1, ha1, wet = map(float, args[3:7])
    predelay = int(args[7])
    response = np.fromfile(RESPONSE, dtype='<f4').astype(np.float64)[:16384]
    a = 0.6 * decay + 0.4
    kept = int(16384 * a * a)
    fade = int(16384 * a) - kept
    cut = response[:kept + fade].copy()
    k = np.arange(fade)
    cut[kept:] *= (np.cos(3.1415 * k / max(fade, 1)) + 1) * 0.5
    x = np.zeros(len(got))
    x[predelay] = 1.0
    x = signal.lfilter([hb0, hb1], [1.0, -ha1], x)
    want = np.convolve(x, cut)[:len(got)] * wet
    err = np.sum((got - want) ** 2)
    return [10 * np.log10(err / np.sum(want ** 2) + 1e-30)]


def lag(args):
    a = load(args[0])
    b = load(args[1])
    maxlag = int(args[3])
    c = np.array([np.dot(a[:len(a) - m], b[m:]) for m in range(maxlag + 1)])
    i = int(np.argmax(c))
    if 0 < i < maxlag:
        y0, y1, y2 = c[i - 1], c[i], c[i + 1]
        return [i + 0.5 * (y0 - y2) / (y0 - 2 * y1 + y2)]
    return [float(i)]


def centaur_stage(R, which):
    U = 102000.0 - R
    L = 100000.0 - R
    if which == 1:
        num = np.polymul([1.0, 0.0], [1.02e-13 * R, 2.18e-10 * R, 1e-7 * R])
        den = [1.02e-13 * R, 8.98e-10 * R + 2.52e-6, 1.1e-6 * R + 0.01318, 1.0]
        return num, den
    if which == 2:
        c = [-8.09676e22 - 7.28532e19 * L - 6.98544e19 * R - 2.5872e15 * R * L,
             -3.0183912e19 - 3.537065e16 * L - 3.1578397e16 * R - 3.4768353e12 * R * L,
             -1.281461e15 - 3.708376e12 * L - 3.1698395e12 * R - 7.239715e8 * R * L,
             -4.9518358e8 - 8.82712e7 * L - 8.806174e7 * R - 37010.65 * R * L,
             -33.672485 * L - 33.672485 * R - 0.01424278 * R * L]
        d = [(3.171102e14 * R + 8.9295347e18) * L + 9.924107e21 + 8.5619757e18 * R,
             (3.9404503e11 * R + 4.316552e15) * L + 3.7209653e18 + 3.8889544e15 * R,
             (52370332 * R + 4.2276776e11) * L + 1.639953e14 + 3.9596147e11 * R,
             (1842.1807 * R + 11280155) * L + 6.33928e7 + 11269766 * R,
             0.00070648175 * R * L + 4.3107104 * (L + R)]
        return c[::-1], d[::-1]
    c = [-5.88e13, -9.474973e10, -3.634686e7, -3666.1558, -0.001424278]
    e = [(6600 * R + 1.8585e8) * L + 2.0655e11 + 1.782e8 * R,
         (8.869477 * R + 108657.125) * L + 9.835705e7 + 98983.016 * R,
         (0.0018468661 * R + 16.897938) * L + 10197.118 + 15.52412 * R,
         (9.4414915e-8 * R + 0.0007013184) * L + 0.003961928 + 0.0007007841 * R,
         3.6333624e-14 * R * L + 2.694111e-10 * (L + R)]
    num, den = c[::-1], e[::-1]
    # the clean path's first-order tail (6e-5 s + 1)/(8e-5 s + 1)
    return np.polymul(num, [6e-5, 1.0]), np.polymul(den, [8e-5, 1.0])


def centaur(args):
    rate, n = float(args[0]), float(args[1])
    which = int(args[2])
    freqs = np.array(list(map(float, args[3:])))
    num, den = centaur_stage(98000.0 * n + 1000.0, which)
    bz, az = signal.bilinear(num, den, fs=rate)
    _, h = signal.freqz(bz, az, worN=freqs, fs=rate)
    return list(20 * np.log10(np.abs(h)))


def tcpre_polynomials(bass, treble, model):
    def taper(n):
        return 0.99 - (30.0 ** (1.0 - n) - 1.0) * 0.98 / 29.0
    tt = taper(np.sqrt(treble))
    tb = taper(bass)
    k = 0.9 if model == 1 else 1.0
    T1 = ((1 - tt) * 47000 + 470) * k
    T2 = (tt * 47000 + 2200) * k
    B1 = (1 - tb) * 47000 * k
    B2 = (tb * 47000 + 4700) * k
    num = [
        5.78664e13 + 1.3064e10 * B1 + 1.2312e10 * B2 + 160000 * B1 * B2,
        2.1917698e10 + 2719720.8 * T1 + 271972.1 * T2 + 20066838 * B1 + 5936401 * B2 + 614.008 * T1 * B1
        + 578.664 * T1 * B2 + 61.4008 * T2 * B1 + 57.8664 * T2 * B2 + 3564.748 * B1 * B2 + 0.00752 * T1 * B1 * B2
        + 7.52e-4 * T2 * B1 * B2,
        93.648346 * T1 + 93.648346 * T2 + 4821.8936 * B1 + 482.18936 * B2 + 0.012782687 * T1 * T2
        + 0.62968427 * T1 * B1 + 0.07975904 * T1 * B2 + 0.091179565 * T2 * B1 + 0.025908565 * T2 * B2
        + 1.4674052 * B1 * B2 + 2.8858376e-6 * T1 * T2 * B1 + 2.719721e-6 * T1 * T2 * B2
        + 1.4324415e-4 * T1 * B1 * B2 + 1.6511325e-5 * T2 * B1 * B2 + 3.5344e-11 * T1 * T2 * B1 * B2,
        2.0602636e-5 * T1 * B1 + 2.0602636e-6 * T1 * B2 + 2.0602636e-5 * T2 * B1 + 2.0602636e-6 * T2 * B2
        + 1.0608166e-4 * B1 * B2 + 2.8121914e-9 * T1 * T2 * B1 + 2.8121913e-10 * T1 * T2 * B2
        + 1.8236594e-8 * T1 * B1 * B2 + 6.3894903e-9 * T2 * B1 * B2 + 6.61827e-13 * T1 * T2 * B1 * B2,
        4.5325798e-13 * T1 * B1 * B2 + 4.5325798e-13 * T2 * B1 * B2 + 6.1868206e-17 * T1 * T2 * B1 * B2,
    ]
    den = [
        3.854e12 + 2.329e10 * B1 + 8.2e8 * B2 + 100000 * B1 * B2,
        3.985036e9 + 181138 * T1 + 18113.8 * T2 + 2181740 * B1 + 932668 * B2 + 1094.63 * T1 * B1 + 38.54 * T1 * B2
        + 109.463 * T2 * B1 + 3.854 * T2 * B2 + 796.18 * B1 * B2 + 0.0047 * T1 * B1 * B2 + 4.7e-4 * T2 * B1 * B2,
        187.29669 * T1 + 876.70795 * B1 + 87.67079 * B2 + 8.513486e-4 * T1 * T2 + 0.10254178 * T1 * B1
        + 0.043835398 * T1 * B2 + 0.003985036 * T2 * B1 + 3.985036e-4 * T2 * B2 + 0.23453188 * B1 * B2
        + 5.144761e-6 * T1 * T2 * B1 + 1.81138e-7 * T1 * T2 * B2 + 3.742046e-5 * T1 * B1 * B2
        + 3.256066e-6 * T2 * B1 * B2 + 2.209e-11 * T1 * T2 * B1 * B2,
        4.1205272e-5 * T1 * B1 + 4.120527e-6 * T1 * B2 + 1.9287574e-5 * B1 * B2 + 1.8729669e-10 * T1 * T2 * B1
        + 1.8729669e-11 * T1 * T2 * B2 + 1.10229985e-8 * T1 * B1 * B2 + 8.7670794e-11 * T2 * B1 * B2
        + 1.530351e-13 * T1 * T2 * B1 * B2,
        9.0651596e-13 * T1 * B1 * B2 + 4.1205274e-18 * T1 * T2 * B1 * B2,
    ]
    return num, den


def tcpre(args):
    rate, bass, treble = map(float, args[0:3])
    model = int(args[3])
    freqs = np.array(list(map(float, args[4:])))
    num, den = tcpre_polynomials(bass, treble, model)
    bz, az = signal.bilinear(num[::-1], den[::-1], fs=rate)
    _, h = signal.freqz(bz, az, worN=freqs, fs=rate)
    return list(num) + list(den) + list(20 * np.log10(np.abs(h)))


HANDLERS = {
    'centaur': centaur,
    'tcpre': tcpre,
    'analog': analog,
    'bilinear': bilinear,
    'sos': sos_response,
    'polyroots': polyroots,
    'harmonics': harmonics,
    'exciter': exciter,
    'tone_purity': tone_purity,
    'gated': gated,
    'lag': lag,
}


def main(path):
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            kind, key, args = parts[0], parts[1], parts[2:]
            values = HANDLERS[kind](args)
            print(key, ' '.join(repr(float(v)) for v in values))


if __name__ == '__main__':
    main(sys.argv[1])
