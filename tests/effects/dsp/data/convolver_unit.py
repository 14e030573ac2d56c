"""A float64 model of one channel of the impulse convolver, written from its
description rather than from the code: the impulse resampled to the working
rate by the four-kernel resampler (its phase kept in single precision, as
the resampler keeps it, so that both read the same input samples), its taps
scaled by impulse rate / working rate, and above 48 kHz the convolution at
half rate between the H5 polyphase decimator and the four-point half-band
interpolator.

    convolve(x, h, impulse_rate, rate) -> the output for input x
"""
import numpy as np

H5 = [0.07472298, 0.26194635, 0.48801798, 0.70238298, 0.89916646]


def resample(samples, ratio, count):
    """count outputs of Resampler::process (phase 0) from samples."""
    ratio32 = np.float32(ratio)
    one = np.float32(1.0)
    two = np.float32(2.0)
    need = int(np.ceil(count * float(ratio32))) + 8
    p = np.zeros(max(len(samples), need) + 8)
    p[:len(samples)] = samples
    out = np.zeros(count)
    a = np.float32(0.0)
    at = 0
    if ratio32 <= np.float32(1.25):
        kind = 'cubic'
    elif ratio32 <= np.float32(1.5):
        kind = 'linear'
    elif ratio32 < two:
        kind = 'smooth'
    else:
        kind = 'decimate'
    for i in range(count):
        p0, p1, p2, p3 = p[at:at + 4]
        f = float(a)
        if kind == 'cubic':
            out[i] = (((0.5 * (p3 - p0) + 1.5 * (p1 - p2)) * f + (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3)) * f
                      + 0.5 * (p2 - p0)) * f + p1
            a = np.float32(a + ratio32)
            while a >= one:
                a = np.float32(a - one)
                at += 1
            continue
        if kind == 'linear':
            out[i] = p1 + (p2 - p1) * f
        elif kind == 'smooth':
            out[i] = ((0.2037347 - 0.2037347 * f) * p0 + (0.5926 - 0.3888653 * f) * p1
                      + (0.2037347 + 0.3888653 * f) * p2 + 0.2037347 * f * p3)
        else:
            out[i] = ((0.24649934 - 0.24649934 * f) * p0 + (0.507 - 0.26050067 * f) * p1
                      + (0.24649934 + 0.26050067 * f) * p2 + 0.24649934 * f * p3)
            at += 2
            a = np.float32(np.float32(a + ratio32) - two)
            while a >= one:
                a = np.float32(a - one)
                at += 1
            continue
        a = np.float32(a + np.float32(ratio32 - one))
        if a >= one:
            a = np.float32(a - one)
            at += 2
        else:
            at += 1
    return out


def allpass_chain(coefficients, x, states):
    y = x
    for i, c in enumerate(coefficients):
        out = c * y + states[i]
        states[i] = y - c * out
        y = out
    return y


def decimate(x):
    """halfbandDecimate with the H5 set: len(x) // 2 outputs."""
    branch_a, branch_b = H5[0::2], H5[1::2]
    sa, sb = [0.0] * len(branch_a), [0.0] * len(branch_b)
    previous = 0.0
    out = np.zeros(len(x) // 2)
    for i in range(len(out)):
        a = allpass_chain(branch_a, x[2 * i], sa)
        b = allpass_chain(branch_b, x[2 * i + 1], sb)
        out[i] = 0.5 * (a + previous)
        previous = b
    return out


def interpolate(x):
    """Interpolator2x from a cleared history: 2 len(x) outputs."""
    y = np.concatenate([[0.0, 0.0, 0.0], x])
    out = np.zeros(2 * len(x))
    k = np.arange(len(x))
    out[0::2] = 0.5625 * (y[k + 1] + y[k + 2]) - 0.0625 * (y[k] + y[k + 3])
    out[1::2] = y[k + 2]
    return out


def working_impulse(h, impulse_rate, rate):
    """The impulse as the chain holds it, and the rate factor."""
    factor = 2 if rate > 48000.0 else 1
    working = np.float32(np.float32(rate) / np.float32(factor))
    if abs(float(working) - impulse_rate) <= 1.0:
        return np.asarray(h, dtype=np.float64), factor
    n = len(h)
    length = max(1, int(np.float32(np.float32(n) * working) / np.float32(impulse_rate)))
    ratio = np.float32(np.float32(impulse_rate) / working)
    padded = np.concatenate([[0.0], h, [0.0, 0.0, 0.0]])
    return resample(padded, ratio, length) * float(ratio), factor


def convolve(x, h, impulse_rate, rate):
    taps, factor = working_impulse(h, impulse_rate, rate)
    if factor == 1:
        return np.convolve(x, taps)[:len(x)]
    half = decimate(x)
    return interpolate(np.convolve(half, taps)[:len(half)])
