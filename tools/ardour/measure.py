#!/usr/bin/python3
"""Onsets of a render against the host's bars and beats.

Reads a render (WAV) and the bar table Ardour printed for it ("BAR n sample"
lines in LOG, 4/4, tempo changes on bar lines), and the host sample the
render's first frame is (--start, or --from-bar N).  Finds every hit and its
onset (the first sample at or above REL times the hit's peak, past the
resampler's pre-ringing), the nearest beat of the host's timeline and the
error in frames and ms.  Then, per host bar, the count of hits, which with the
song of marovia_song.py names the song bar ((n - 1) mod 4 + 1 hits in bar n).
Prints a summary line "SUMMARY hits N error min/max frames".
"""
import argparse
import re
import numpy as np
from onsets import load, hits


def onset(mag, coarse, rel=3e-4, back=400, window=2400):
    lo = max(0, coarse - back)
    seg = mag[lo:coarse + window]
    peak = seg.max()
    above = np.nonzero(seg >= rel * peak)[0]
    return lo + int(above[0]), peak


def beat_grid(bars):
    grid = []
    numbers = sorted(bars)
    for a, b in zip(numbers, numbers[1:]):
        for beat in range(4):
            grid.append((a, beat + 1, bars[a] + (bars[b] - bars[a]) * beat / 4.0))
    return grid


def main():
    p = argparse.ArgumentParser()
    p.add_argument("wav")
    p.add_argument("log")
    p.add_argument("--from-bar", type=int)
    p.add_argument("--start", type=int, help="host sample of the render's first frame")
    p.add_argument("--rel", type=float, default=3e-4)
    p.add_argument("--gap", type=int, default=12000, help="frames between hits at least")
    p.add_argument("--quiet", action="store_true")
    a = p.parse_args()
    bars = {int(m.group(1)): int(m.group(2)) for m in re.finditer(r"^BAR (\d+) (\d+)$", open(a.log).read(), re.M)}
    rate, mag = load(a.wav)
    start = a.start if a.start is not None else bars[a.from_bar]
    grid = beat_grid(bars)
    errors = []
    per_bar = []
    if not a.quiet:
        print("%-4s %-9s %-10s %-8s %-10s %-7s %-8s %s" % ("hit", "frame", "host", "", "beat at", "err fr", "err ms", "peak dB"))
    for k, (coarse, _) in enumerate(hits(mag, a.gap)):
        frame, peak = onset(mag, coarse, a.rel)
        host = start + frame
        bar, beat, at = min(grid, key=lambda g: abs(g[2] - host))
        err = host - at
        errors.append(err)
        if not per_bar or per_bar[-1][0] != bar or beat == 1:
            per_bar.append([bar, 0, 20 * np.log10(peak), frame])
        per_bar[-1][1] += 1
        if not a.quiet:
            print("%-4d %-9d bar %-3d beat %-3d %-10.0f %-+7.0f %-+8.3f %.2f" % (k + 1, frame, bar, beat, at, err, 1000.0 * err / rate, 20 * np.log10(peak)))
    print("bars played (host bar: hits, level of its first hit, render frame):")
    for bar, count, db, frame in per_bar:
        print("  host bar %-3d %d hit(s) %.2f dB at frame %d" % (bar, count, db, frame))
    if errors:
        print("SUMMARY hits %d error %+.0f/%+.0f frames (%+.3f/%+.3f ms)" % (len(errors), min(errors), max(errors),
              1000.0 * min(errors) / rate, 1000.0 * max(errors) / rate))


if __name__ == "__main__":
    main()
