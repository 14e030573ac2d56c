#!/usr/bin/python3
"""Reference models of the oversampling filters, the resampler kernels and
the level meter, written from their definitions in float64 numpy/scipy.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  response <key> <kind> <n> <samples...>
      <samples> is our impulse response (n values). The model's impulse
      response of the same kind is computed here (scipy.signal.lfilter on the
      allpass branches, or the FIR weights); both are zero-padded to 8192 and
      transformed. Answers: the largest difference of the two magnitudes, the
      model's DC gain, the largest time-domain difference, the model's
      largest magnitude above 0.6 of the Nyquist frequency of the output.
      Kinds:
        up_H4 up_H5 up_H7     interpolators, impulse response at 2x: A(z^2) +
                              z^-1 B(z^2), halved (unit pass-band gain)
        hb_H3 hb_H4 hb_H5     the half-band H(z) = (A(z^2) + z^-1 B(z^2))/2
                              that a decimator samples
        os2 os4               up by 2 (H5) and down (H5), up by 4 (H5, H4)
                              and down (H3, H5): base-rate impulse responses
        fir2x                 the four-point half-band interpolator
  resample <key> <entry> <ratio> <phase> <count> <blocks> <inputs...>
      <entry> is "process" (one call on the inputs) or "history" (<blocks>
      calls of <count> outputs, each consuming trunc(count ratio + phase) new
      samples behind four samples of history that start at zero). Answers the
      outputs, then the final phase.
  meter <key> <ppm> <rate> <ceilingDb> <samples...>
      LevelMeter ballistics over whole 16-sample blocks: answers the value
      after each block.
  coefficients <key> <blocks> <samples...>
      The sample block codec's choice of the predictor pair (B, C) at search
      effort 0 for consecutive 512-sample blocks of 24-bit integers, by the
      coordinate descent of its description from (-40, 16): unit steps, a
      step that finds nothing better in either direction becomes 0 and is
      tried again from 1 in the next round, until a round ends with both
      steps 0 or 40 costs were counted; then B is clamped to -64..-16 and C
      to -32..64, and the next block starts there. Answers B, C of each
      block.
"""
import math
import sys

import numpy as np
from scipy import signal

F32 = np.float32
H3 = [0.09886188, 0.36036366, 0.74375463]
H4 = [0.07076595, 0.25785309, 0.51316756, 0.81731737]
H5 = [0.07472298, 0.26194635, 0.48801798, 0.70238298, 0.89916646]
H7 = [0.04572815, 0.16808754, 0.33250111, 0.50448573, 0.66320205,
      0.80378085, 0.93385583]
SETS = {"H3": H3, "H4": H4, "H5": H5, "H7": H7}


def branch(coefficients):
    """Cascade of (c + z^-1)/(1 + c z^-1) as one (b, a) pair."""
    b = np.array([1.0])
    a = np.array([1.0])
    for c in coefficients:
        b = np.convolve(b, [c, 1.0])
        a = np.convolve(a, [1.0, c])
    return b, a


def up2(x, cs):
    bA, aA = branch(cs[0::2])
    bB, aB = branch(cs[1::2])
    y = np.zeros(2 * len(x))
    y[0::2] = signal.lfilter(bA, aA, x)
    y[1::2] = signal.lfilter(bB, aB, x)
    return y


def down2(x, cs):
    bA, aA = branch(cs[0::2])
    bB, aB = branch(cs[1::2])
    a = signal.lfilter(bA, aA, x[0::2])
    b = signal.lfilter(bB, aB, x[1::2])
    previous = np.concatenate([[0.0], b[:-1]])
    return 0.5 * (a + previous)


def halfband_impulse(cs, n):
    """(A(z^2) + z^-1 B(z^2))/2 at the high rate."""
    bA, aA = branch(cs[0::2])
    bB, aB = branch(cs[1::2])
    # A(z^2): spread the polynomials' taps to every second power.
    def spread(p):
        q = np.zeros(2 * len(p) - 1)
        q[0::2] = p
        return q
    x = np.zeros(n)
    x[0] = 1.0
    ya = signal.lfilter(spread(bA), spread(aA), x)
    yb = signal.lfilter(np.concatenate([[0.0], spread(bB)]), spread(aB), x)
    return 0.5 * (ya + yb)


def model_impulse(kind, n):
    if kind.startswith("up_"):
        return halfband_impulse(SETS[kind[3:]], n)
    if kind.startswith("hb_"):
        return halfband_impulse(SETS[kind[3:]], n)
    x = np.zeros(n)
    x[0] = 1.0
    if kind == "os2":
        return down2(up2(x, H5), H5)
    if kind == "os4":
        return down2(down2(up2(up2(x, H5), H4), H3), H5)
    if kind == "fir2x":
        h = np.zeros(n)
        h[:7] = [-1 / 32, 0.0, 9 / 32, 0.5, 9 / 32, 0.0, -1 / 32]
        return h
    raise ValueError(kind)


def response(kind, ours):
    n = len(ours)
    model = model_impulse(kind, n)
    size = 8192
    mo = np.abs(np.fft.rfft(ours, size))
    mm = np.abs(np.fft.rfft(model, size))
    freqs = np.arange(len(mm)) / size  # cycles per sample of the response
    stop = mm[freqs > 0.3].max()       # above 0.6 of its Nyquist frequency
    return [float(np.max(np.abs(mo - mm))), float(mm[0]),
            float(np.max(np.abs(np.asarray(ours) - model))), float(stop)]


def kernel_value(kind, p, a):
    p0, p1, p2, p3 = p
    if kind == "cubic":
        return ((((0.5 * (p3 - p0) + 1.5 * (p1 - p2)) * a
                  + (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3)) * a
                 + 0.5 * (p2 - p0)) * a + p1)
    if kind == "linear":
        return p1 + (p2 - p1) * a
    if kind == "smooth":
        s, c = 0.2037347, 0.5926
    else:
        s, c = 0.24649934, 0.507
    # The taps [s, c, s] centred on p1 at a = 0, on p2 at a = 1.
    at0 = s * p0 + c * p1 + s * p2
    at1 = s * p1 + c * p2 + s * p3
    return (1 - a) * at0 + a * at1


def step(kind, pos, a, ratio):
    if kind == "cubic":
        a += ratio
        while a >= 1:
            a -= 1
            pos += 1
    elif kind == "decimate":
        pos += 2
        a = a + ratio - 2
        while a >= 1:
            a -= 1
            pos += 1
    else:
        a += ratio - 1
        if a >= 1:
            a -= 1
            pos += 2
        else:
            pos += 1
    return pos, a


def choose(entry, ratio):
    if entry == "process":
        if ratio <= 1.25:
            return "cubic"
        if ratio <= 1.5:
            return "linear"
    else:
        if ratio < 1:
            return "cubic"
        if ratio <= 1.25:
            return "linear"
    return "smooth" if ratio < 2 else "decimate"


def resample(entry, ratio, phase, count, blocks, x):
    kind = choose(entry, ratio)
    out = []
    if entry == "process":
        pos, a = 0, phase
        for _ in range(count):
            out.append(kernel_value(kind, x[pos:pos + 4], a))
            pos, a = step(kind, pos, a, ratio)
        return out + [a]
    stream = np.concatenate([np.zeros(4), x])
    start, a = 0, phase
    for _ in range(blocks):
        # The owner's count of new samples, formed in single precision.
        consumed = int(math.trunc(float(F32(F32(count) * F32(ratio) + F32(a)))))
        pos = start
        for _ in range(count):
            out.append(kernel_value(kind, stream[pos:pos + 4], a))
            pos, a = step(kind, pos, a, ratio)
        start += consumed
    return out + [a]


E = float(F32(2.7185))


def meter(ppm, rate, ceiling_db, x):
    if ppm:
        attack = 1 - E ** (-714.2857 / rate)
        omega = 2.5132742 / 0.0014
        gain = 5.2
    else:
        attack = 1 - E ** (-43.47826 / rate)
        omega = 2.5132742 / 0.023
        gain = 4.05
    release = 1 - E ** (-1.4925373 / rate)
    ceiling = 10 ** (ceiling_db / 20)
    fb2 = 2 * rate / 16
    b = omega / (omega + fb2)
    a1 = (fb2 - omega) / (fb2 + omega)
    peak, xin, yout = 0.0, 0.0, 0.0
    values = []
    for block in range(len(x) // 16):
        for s in x[16 * block:16 * block + 16]:
            v = abs(s) * gain
            if v > peak:
                peak = min(peak + (v - peak) * attack, ceiling)
            else:
                peak *= 1 - release
        peak = max(peak, 1e-6)
        y = b * peak + b * xin + a1 * yout
        xin, yout = peak, y
        values.append(y)
    return values


CODE_LENGTH = [8, 8, 7, 6, 5, 4, 3, 2, 2, 3, 4, 5, 6, 7, 8, 8]  # of h = -8..7


def codec_cost(x, b, c):
    """Estimated bits of a block's residuals: per group of 32, the code
    lengths of the high parts, k bits each and 4."""
    p = -b - c - 16
    e = np.zeros(512, dtype=np.int64)
    e[3:] = x[3:] + ((b * x[2:-1] + c * x[1:-2] + p * x[:-3]) >> 4)
    bits = 0
    for g in range(16):
        group = e[32 * g:32 * (g + 1)]
        k = max(0, int(np.max(np.abs(group))).bit_length() - 3)
        bits += 32 * k + 4 + sum(CODE_LENGTH[int(h) + 8] for h in (group >> k))
    return bits


def coefficients(blocks, samples):
    b, c = -40, 16
    out = []
    for n in range(blocks):
        x = np.array(samples[512 * n:512 * (n + 1)], dtype=np.int64)
        best = codec_cost(x, b, c)
        steps = [1, 1]
        counter = 0
        while counter < 40:
            steps = [s if s != 0 else 1 for s in steps]
            for axis in (0, 1):
                step = steps[axis]
                pair = [b, c]
                pair[axis] += step
                up = codec_cost(x, *pair)
                if up < best:
                    counter += 1
                    best = up
                    b, c = pair
                    continue
                pair[axis] -= 2 * step
                down = codec_cost(x, *pair)
                counter += 2
                if down < best:
                    best = down
                    b, c = pair
                    continue
                steps[axis] = int(step / -2)
            if steps == [0, 0]:
                break
        b = min(max(b, -64), -16)
        c = min(max(c, -32), 64)
        out += [b, c]
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            op, key = words[0], words[1]
            if op == "response":
                kind, n = words[2], int(words[3])
                ours = np.array([float(w) for w in words[4:4 + n]])
                result = response(kind, ours)
            elif op == "resample":
                entry = words[2]
                ratio, phase = float(words[3]), float(words[4])
                count, blocks = int(words[5]), int(words[6])
                x = np.array([float(w) for w in words[7:]])
                result = resample(entry, ratio, phase, count, blocks, x)
            elif op == "meter":
                ppm, rate, ceiling = int(words[2]), float(words[3]), float(words[4])
                x = [float(w) for w in words[5:]]
                result = meter(ppm, rate, ceiling, x)
            elif op == "coefficients":
                result = coefficients(int(words[2]), [int(w) for w in words[3:]])
            else:
                raise ValueError(op)
            print(key, " ".join(repr(float(v)) for v in result))


main()
