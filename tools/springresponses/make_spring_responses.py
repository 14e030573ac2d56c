#!/usr/bin/python3
"""Generates the four spring-tank impulse responses of the spring reverb.

Each model is a dispersive spring: the input passes a long cascade of
first-order all-passes with their pole on the positive real axis, so that the
group delay falls with frequency (high frequencies arrive first, in a chirp),
then travels the spring to its end and back, losing a little on every round
trip and passing the cascade again. In the frequency domain the response is
the geometric series

    H(w) = A(w)^M / (1 - g * A(w)^M * exp(-i w T))

with A the all-pass, M its length, T the round trip in samples and g the
loss per trip, evaluated on a long FFT grid (so that the circular wrap lies
far below the kept samples), then band-limited (a Butterworth high-pass and
low-pass run forwards), given an exponential decay and a faint decaying
scatter (seeded noise through the same band limit) so that no part of the
tail is silent. Finally each response is shifted so that its largest
magnitude lies at the model's peak sample, and scaled (with its sign) so
that this sample holds the model's peak value exactly.

Models (round trip, cascade, all-pass coefficient, low-pass, peak, scatter):
  0: 31 ms, 30 x 0.55, 4.6 kHz, +0.81 at sample 70, 0.08
  1: 25 ms, 20 x 0.5, 5.2 kHz, +0.94995 at sample 52, 0.05
  2: 43 ms, 40 x 0.55, 4.0 kHz, +0.72 at sample 96, 0.08
  3: 58 ms, 120 x 0.6, 3.2 kHz, -0.44054 at sample 280, 0.12
The peak of the first chirp lies at its low-frequency end (the all-passes'
group delay is flattest there); the cascades are short enough that the
chirp's high-frequency front stays after sample 0.

Writes responses.bin (4 x 12288 little-endian float32, model 0 first) into
the folder given on the command line (default: resources/SpringReverb of the
source tree). `--check FILE` prints the checks of an existing file instead,
one line each: "peak <model> <index> <value>", "tail <model> <dB re peak of
the last 512 samples' RMS>", "ridge <model> <slope of arrival time over
frequency in ms per kHz>", "rise <model> <largest rise in dB of the energy
of a 1024-sample window over the one before>". Everything is float64 until
the final float32; the output depends only on this script (seed 52).
"""
import os
import struct
import sys

import numpy as np
from scipy import signal

RATE = 44100.0
LENGTH = 12288
FFT = 1 << 17
SEED = 52

MODELS = [
    dict(trip=0.031, stages=30, coef=0.55, lowpass=4600.0, peak=0.81, at=70, scatter=0.08),
    dict(trip=0.025, stages=20, coef=0.5, lowpass=5200.0, peak=0.94995, at=52, scatter=0.05),
    dict(trip=0.043, stages=40, coef=0.55, lowpass=4000.0, peak=0.72, at=96, scatter=0.08),
    dict(trip=0.058, stages=120, coef=0.6, lowpass=3200.0, peak=-0.44054, at=280, scatter=0.12),
]
DECAY_SECONDS = 0.09      # time constant of the envelope
LOSS_PER_TRIP = 0.75      # g


def response(model, rng):
    w = 2.0 * np.pi * np.arange(FFT // 2 + 1) / FFT
    z1 = np.exp(-1j * w)
    a = model['coef']
    # (-a + z^-1)/(1 - a z^-1): pole at +a, group delay largest at DC.
    allpass = (-a + z1) / (1.0 - a * z1)
    cascade = allpass ** model['stages']
    trip = model['trip'] * RATE
    h = cascade / (1.0 - LOSS_PER_TRIP * cascade * np.exp(-1j * w * trip))
    x = np.fft.irfft(h, FFT)[:4 * LENGTH]
    hp = signal.butter(2, 90.0, 'highpass', fs=RATE, output='sos')
    lp = signal.butter(4, model['lowpass'], 'lowpass', fs=RATE, output='sos')
    x = signal.sosfilt(lp, signal.sosfilt(hp, x))
    t = np.arange(len(x)) / RATE
    x *= np.exp(-t / DECAY_SECONDS)
    scatter = signal.sosfilt(lp, signal.sosfilt(hp, rng.standard_normal(len(x))))
    scatter *= np.exp(-t / DECAY_SECONDS) * model['scatter'] * np.max(np.abs(x)) / np.std(scatter[:LENGTH])
    x = x + scatter
    # The largest magnitude moves to the model's sample.
    p = int(np.argmax(np.abs(x[:LENGTH])))
    shift = model['at'] - p
    if shift > 0:
        x = np.concatenate([np.zeros(shift), x])
    else:
        x = x[-shift:]
    x = x[:LENGTH]
    x *= model['peak'] / x[model['at']]
    return x.astype('<f4')


def generate():
    rng = np.random.default_rng(SEED)
    return [response(m, rng) for m in MODELS]


def check(path):
    data = np.fromfile(path, dtype='<f4').astype(np.float64).reshape(len(MODELS), LENGTH)
    for i, x in enumerate(data):
        p = int(np.argmax(np.abs(x)))
        print('peak %d %d %.9g' % (i, p, x[p]))
        tail = np.sqrt(np.mean(x[-512:] ** 2))
        print('tail %d %.3f' % (i, 20 * np.log10(tail / abs(x[p]))))
        # Arrival time of the first chirp per frequency: the ridge of the
        # spectrogram within the first round trip.
        f, tt, s = signal.spectrogram(x[:p + 64], fs=RATE, nperseg=64, noverlap=63)
        band = (f >= 300) & (f <= 0.8 * MODELS[i]['lowpass'])
        times = tt[np.argmax(s[band], axis=1)]
        slope = np.polyfit(f[band] / 1000.0, times * 1000.0, 1)[0]
        print('ridge %d %.4f' % (i, slope))
        e = np.array([np.sum(x[k:k + 1024] ** 2) for k in range(0, LENGTH, 1024)])
        rise = np.max(10 * np.log10(e[1:] / e[:-1]))
        print('rise %d %.3f' % (i, rise))


def main():
    if len(sys.argv) > 2 and sys.argv[1] == '--check':
        check(sys.argv[2])
        return
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'resources', 'SpringReverb')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'responses.bin'), 'wb') as f:
        for x in generate():
            f.write(x.tobytes())


if __name__ == '__main__':
    main()
