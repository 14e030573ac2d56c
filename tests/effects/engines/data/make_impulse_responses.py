#!/usr/bin/python3
"""Writes the impulse responses the engine tests load, from scipy's designs.

  cabinet_ir.wav  a closed-back guitar cabinet: 2048 samples at 44.1 kHz, mono
                  32-bit float, minimum phase (a resonant 80 Hz high-pass, a
                  mid scoop, a presence peak, cone break-up notches and a
                  steep 5 kHz roll-off, then the box's first reflections)
  room_ir.wav     a small room: 0.4 s at 44.1 kHz, stereo 16-bit, early
                  reflections then a tail that decays faster in the treble

Run it again only to change them: the tests read the files as they are.
"""
import os

import numpy as np
from scipy import signal
from scipy.io import wavfile

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))


def peaking(f, gain_db, q):
    # RBJ peaking section
    a = 10 ** (gain_db / 40)
    w = 2 * np.pi * f / RATE
    alpha = np.sin(w) / (2 * q)
    b = [1 + alpha * a, -2 * np.cos(w), 1 - alpha * a]
    den = [1 + alpha / a, -2 * np.cos(w), 1 - alpha / a]
    return np.array(b) / den[0], np.array(den) / den[0]


def cabinet():
    x = np.zeros(2048)
    x[0] = 1.0
    sections = [signal.butter(2, 80, 'highpass', fs=RATE, output='sos'),
                signal.butter(4, 5200, 'lowpass', fs=RATE, output='sos'),
                signal.butter(2, 9000, 'lowpass', fs=RATE, output='sos')]
    y = x
    for sos in sections:
        y = signal.sosfilt(sos, y)
    for f, g, q in [(110, 4.0, 1.4), (450, -3.5, 0.8), (2300, 5.0, 1.2), (3400, -6.0, 4.0), (6300, -9.0, 3.0)]:
        b, a = peaking(f, g, q)
        y = signal.lfilter(b, a, y)
    box = y.copy()
    for delay_ms, gain in [(0.6, -0.2), (1.35, 0.12), (2.1, -0.06)]:
        n = int(round(delay_ms * 1e-3 * RATE))
        box[n:] += gain * y[:len(y) - n]
    box *= np.hanning(2 * len(box))[len(box):] ** 0.25  # the last samples fade to nothing
    return (0.5 * box / np.max(np.abs(box))).astype(np.float32)


def room():
    rng = np.random.default_rng(20240117)
    n = int(0.4 * RATE)
    t = np.arange(n) / RATE
    channels = []
    for side in range(2):
        tail = rng.standard_normal(n)
        # Three bands with their own decay: RT60 0.5 s low, 0.35 s mid, 0.2 s high.
        bands = [signal.butter(2, 400, 'lowpass', fs=RATE, output='sos'),
                 signal.butter(2, [400, 3000], 'bandpass', fs=RATE, output='sos'),
                 signal.butter(2, 3000, 'highpass', fs=RATE, output='sos')]
        y = np.zeros(n)
        for sos, rt60 in zip(bands, [0.5, 0.35, 0.2]):
            y += signal.sosfilt(sos, tail) * 10 ** (-3 * t / rt60)
        onset = int(0.008 * RATE)
        y[:onset] = 0.0
        y[onset:] *= np.minimum(1.0, (t[onset:] - t[onset]) / 0.01)
        for delay_ms, gain in [(3.1 + side, 0.7), (5.3, -0.45), (7.9 - side, 0.35), (11.2, 0.25)]:
            y[int(delay_ms * 1e-3 * RATE)] += gain * 4.0
        channels.append(y)
    stereo = np.stack(channels, axis=1)
    stereo *= 0.9 / np.max(np.abs(stereo))
    return np.round(stereo * 32767).astype(np.int16)


wavfile.write(os.path.join(HERE, 'cabinet_ir.wav'), RATE, cabinet())
wavfile.write(os.path.join(HERE, 'room_ir.wav'), RATE, room())
