#!/usr/bin/python3
"""Reference outputs of the FIR filter tests, from numpy.

Reads requests, one per line, from the file named on the command line and
prints one answer line per request: the request's key, then numbers.

  conv <key> <taps> <h...> <samples> <x...>
      -> the first <samples> values of numpy.convolve(x, h) (float64)
"""
import sys

import numpy as np


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            kind, key = words[0], words[1]
            v = [float(w) for w in words[2:]]
            if kind == "conv":
                n = int(v[0])
                h = np.array(v[1:1 + n])
                m = int(v[1 + n])
                x = np.array(v[2 + n:2 + n + m])
                y = np.convolve(x, h)[:m]
            else:
                raise SystemExit("unknown request " + kind)
            print(key, " ".join(repr(float(s)) for s in y))


if __name__ == "__main__":
    main()
