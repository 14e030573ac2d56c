#!/usr/bin/python3
"""Independent references for the analog filter designs: polynomial roots
(numpy.roots), the bilinear transform (scipy.signal.bilinear), analog and
digital magnitude responses (scipy.signal.freqs, freqz), filtering
(scipy.signal.lfilter) and spectra (numpy.fft).

Reads requests, one per line, from the file named on the command line and
prints one answer line per request: the request's key, then numbers.
Polynomials are given in ascending powers (of s, or of z^-1), each as a count
followed by the coefficients.

  roots <key> <poly>                      -> re0 im0 re1 im1 ... (numpy order)
  bilinear <key> <fs> <num> <den>         -> nb b... a...  (normalised, a0 = 1)
  analog <key> <num> <den> <n> <hz...>    -> dB of num(s)/den(s) at s = j2pi*hz
  digital <key> <fs> <b> <a> <n> <hz...>  -> dB of b(z)/a(z) (a0 first, feedback
                                             subtracted) at hz
  lfilter <key> <b> <a> <n> <x...>        -> the filtered samples
  fft <key> <n> <bins...> <m> <samples...> -> dB of the FFT of the samples at
                                             the bins
Levels below -400 dB read -400.
"""
import sys

import numpy as np
from scipy import signal


def db(h):
    mag = np.abs(np.asarray(h))
    with np.errstate(divide="ignore"):
        return np.maximum(20.0 * np.log10(mag), -400.0)


class Tokens:
    def __init__(self, words):
        self.words = words
        self.at = 0

    def word(self):
        self.at += 1
        return self.words[self.at - 1]

    def number(self):
        return float(self.word())

    def count(self):
        return int(self.word())

    def numbers(self):
        n = self.count()
        return np.array([self.number() for _ in range(n)])


def answer(key, values):
    print(key, " ".join(repr(float(v)) for v in values))


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            t = Tokens(words)
            kind = t.word()
            key = t.word()
            if kind == "roots":
                poly = t.numbers()
                roots = np.roots(poly[::-1])
                answer(key, [x for r in roots for x in (r.real, r.imag)])
            elif kind == "bilinear":
                fs = t.number()
                num = t.numbers()
                den = t.numbers()
                b, a = signal.bilinear(num[::-1], den[::-1], fs)
                width = max(len(b), len(a))
                b = np.concatenate([np.zeros(width - len(b)), b]) if len(b) < width else b
                answer(key, [width] + list(b) + list(a))
            elif kind == "analog":
                num = t.numbers()
                den = t.numbers()
                hz = t.numbers()
                _, h = signal.freqs(num[::-1], den[::-1], worN=2.0 * np.pi * hz)
                answer(key, db(h))
            elif kind == "digital":
                fs = t.number()
                b = t.numbers()
                a = t.numbers()
                hz = t.numbers()
                _, h = signal.freqz(b, a, worN=hz, fs=fs)
                answer(key, db(h))
            elif kind == "lfilter":
                b = t.numbers()
                a = t.numbers()
                x = t.numbers()
                answer(key, signal.lfilter(b, a, x))
            elif kind == "fft":
                bins = t.numbers().astype(int)
                samples = t.numbers()
                spectrum = np.fft.rfft(samples)
                answer(key, db(spectrum[bins]))
            else:
                raise SystemExit("unknown request: " + kind)


if __name__ == "__main__":
    main()
