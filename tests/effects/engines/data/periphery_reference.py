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
  lag <key> <a> <b> <rate> <maxlag>
      The lag of b behind a (samples, parabolic interpolation of the peak of
      the cross-correlation within 0 .. maxlag).
"""
import os
import sys

import numpy as np
from scipy import signal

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


def sos_response(args):
    rate = float(args[0])
    count = int(args[1])
    values = list(map(float, args[2:2 + 5 * count]))
    freqs = np.array(list(map(float, args[2 + 5 * count:])))
    total = np.ones(len(freqs), dtype=complex)
    for k in range(count):
        b0, b1, b2, a1, a2 = values[5 * k:5 * k + 5]
        _, h = signal.freqz([b0, b1, b2], [1.0, -a1, -a2], worN=freqs, fs=rate)
        total *= h
    return list(20 * np.log10(np.abs(total)))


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


HANDLERS = {
    'analog': analog,
    'bilinear': bilinear,
    'sos': sos_response,
    'polyroots': polyroots,
    'harmonics': harmonics,
    'exciter': exciter,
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
