#!/usr/bin/python3
"""References for the plate, room and inverse reverbs, the modulated-delay
family, the phaser, the tremolo and the Doppler rotary speaker.

Reads requests, one per line, from the file named on the command line, and
prints one line per request: its key, then numbers.

  plateloop <key> <size> <time>
      The plate's tank as a loop: the eight tank lengths of the reference
      design (N / 29800 of a second at size 1) times size, and a loop gain of
      g^2 with g = 0.001^(0.3/T'), T' = time * 0.8 / size: the RT60 in seconds.
  freqz <key> <rate> <b0> <b1> <b2> <a1> <a2> <f1> <f2> ...
      |H| in dB of a second-order section (feedback coefficients added, as
      y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2) by scipy's freqz.
  phaser <key> <file> <rate> <tau> <r> <amplitude>
      The file holds a stage's response to an impulse of the given amplitude.
      scipy's bilinear transform of the network (g2 s^2 - (2 + r) tau s + 1) /
      (g2 s^2 + 2 (1 - r) tau s + (1 + r)), g2 = (1 + r) tau^2, then two
      all-passes (1 - tau s)/(1 + tau s) and the 35 Hz high-pass s/(s + w), all
      bilinear: the largest difference from the file, relative to its peak.
  comb <key> <in> <out> <rate> <fc> <damping> <wet>
      The files hold a flanger's input and output with a fixed delay. A model
      of the voice (a line read with linear interpolation, a low-pass from
      scipy's bilinear transform of w^2/(s^2 + damping w s + w^2), fed back
      with gain g) is fitted to the output: the delay within 1.5 samples of the
      cross-correlation's peak in steps of 0.05 (at g = 0.1), then g in 0,
      0.05 ... 0.3: the best delay, the best g and the relative residual.
  sweep <key> <in> <out> <rate> <hz>
      Input and output of a modulated delay playing a sine of <hz>: the delay
      of the output against the input in samples from the instantaneous
      phases (scipy's hilbert), taken modulo the sine's period: its 2nd and
      98th percentiles.
  modrate <key> <file> <rate> <window_s> <hop_s>
      The rate of the amplitude modulation of the file's Hilbert envelope in
      successive windows: the frequency (0.2 ... 12 Hz) of the envelope
      spectrum's peak in each.
  divider <key> <light> <depth>
      The tremolo's lamp and cell divider: R = 1000/(light + 1e-4) + 1000,
      e = 50000 depth, Rt = (50000 - e) + R e / (R + e), g = 2.5 Rt/(Rt + 75000).
  centroid <key> <file> <rate>
      The spectral centroid (Hz) of the file's power spectrum.
  doppler <key> <file> <rate> <hz> <turn_hz>
      The horn's left output playing a steady sine of <hz> with the horn
      turning at <turn_hz>. The horn position is the triangle h (0..1..0 per
      turn) and its first delay is (0.0012925171 + 0.0013151928 h) * rate
      samples: the swing (Hz) np.gradient of that delay gives, hz * |dD/dt|.
      The whole network is modelled as phasors (every read of its two lines at
      its delay formula and gain, the lines' reflections at the delays of the
      triangle's earlier moments) and the file by scipy's hilbert; both give
      a frequency track from the pulse-pair phase over 256-sample windows.
      Answers: the file's swing, the network model's swing and the first
      delay's swing, each half the distance between the 2nd and 98th
      percentiles of the track (for the first delay, of hz * dD/dt).
"""
import sys

import numpy as np
from scipy import signal

TANK = [908, 4217, 2656, 3163, 670, 4453, 1800, 3720]


def load(path):
    return np.fromfile(path, dtype='<f4').astype(np.float64)


def plateloop(size, time):
    loop = sum(TANK) / 29800.0 * size
    t_prime = min(time, 20.0) * 0.8 / size
    g = 0.001 ** (0.3 / t_prime)
    per_loop_db = -20 * np.log10(g * g)
    return [60.0 / per_loop_db * loop]


def freqz(rate, coefficients, freqs):
    b0, b1, b2, a1, a2 = coefficients
    _, h = signal.freqz([b0, b1, b2], [1.0, -a1, -a2], worN=freqs, fs=rate)
    return list(20 * np.log10(np.abs(h)))


def phaser(path, rate, tau, r, amplitude):
    y = load(path)
    x = np.zeros(len(y))
    x[0] = amplitude
    g2 = (1 + r) * tau * tau
    b, a = signal.bilinear([g2, -(2 + r) * tau, 1.0], [g2, 2 * (1 - r) * tau, 1 + r], fs=rate)
    z = signal.lfilter(b, a, x)
    ba, aa = signal.bilinear([-tau, 1.0], [tau, 1.0], fs=rate)
    z = signal.lfilter(ba, aa, signal.lfilter(ba, aa, z))
    w = 2 * np.pi * 35.0
    bh, ah = signal.bilinear([1.0, 0.0], [1.0, w], fs=rate)
    z = signal.lfilter(bh, ah, z)
    return [np.max(np.abs(z - y)) / np.max(np.abs(y))]


def comb_model(x, delay, g, b, a):
    b0, b1, b2 = b / a[0]
    a1, a2 = -a[1] / a[0], -a[2] / a[0]
    n = len(x)
    line = np.zeros(n)
    y = np.zeros(n)
    whole = int(np.floor(delay))
    frac = delay - whole
    x1 = x2 = y1 = y2 = 0.0
    for i in range(n):
        j = i - whole
        p = line[j] if j >= 0 else 0.0
        q = line[j - 1] if j >= 1 else 0.0
        v = p + (q - p) * frac
        out = b0 * v + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
        line[i] = out * g + x[i]
    return y


def comb(path_in, path_out, rate, fc, damping, wet):
    x = load(path_in)
    out = load(path_out)
    target = (out - x) / wet  # the wet path alone
    w = 2 * np.pi * fc
    b, a = signal.bilinear([w * w], [1.0, damping * w, w * w], fs=rate)
    coarse = int(np.argmax(np.correlate(target, x, 'full')[len(x) - 1:]))
    fits = []
    for delay in np.arange(coarse - 1.5, coarse + 1.5, 0.05):
        y = comb_model(x, delay, 0.1, b, a)
        fits.append((np.sum((y - target) ** 2), delay))
    delay = min(fits)[1]
    fits = []
    for g in np.arange(0.0, 0.301, 0.05):
        y = comb_model(x, delay, g, b, a)
        fits.append((np.sum((y - target) ** 2), g))
    err, g = min(fits)
    return [delay, g, np.sqrt(err / np.sum(target ** 2))]


def sweep(path_in, path_out, rate, hz):
    x = load(path_in)
    y = load(path_out)
    px = np.unwrap(np.angle(signal.hilbert(x)))
    py = np.unwrap(np.angle(signal.hilbert(y)))
    period = rate / hz
    delay = np.mod((px - py) / (2 * np.pi * hz) * rate, period)
    trim = len(x) // 20
    d = delay[trim:-trim]
    return [np.percentile(d, 2), np.percentile(d, 98)]


def modrate(path, rate, window, hop):
    x = load(path)
    step = 64
    env = np.abs(signal.hilbert(x))[::step]
    env_rate = rate / step
    n = int(window * env_rate)
    h = int(hop * env_rate)
    rates = []
    for start in range(0, len(env) - n + 1, h):
        seg = env[start:start + n]
        seg = seg - seg.mean()
        spec = np.abs(np.fft.rfft(seg * np.hanning(n), 16 * n))
        f = np.fft.rfftfreq(16 * n, 1.0 / env_rate)
        band = (f > 0.2) & (f < 12.0)
        rates.append(f[band][np.argmax(spec[band])])
    return rates


def divider(light, depth):
    r = 1000.0 / (max(light, 0.0) + 1e-4) + 1000.0
    e = 50000.0 * depth
    total = (50000.0 - e) + r * e / (r + e)
    return [2.5 * total / (total + 75000.0)]


def centroid(path, rate):
    x = load(path)
    p = np.abs(np.fft.rfft(x, 1 << 16)) ** 2
    f = np.fft.rfftfreq(1 << 16, 1.0 / rate)
    return [np.sum(f * p) / np.sum(p)]


def triangle(phase):
    phase = np.mod(phase, 1.0)
    return np.where(phase <= 0.5, 2 * phase, 2 - 2 * phase)


def horn_delays(h, rate):
    """The horn network's six delays in samples for triangle values h."""
    k = rate / 44100.0
    return [(0.0012925171 + 0.0013151928 * h) * rate,
            (0.0015192744 + 0.0010884354 * h) * rate,
            k * np.where(40 * h <= 18, 40 * h + 4, 40 - 40 * h),
            k * np.where(36 * h <= 22, 44 - 36 * h, 36 * h),
            (0.0026077097 - 0.0014512471 * h) * rate,
            (0.0028117914 - 0.0011337869 * h) * rate]


def frequency_track(z, rate, window=256):
    """Pulse-pair frequency (Hz) of a complex signal, averaged over windows."""
    pairs = z[1:] * np.conj(z[:-1])
    summed = np.convolve(pairs, np.ones(window), mode='valid')
    return np.angle(summed) * rate / (2 * np.pi)


def half_swing(track):
    return (np.percentile(track, 98) - np.percentile(track, 2)) / 2


def doppler(path, rate, hz, turn_hz):
    y = load(path)
    trim = len(y) // 20
    measured = half_swing(frequency_track(signal.hilbert(y)[trim:-trim], rate))

    seconds = 2.0
    t = np.arange(int(seconds * rate)) / rate
    w = 2j * np.pi * hz

    def tone(at):
        return np.exp(w * at)

    def h_at(at):
        return triangle(turn_hz * at)

    h = h_at(t)
    d = horn_delays(h, rate)

    def line_a_out(at):
        # The first line's input plus its two Doppler reads, as written into
        # the second line at time at.
        da = horn_delays(h_at(at), rate)
        return tone(at) + 0.75 * tone(at - da[0] / rate) + 0.68 * tone(at - da[1] / rate)

    f = 0.722 * h + 0.178
    left = line_a_out(t) * h
    for i in (2, 3):
        left = left - 0.178 * (1 - h) * line_a_out(t - d[i] / rate)
    left = left + f * tone(t - d[4] / rate) + 0.75 * f * tone(t - d[5] / rate)
    model = half_swing(frequency_track(left, rate))

    first = hz * np.gradient(d[0], 1.0 / rate) / rate
    return [measured, model, half_swing(first)]


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            kind, key, args = words[0], words[1], words[2:]
            if kind == 'plateloop':
                values = plateloop(float(args[0]), float(args[1]))
            elif kind == 'freqz':
                values = freqz(float(args[0]), [float(v) for v in args[1:6]], [float(f) for f in args[6:]])
            elif kind == 'phaser':
                values = phaser(args[0], float(args[1]), float(args[2]), float(args[3]), float(args[4]))
            elif kind == 'comb':
                values = comb(args[0], args[1], float(args[2]), float(args[3]), float(args[4]), float(args[5]))
            elif kind == 'sweep':
                values = sweep(args[0], args[1], float(args[2]), float(args[3]))
            elif kind == 'modrate':
                values = modrate(args[0], float(args[1]), float(args[2]), float(args[3]))
            elif kind == 'divider':
                values = divider(float(args[0]), float(args[1]))
            elif kind == 'centroid':
                values = centroid(args[0], float(args[1]))
            elif kind == 'doppler':
                values = doppler(args[0], float(args[1]), float(args[2]), float(args[3]))
            else:
                raise SystemExit('unknown request ' + kind)
            print(key, ' '.join(repr(float(v)) for v in values))


if __name__ == '__main__':
    main()
