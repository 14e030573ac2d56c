#!/usr/bin/python3
"""References for the drive, amplifier and cabinet engines, from their
descriptions, in float64 with numpy and scipy.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  triode <key> <curve> <in> <out> <rate> <vlow> <vq> <vhigh> <rs> <gain> <cc> <rc>
      Runs the triode stage's per-sample recurrence (bias charged above 150 V
      and decaying to 1 % in 10 ms, table lookup in the shifted curve, output
      scale, coupling high-pass) on the float32 input file, one channel, with
      the base curve file (128 rows of a b c d). Answers the largest
      difference from the float32 output file, the output's peak, and the
      bias at the end of the input file.
  curve <key> <curve>
      The base curve: the lowest value and where it lies, the highest value,
      and the largest step between neighbouring rows at their boundary.
  analog <key> <rate> <n2> <n1> <n0> <d2> <d1> <d0> <f1> <f2> ...
      |N/D| in dB at each frequency (scipy.signal.freqs, s in rad/s).
  sos <key> <rate> <sections> (b0 b1 b2 a1 a2)... <f1> ...
      |H| in dB of digital sections in series (feedback added, as the
      engines store them), by scipy.signal.freqz.
  cabinet <key> <model> <rate> <xpos> <zpos> <tweeter> <ir>
      The bass cabinet's impulse response from its description: the taps
      (float32 truncation of rate x factor), then cascades A and B designed
      by scipy (bilinear transform of the analog sections), x 1.5, all three
      cascades of the engine's three-sample lanes ignored (the file is
      aligned first). Answers the error of the float32 file against it in dB
      below the reference's energy, and the delays of the taps.
  convolve <key> <in> <ir> <out> <rate> <half>
      numpy.convolve of the input with the response resampled from 44.1 kHz
      (scipy.signal.resample_poly) to the convolution rate, its taps scaled by
      44100 / that rate; at half rate the
      comparison is limited to 20 kHz (both low-passed). Answers the error in
      dB below the output's energy.
  harmonics <key> <file> <rate> <f0> <count>
      Levels in dB of harmonics 1 .. count of a steady tone (Blackman-Harris
      window).
  overdrive <key> <in> <rate> <drive_n> <tone_n> <level_n>
      The overdrive pedal (type 0) from its description at twice the rate:
      cascade A (723 Hz high-pass, the drive's first-order low-pass),
      up-sampled with scipy.signal.resample_poly, x + sineknee(g x) with
      limits 0.5 and knees 0.25, down-sampled, cascade B (the tone section
      and an 11 Hz high-pass) and the level. Answers levels of harmonics 1-5
      of its output for a 1 kHz input.
  power <key> <in> <rate> <upper> <lower> <scale> <amount> <time> <depth> <hp>
      The power stage with sag (steps G1-G9 of the amplifier frame, preamp
      a wire) on the float32 input at the inner rate; answers the output's
      RMS in dB over each tenth of the input.
"""
import sys

import numpy as np
from scipy import signal


def load(path):
    return np.fromfile(path, dtype='<f4').astype(np.float64)


def curve_rows(path):
    return np.fromfile(path, dtype='<f4').astype(np.float64).reshape(128, 4)


def triode(args):
    curve, pin, pout = args[0], args[1], args[2]
    rate, vlow, vq, vhigh, rs, gain, cc, rc = map(float, args[3:11])
    base = curve_rows(curve)
    swing = vhigh - vlow
    k = 1.0 / swing
    n = int(np.trunc(32 * (vq - vlow) * k))
    n = min(max(n, 0), 31)
    shifts = [47, 53, 55, 57, 58, 59, 59, 60, 61, 61, 62, 62, 63, 63, 64, 65,
              65, 66, 66, 67, 67, 68, 69, 69, 70, 71, 71, 72, 73, 74, 76, 76]
    s = shifts[n] - 65
    g = s * 0.115
    table = np.empty_like(base)
    for i, (a, b, c, d) in enumerate(base):
        table[i] = (a, 3 * a * g + b, (3 * a * g + 2 * b) * g + c, ((a * g + b) * g + c) * g + d)
    q = table[64 + s, 3]
    table[:, 3] -= q
    kc = 1.0 / ((0.001 + rs * 4.5454547e-9) * rate * gain)
    kd = 0.01 ** (100.0 / rate)
    h = 2 * rate * cc * rc
    pole = 0.0 if cc * rc == 0 else (h - 1) / (h + 1)
    x = load(pin)
    y = np.empty_like(x)
    bias = 0.0
    y_prev = 0.0
    out_prev = 0.0
    for i, xi in enumerate(x):
        v = xi - bias
        bias = (bias + max(v - 150.0, 0.0) * kc) * kd
        u = 2 * v * k
        r = int(np.trunc(u * 8.695652 + 64)) + s
        if r < 0:
            shaped = -q
        elif r > 127:
            shaped = 1 - q
        else:
            a, b, c, d = table[r]
            shaped = ((a * u + b) * u + c) * u + d
        yy = -swing * shaped
        out = yy - y_prev + pole * out_prev
        y_prev, out_prev = yy, out
        y[i] = out
    got = load(pout)
    return [float(np.max(np.abs(got - y))), float(np.max(np.abs(y))), bias]


def curve(args):
    rows = curve_rows(args[0])
    u = np.linspace(-7.36, 7.36 - 1e-9, 20001)
    idx = np.clip(np.trunc(u * 8.695652 + 64).astype(int), 0, 127)
    a, b, c, d = rows[idx].T
    v = ((a * u + b) * u + c) * u + d
    low = int(np.argmin(v))
    step = 0.0
    for i in range(127):
        ub = (i - 63) / 8.695652
        p = rows[i]
        q = rows[i + 1]
        step = max(step, abs(((p[0] * ub + p[1]) * ub + p[2]) * ub + p[3]
                             - (((q[0] * ub + q[1]) * ub + q[2]) * ub + q[3])))
    return [float(v[low]), float(u[low]), float(np.max(v)), step]


def analog(args):
    n2, n1, n0, d2, d1, d0 = map(float, args[1:7])
    freqs = np.array(list(map(float, args[7:])))
    _, h = signal.freqs([n2, n1, n0], [d2, d1, d0], worN=2 * np.pi * freqs)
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


def bilinear_sos(b, a, rate):
    """The bilinear transform, rounded to float32 as the engines store it."""
    bz, az = signal.bilinear(b, a, fs=rate)
    bz = np.concatenate([bz, np.zeros(3 - len(bz))])
    az = np.concatenate([az, np.zeros(3 - len(az))])
    return np.concatenate([bz / az[0], az / az[0]]).astype(np.float32).astype(np.float64)


# The 2x half-band of the oversampler: two branches of first-order allpass
# sections (c + z^-1)/(1 + c z^-1) at the branch rate.
H5_A = [0.07472298, 0.48801798, 0.89916646]
H5_B = [0.26194635, 0.70238298]


def allpass_chain(x, coefficients):
    for c in coefficients:
        x = signal.lfilter([c, 1.0], [1.0, c], x)
    return x


def halfband_down(x):
    """out[i] = (A(x[2i]) + B(x[2i - 1]))/2."""
    a = allpass_chain(x[0::2], H5_A)
    b = allpass_chain(x[1::2], H5_B)
    return 0.5 * (a + np.concatenate([[0.0], b[:-1]]))


def halfband_up(x):
    """out[2i] = A(x)[i], out[2i + 1] = B(x)[i]."""
    y = np.empty(2 * len(x))
    y[0::2] = allpass_chain(x, H5_A)
    y[1::2] = allpass_chain(x, H5_B)
    return y


CABINETS = {
    '8x10': dict(k=[0, 0.00013605443, 0.00015873015, 0.00018140589, 0.00036281178, 0.000861678],
                 fa1=28.0, fa2=24.0, dz=1.8,
                 b=[('pk', -8, 815, 1, False), ('pk', -5.1, 16213.76, 1.83, True),
                    ('pk', 3.6, 6503.097, 4.58, True), None]),
    '1x15': dict(k=[0, 0.0006349206, 0.00095238094, 0.0012698412, 0.0020181406, 0.0025396824],
                 fa1=34.0, fa2=34.0, dz=1.6,
                 b=[('pk', -8, 415, 1, False), ('pk', -5.1, 9930.574, 1.83, True),
                    ('pk', 3.6, 3204.4246, 4.58, True), ('pk', 5.6, 15770.796, 2.58, True)]),
}


def cabinet(args):
    model, rate = args[0], float(args[1])
    xpos, zpos, tweeter = (int(a) for a in args[2:5])
    got = load(args[5])
    m = CABINETS[model]
    delays = [int(np.float32(rate) * np.float32(k)) for k in m['k']]
    gains = [0.8, 0.2, 0.2, 0.2, -0.25, 0.15]
    if xpos:
        gains[1] = gains[2] = gains[3] = 0.3
        gains[4] = -0.375
    if zpos:
        gains[5] = 0.375
    taps = np.zeros(max(delays) + 1)
    for d, g in zip(delays, gains):
        taps[d] += g

    def warp(x):
        return rate * np.tan(x / rate) / np.pi

    def hp(f, damping):
        w = 2 * np.pi * f
        return bilinear_sos([1, 0, 0], [1, damping * w, w * w], rate)

    def lp(f, damping):
        w = 2 * np.pi * f
        return bilinear_sos([0, 0, w * w], [1, damping * w, w * w], rate)

    def pk(g, f, q):
        w = 2 * np.pi * f
        a = 10 ** (g / 20)
        return bilinear_sos([1, a * w / q, w * w], [1, w / q, w * w], rate)

    sections = [hp(m['fa1'], 1.42),
                hp(124.0 if zpos else m['fa2'], m['dz'] if zpos else 1.2),
                lp(warp(39898.227 if tweeter else 7225.663), 1.41)]
    if xpos:
        # Low shelf −8 dB at 2000 Hz, both shape values 1: with A = 10^(g/40)
        # below 1, (A²s² + A²ws + A²w²)/(A²s² + Aws + w²).
        w = 2 * np.pi * 2000
        a = 10 ** (-8 / 40)
        sections.append(bilinear_sos([a * a, a * a * w, a * a * w * w], [a * a, a * w, w * w], rate))
    for sec in m['b']:
        if sec is not None:
            _, g, f, q, warped = sec
            sections.append(pk(g, warp(f) if warped else f, q))
    impulse = np.zeros(len(got))
    impulse[:len(taps)] = taps
    ref = signal.sosfilt(np.array(sections), impulse) * 1.5
    err = got[:len(ref)] - ref
    return [10 * np.log10(np.sum(err ** 2) / np.sum(ref ** 2))] + delays


def convolve(args):
    x, ir, got = load(args[0]), load(args[1]), load(args[2])
    rate, half = float(args[3]), int(args[4])
    conv_rate = rate / 2 if half else rate
    from fractions import Fraction
    fr = Fraction(conv_rate / 44100.0).limit_denominator(2000)
    # A tap at the convolution rate stands for 44100 / rate taps of the
    # recording: the response keeps its level.
    res = signal.resample_poly(ir, fr.numerator, fr.denominator) * (44100.0 / conv_rate)
    if half:
        # The engine's half-band pair around the convolution at half the
        # rate; the comparison covers what that path carries (both sides
        # low-passed to 20 kHz).
        y = halfband_up(np.convolve(halfband_down(x), res)[:len(x) // 2])[:len(got)]
        sos = signal.butter(12, 20000, fs=rate, output='sos')
        y = signal.sosfiltfilt(sos, y)
        g = signal.sosfiltfilt(sos, got)
        n = len(g) - 4096
        err = g[2048:n] - y[2048:n]
        impulse = np.zeros(256)
        impulse[0] = 1.0
        delay = int(np.argmax(np.abs(halfband_up(halfband_down(impulse)))))
        return [10 * np.log10(np.sum(err ** 2) / np.sum(y[2048:n] ** 2)), delay]
    y = np.convolve(x, res)[:len(got)]
    err = got - y
    return [10 * np.log10(np.sum(err ** 2) / np.sum(y ** 2)), 0]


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


def sine_knee(x, a, c):
    y = np.array(x)
    end = (a - c) * np.pi / 2 + c
    up = x > c
    y[up] = np.where(x[up] >= end, a, (a - c) * np.sin((x[up] - c) / (a - c)) + c)
    lo = x < -c
    y[lo] = np.where(x[lo] <= -end, -a, (c - a) * np.sin((x[lo] + c) / (c - a)) - c)
    return y


def overdrive(args):
    x = load(args[0])
    rate = float(args[1])
    dn, tn, ln = map(float, args[2:5])
    u = 15 ** dn - 1
    g = 7.446809 * u + 11.914893
    corner = 1 / (1.1215486e-5 * u + 1.7944778e-5)
    w = 2 * np.pi * 723
    b, a = signal.bilinear([1, 0], [1, w], fs=rate)
    y = signal.lfilter(b, a, x)
    # The matched first-order low-pass: the zero placed so that the gain at
    # Nyquist follows the analog prototype's.
    wc = 6.283 * corner
    p = np.exp(-wc / rate)
    nyq_analog = wc / np.hypot(wc, np.pi * rate)
    b1 = (1 - p) - nyq_analog * (1 + p)
    b1 = b1 / 2
    y = signal.lfilter([(1 - p) - b1, b1], [1, -p], y)
    up = signal.resample_poly(y, 2, 1)
    up = up + sine_knee(g * up, 0.5, 0.25)
    y = signal.resample_poly(up, 1, 2)
    d = tn ** 0.16
    b, a = signal.bilinear([0, 46.2 * d + 0.484 - 44 * d * d, 10000],
                           [0.00968 * (d - d * d) + 0.00010648, 46.2 * d + 4.9324 - 48.4 * d * d, 11000], fs=rate)
    y = signal.lfilter(b, a, y)
    w = 2 * np.pi * 11
    b, a = signal.bilinear([1, 0], [1, w], fs=rate)
    y = signal.lfilter(b, a, y) * 10 ** (1.5 * (ln - 1))
    n = len(y) // 2
    return harmonic_levels(y[n:], rate, 1000.0, 5)


def power(args):
    x = load(args[0])
    rate, upper, lower, scale, amount, time, depth_arg, hp = map(float, args[1:9])
    depth = 1 - depth_arg
    drive_scale = 0.7692308 / max(upper, -lower) * scale
    env_coef = 1 - 10 ** (-24.615385 / (time * rate))
    c_up, c_lo = 0.7 * upper, 0.7 * lower

    def clip(v):
        y = v.copy()
        e_up = 2 * upper - c_up
        e_lo = 2 * lower - c_lo
        for i, s in enumerate(v):
            if s > c_up:
                y[i] = upper if s >= e_up else upper - (e_up - s) ** 2 / (4 * (upper - c_up))
            elif s < c_lo:
                y[i] = lower if s <= e_lo else lower + (e_lo - s) ** 2 / (4 * (c_lo - lower))
        return y

    w = 2 * np.pi * hp
    hb, ha = signal.bilinear([1, 0], [1, w], fs=rate)
    zi = np.zeros(1)
    ramp_in = ramp_out = ramp_bias = 0.0
    sag = 1.0
    env = 0.0
    out = np.empty_like(x)
    steps = np.arange(16) / 16.0
    for s0 in range(0, len(x) - 15, 16):
        block = x[s0:s0 + 16].copy()
        rin = ramp_in + (1 / sag - ramp_in) * steps
        ramp_in = 1 / sag
        block *= rin
        rout = ramp_out + (sag - ramp_out) * steps
        ramp_out = sag
        block *= rout
        if amount != 0:
            target = -amount * min(env, 1) / drive_scale
            block += ramp_bias + (target - ramp_bias) * steps
            ramp_bias = target
        clipped = clip(block)
        e = np.sum(np.abs(block - clipped))
        y, zi = signal.lfilter(hb, ha, clipped * drive_scale, zi=zi)
        out[s0:s0 + 16] = y
        env = env + (drive_scale * 0.5 * e - env) * env_coef
        sag = 1 - depth if env > 1 else 1 - env * depth
    n = len(x) // 10
    return [10 * np.log10(np.mean(out[k * n + n // 2:(k + 1) * n] ** 2)) for k in range(10)]


HANDLERS = {'triode': triode, 'curve': curve, 'analog': analog, 'sos': sos_response, 'cabinet': cabinet,
            'convolve': convolve, 'harmonics': harmonics, 'overdrive': overdrive, 'power': power}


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
