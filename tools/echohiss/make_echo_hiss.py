#!/usr/bin/python3
"""Generates the looped machine hiss of the multi-head echo units.

The hiss is a recording of an idle echo machine as the units play it back:
76,709 signed 16-bit samples at 44.1 kHz, looped. It is made here from seeded
white noise (seed 56), float64 throughout:

  - shaped in the frequency domain like tape hiss: amplitude rising as the
    square root of frequency (+3 dB per octave in power) up to 8 kHz, falling
    as (8000/f)^2 above it, and a gentle second-order roll-off below 40 Hz;
  - made loopable: 4096 extra samples are drawn, and the last 4096 are faded
    into the first 4096 with equal-power (sine/cosine) curves, so that the end
    runs into the start like any other pair of samples;
  - its rare peaks rounded by 32000·tanh(x/32000) (a tape machine's noise
    has no spikes beyond about three times its RMS), rescaled to RMS 10,000
    and rounded to integers.

Writes hiss.bin (little-endian int16) into the folder given on the command
line (default: resources/MultiHeadEcho of the source tree). `--check FILE`
prints the checks of an existing file instead, one line each: "length <n>",
"rms <value>", "peak <largest magnitude>", "seam <step from the last sample to
the first> <largest step elsewhere>", "tilt <dB of the power density at 6 kHz
over 1.5 kHz> <dB at 16 kHz over 8 kHz>".
"""
import os
import sys

import numpy as np
from scipy import signal

LENGTH = 76709
RATE = 44100.0
FADE = 4096
TARGET_RMS = 10000.0
SEED = 56


def make():
    rng = np.random.default_rng(SEED)
    n = LENGTH + FADE
    white = rng.standard_normal(n)
    spectrum = np.fft.rfft(white)
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    f[0] = 1.0
    shape = np.where(f <= 8000.0, np.sqrt(f / 8000.0), (8000.0 / f) ** 2)
    shape *= (f / 40.0) ** 2 / np.sqrt(1.0 + (f / 40.0) ** 4)
    shape[0] = 0.0
    x = np.fft.irfft(spectrum * shape, n)

    # The tail fades into the head: sample LENGTH - 1 then runs into sample 0
    # as sample FADE - 1 runs into FADE.
    t = (np.arange(FADE) + 0.5) / FADE
    head = x[:FADE] * np.sin(0.5 * np.pi * t) + x[LENGTH:] * np.cos(0.5 * np.pi * t)
    y = np.concatenate([head, x[FADE:LENGTH]])

    for _ in range(2):
        y *= TARGET_RMS / np.sqrt(np.mean(y * y))
        y = 32000.0 * np.tanh(y / 32000.0)
    y *= TARGET_RMS / np.sqrt(np.mean(y * y))
    return np.round(y).astype('<i2')


def checks(samples):
    x = samples.astype(float)
    steps = np.abs(np.diff(x))
    f, p = signal.welch(x, RATE, nperseg=4096)

    def density(hz):
        band = (f > hz / 1.2) & (f < hz * 1.2)
        return 10.0 * np.log10(np.mean(p[band]))

    return [
        'length %d' % len(x),
        'rms %.6f' % np.sqrt(np.mean(x * x)),
        'peak %d' % int(np.max(np.abs(x))),
        'seam %d %d' % (int(abs(x[0] - x[-1])), int(np.max(steps))),
        'tilt %.4f %.4f' % (density(6000.0) - density(1500.0), density(16000.0) - density(8000.0)),
    ]


def main():
    if len(sys.argv) > 2 and sys.argv[1] == '--check':
        print('\n'.join(checks(np.fromfile(sys.argv[2], dtype='<i2'))))
        return
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'resources', 'MultiHeadEcho')
    os.makedirs(folder, exist_ok=True)
    make().tofile(os.path.join(folder, 'hiss.bin'))


if __name__ == '__main__':
    main()
