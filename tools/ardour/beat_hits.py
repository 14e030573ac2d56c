#!/usr/bin/python3
"""Every beat of an export against a reference export of the same notes:
whether it sounds, its peak's distance in dB and its onset's in frames.
Marovia picks takes at random for each instance, so two exports of one
session differ sample by sample but not beat by beat: a beat that stays
silent, or lies far below the reference's, is a hit the export lost.

usage: beat_hits.py REFERENCE.wav EXPORT.wav [--bpm 120] [--beats 32] [--db 3]
Fails (exit 1) when a beat is silent or further than --db from the reference.
"""
import argparse
import sys

import numpy as np
from scipy.io import wavfile


def beats(path, bpm, count):
    """(peak, onset frame within the beat) of each beat: the onset is where
    the magnitude first passes a tenth of the beat's peak."""
    rate, data = wavfile.read(path)
    mag = np.max(np.abs(data.astype(np.float64)), axis=1) if data.ndim > 1 else np.abs(data.astype(np.float64))
    frames = int(round(rate * 60.0 / bpm))
    out = []
    for i in range(count):
        piece = mag[i * frames:(i + 1) * frames]
        peak = float(piece.max()) if len(piece) else 0.0
        onset = int(np.argmax(piece > 0.1 * peak)) if peak > 0.0 else -1
        out.append((peak, onset))
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("reference")
    p.add_argument("export")
    p.add_argument("--bpm", type=float, default=120.0)
    p.add_argument("--beats", type=int, default=32)
    p.add_argument("--db", type=float, default=3.0)
    args = p.parse_args()
    ref = beats(args.reference, args.bpm, args.beats)
    got = beats(args.export, args.bpm, args.beats)
    silent = [i + 1 for i, (peak, _) in enumerate(got) if peak < 1e-3]
    worst = max(abs(20.0 * np.log10(max(g[0], 1e-9) / max(r[0], 1e-9))) for g, r in zip(got, ref))
    shifts = sorted({g[1] - r[1] for g, r in zip(got, ref) if g[1] >= 0 and r[1] >= 0})
    print("%s: %d of %d beats sound; silent beats: %s; worst peak against the reference %.2f dB; onset shifts %s frames"
          % (args.export, args.beats - len(silent), args.beats, silent or "none", worst, shifts))
    if silent or worst > args.db:
        sys.exit(1)


if __name__ == "__main__":
    main()
