#!/usr/bin/python3
"""Finds, for every hit of a render, which recording it plays and where.

usage: match_hits.py RENDER.wav HITS.txt

RENDER.wav holds one channel per microphone of the kit. Each line of HITS.txt:
"frame mic file[,file...]": the frame the hit should start at, the channel of
the microphone that recorded the drum, and the recordings it may play (one
per velocity layer). For each hit the script tries every recording at every
lag from -64 to +64 frames around the frame, fits the gain, and prints one line:
"index best_file lag residual own_energy other_energy", where residual is
|x - g*s| / |x| over the recording's first 4096 frames, own_energy the sum of
squares on the drum's microphone and other_energy that on all the others,
over the 0.4 s after the frame.
"""
import sys

import numpy as np
import scipy.io.wavfile as wavfile


def read(path):
    _, data = wavfile.read(path)
    data = np.asarray(data)
    if data.dtype.kind == "i":
        data = data.astype(np.float64) / float(2 ** (8 * data.dtype.itemsize - 1))
    else:
        data = data.astype(np.float64)
    return data if data.ndim == 2 else data[:, None]


def main():
    render = read(sys.argv[1])
    window = 4096
    cache = {}
    for index, line in enumerate(open(sys.argv[2])):
        frame, mic, files = line.split()
        frame, mic = int(frame), int(mic)
        best = None
        for name in files.split(","):
            if name not in cache:
                cache[name] = read(name)[:, 0]
            source = cache[name][:window]
            for lag in range(-64, 65):
                start = frame + lag
                if start < 0:
                    continue
                x = render[start:start + len(source), mic]
                s = source[:len(x)]
                norm = float(np.dot(s, s))
                if norm == 0.0 or not np.any(x):
                    continue
                gain = float(np.dot(x, s)) / norm
                residual = float(np.linalg.norm(x - gain * s) / np.linalg.norm(x))
                if best is None or residual < best[2]:
                    best = (name, lag, residual)
        span = render[frame:frame + 17640]
        own = float(np.sum(span[:, mic] ** 2))
        other = float(np.sum(np.delete(span, mic, axis=1) ** 2))
        if best is None:
            print(index, "-", 0, 1.0, own, other)
        else:
            print(index, best[0], best[1], best[2], own, other)


main()
