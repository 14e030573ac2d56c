#!/usr/bin/python3
"""Reference magnitudes for the ten-band equaliser tests, from scipy.signal.

Reads requests, one per line, from the file named on the command line and
prints one answer line per request: the request's key, then numbers.

  sos <key> <fs> <sections> <b0 b1 b2 a1 a2>... <first order 0/1> <b0 b1 a1>
      <n> <freqs...>
      -> dB of the product of the sections (and the first-order filter when
         flagged) at the frequencies in Hz, by scipy.signal.freqz. The
         coefficients carry the sections' sign convention: feedback added,
         y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
"""
import sys

import numpy as np
from scipy import signal


def freqz_db(sections, first_order, fs, freqs):
    w = 2.0 * np.pi * np.asarray(freqs) / fs
    h = np.ones(len(freqs), dtype=complex)
    for b0, b1, b2, a1, a2 in sections:
        _, hs = signal.freqz([b0, b1, b2], [1.0, -a1, -a2], worN=w)
        h *= hs
    if first_order is not None:
        b0, b1, a1 = first_order
        _, hs = signal.freqz([b0, b1], [1.0, -a1], worN=w)
        h *= hs
    return 20.0 * np.log10(np.maximum(np.abs(h), 1e-12))


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            kind, key = words[0], words[1]
            values = [float(v) for v in words[2:]]
            if kind != "sos":
                raise SystemExit("unknown request " + kind)
            fs = values[0]
            count = int(values[1])
            at = 2
            sections = []
            for _ in range(count):
                sections.append(values[at:at + 5])
                at += 5
            first_order = values[at + 1:at + 4] if values[at] != 0 else None
            at += 4
            n = int(values[at])
            freqs = values[at + 1:at + 1 + n]
            answer = freqz_db(sections, first_order, fs, freqs)
            print(key, " ".join(repr(float(v)) for v in answer))


if __name__ == "__main__":
    main()
