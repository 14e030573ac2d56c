#!/usr/bin/python3
"""Per-track hits of a live multi-track capture (jack_rec, one channel per
track): each track's hit count, peak level, and how far its hits lie from
the first track's (all play the same song following the host).
usage: tracks.py CAPTURE.wav NAME [NAME ...]"""
import sys
import numpy as np
from scipy.io import wavfile
from onsets import hits
from measure import onset

rate, data = wavfile.read(sys.argv[1])
names = sys.argv[2:]
data = data.astype(np.float64) / (np.iinfo(data.dtype).max + 1.0) if data.dtype.kind == "i" else data
reference = None
for c, name in enumerate(names):
    mag = np.abs(data[:, c])
    if mag.max() <= 0:
        print("%-8s silent" % name)
        continue
    found = [onset(mag, h)[0] for h, _ in hits(mag, 12000, 0.1)]
    if reference is None:
        reference = found
    spread = [min(abs(f - r) for r in reference) for f in found] if reference else []
    print("%-8s %3d hits, peak %6.2f dBFS, largest distance to %s's hits %d frames" % (
        name, len(found), 20 * np.log10(mag.max()), names[0], max(spread) if spread else -1))
