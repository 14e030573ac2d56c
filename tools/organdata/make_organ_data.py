#!/usr/bin/python3
"""Generates a data folder for the tone-wheel organ (ToneWheelOrgan::loadData).

The organ's own recordings are not available; this folder stands in for them
in the tests and benchmarks. It is made from first principles with numpy,
seeded (seed 168), so that every run writes the same files:

  resamp_fact.csv         91 lines "r q". Wheel i (1..91) is tuned to the
                          equal-tempered 32.703 * 2^((i-1)/12) Hz. Its tables
                          hold c whole cycles in L samples, L chosen near
                          c * 88200 / f with the fewest cycles that give at
                          least 2048 samples, so that the organ's playback
                          ratio (r + wobble) * 88200 / rate puts the wheel at
                          f for r = f * L / (c * 88200). q = 1e-4 (wheels
                          1-12, whose wobble is not scaled) or 6e-5 (the
                          rest, scaled by three times the wobble knob).
  TW%02d_fund.wav         mono 32-bit float (88200 Hz in the header, which
  TW%02d_harm.wav         the organ ignores): the fundamental, a sine of
                          amplitude 1, and the harmonic content, the 2nd and
                          3rd harmonics at -26 and -34 dB with seeded phases;
                          both hold exactly c cycles, so they loop seamlessly.
  PA_levels.csv           91 lines "A B": the source resistance A = 2 ohms
                          (+-5 %, seeded); B = 1, which the organ replaces.
  connection_matrix.csv   a header line and 128 lines, key k (MIDI number) in
                          order, of nine "wheel;ohms" pairs. The key's wheel
                          is k - 23 (key 69 = wheel 46 = 440 Hz); the nine
                          drawbars sit at -12, +7, 0, +12, +19, +24, +28, +31
                          and +36 semitones from it, folded by octaves into
                          1..91. Contact resistances 28..38 ohms (seeded).
                          With A/R near 0.06 one contact lowers its wheel by
                          0.45..0.6 dB (R/(A + R)), nine or ten contacts on
                          one wheel by 3.5..4.5 dB.
  inharmonic_leackage.csv 91 x 91 dB: -50..-70 dB (seeded) between
                          neighbouring wheels, -120 dB elsewhere.
  onclick00..06.wav       mono 32-bit float, 44100 Hz: 10..25 ms bursts of
                          seeded white noise under an exponential decay
                          (time constant 1.5..4 ms), peak 0.5.

Usage: make_organ_data.py FOLDER       writes the folder (created if needed)
       make_organ_data.py --check FOLDER
prints one line per check: "loopstep <worst ratio of the wrap step to the
largest inner step over all tables>", "cycles <largest distance of a table's
cycle count from a whole number>", "onecontact <dB range>", "tencontacts
<dB range>".
"""
import os
import sys

import numpy as np
from scipy.io import wavfile

WHEELS = 91
KEYS = 128
TABLE_RATE = 88200.0
BASE_HZ = 32.703
DRAWBARS = (-12, 7, 0, 12, 19, 24, 28, 31, 36)
MIN_LENGTH = 2048
SEED = 168


def wheel_hz(i):
    return BASE_HZ * 2.0 ** ((i - 1) / 12.0)


def table_shape(i):
    """Cycles c and length L of wheel i's tables, and its factor r."""
    f = wheel_hz(i)
    c = 1
    while round(c * TABLE_RATE / f) < MIN_LENGTH:
        c += 1
    length = int(round(c * TABLE_RATE / f))
    return c, length, f * length / (c * TABLE_RATE)


def fold(w):
    while w < 1:
        w += 12
    while w > WHEELS:
        w -= 12
    return w


def write_wav(path, rate, samples):
    wavfile.write(path, int(rate), np.asarray(samples, dtype=np.float32))


def make(folder):
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(SEED)
    with open(os.path.join(folder, "resamp_fact.csv"), "w") as out:
        for i in range(1, WHEELS + 1):
            c, length, r = table_shape(i)
            q = 1e-4 if i <= 12 else 6e-5
            out.write("%.9f %.9g\n" % (r, q))
            n = np.arange(length)
            phase = 2.0 * np.pi * c * n / length
            write_wav(os.path.join(folder, "TW%02d_fund.wav" % i), TABLE_RATE, np.sin(phase))
            p2, p3 = rng.uniform(0.0, 2.0 * np.pi, 2)
            harm = 10 ** (-26 / 20) * np.sin(2 * phase + p2) + 10 ** (-34 / 20) * np.sin(3 * phase + p3)
            write_wav(os.path.join(folder, "TW%02d_harm.wav" % i), TABLE_RATE, harm)
    with open(os.path.join(folder, "PA_levels.csv"), "w") as out:
        for a in 2.0 * rng.uniform(0.95, 1.05, WHEELS):
            out.write("%.6f %.6f\n" % (a, 1.0))
    with open(os.path.join(folder, "connection_matrix.csv"), "w") as out:
        out.write(";".join("wheel%d;ohms%d" % (j, j) for j in range(9)) + "\n")
        for k in range(KEYS):
            ohms = rng.uniform(28.0, 38.0, 9)
            pairs = ["%d;%.4f" % (fold(k - 23 + d), o) for d, o in zip(DRAWBARS, ohms)]
            out.write(";".join(pairs) + "\n")
    leak = np.full((WHEELS, WHEELS), -120.0)
    for j in range(WHEELS - 1):
        leak[j, j + 1] = rng.uniform(-70.0, -50.0)
        leak[j + 1, j] = rng.uniform(-70.0, -50.0)
    with open(os.path.join(folder, "inharmonic_leackage.csv"), "w") as out:
        for row in leak:
            out.write(";".join("%.3f" % v for v in row) + "\n")
    for i in range(7):
        length = int(44100 * rng.uniform(0.010, 0.025))
        tau = 44100 * rng.uniform(0.0015, 0.004)
        burst = rng.standard_normal(length) * np.exp(-np.arange(length) / tau)
        write_wav(os.path.join(folder, "onclick%02d.wav" % i), 44100, 0.5 * burst / np.max(np.abs(burst)))


def check(folder):
    worst_step = 0.0
    worst_cycles = 0.0
    for i in range(1, WHEELS + 1):
        r, _ = np.loadtxt(os.path.join(folder, "resamp_fact.csv"))[i - 1]
        for kind in ("fund", "harm"):
            _, t = wavfile.read(os.path.join(folder, "TW%02d_%s.wav" % (i, kind)))
            t = t.astype(np.float64)
            inner = np.max(np.abs(np.diff(t)))
            worst_step = max(worst_step, abs(t[0] - t[-1]) / inner)
        # The cycles the table must hold for the wheel to sound at its pitch.
        cycles = wheel_hz(i) * len(t) / (r * TABLE_RATE)
        worst_cycles = max(worst_cycles, abs(cycles - round(cycles)))
    print("loopstep %.9g" % worst_step)
    print("cycles %.9g" % worst_cycles)
    a = np.loadtxt(os.path.join(folder, "PA_levels.csv"))[:, 0]
    rows = [line.strip().split(";") for line in open(os.path.join(folder, "connection_matrix.csv"))][1:]
    one = []
    ten = []
    for row in rows:
        for w, ohms in zip(row[0::2], row[1::2]):
            w, ohms = int(w) - 1, float(ohms)
            one.append(20 * np.log10(ohms / (a[w] + ohms)))
            ten.append(20 * np.log10((ohms / 10) / (a[w] + ohms / 10)))
    print("onecontact %.6g %.6g" % (min(one), max(one)))
    print("tencontacts %.6g %.6g" % (min(ten), max(ten)))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        check(sys.argv[2])
    elif len(sys.argv) == 2:
        make(sys.argv[1])
    else:
        sys.exit(__doc__)
