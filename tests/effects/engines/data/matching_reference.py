#!/usr/bin/python3
"""Reference answers for the matching equaliser tests (numpy, scipy).

One request per line, one answer line "key value value ..." each:

  sections KEY RATE COUNT (b0 b1 b2 a1 a2)*COUNT NF f*NF
      level in dB at the frequencies f of biquads in series; the feedback
      coefficients are those that are added (y = ... + a1*y[n-1] + a2*y[n-2])
  fftdb KEY N x*N
      20*log10 |rfft(x)| for every bin 0 .. N/2
  capmean KEY N HOP C T w*N x*(C*T)
      the mean over channels and hops of |rfft(w * last N samples)|, taken
      after every HOP samples of the C channels' T samples (zeros before the
      first sample)
"""
import sys

import numpy as np
from scipy import signal


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            op, key = w[0], w[1]
            if op == 'sections':
                rate = float(w[2])
                count = int(w[3])
                coeffs = [float(v) for v in w[4:4 + 5 * count]]
                rest = w[4 + 5 * count:]
                freqs = np.array([float(v) for v in rest[1:1 + int(rest[0])]])
                h = np.ones(len(freqs), dtype=complex)
                for s in range(count):
                    b0, b1, b2, a1, a2 = coeffs[5 * s:5 * s + 5]
                    _, hs = signal.freqz([b0, b1, b2], [1.0, -a1, -a2], worN=freqs, fs=rate)
                    h *= hs
                values = 20 * np.log10(np.abs(h))
            elif op == 'fftdb':
                n = int(w[2])
                x = np.array([float(v) for v in w[3:3 + n]])
                values = 20 * np.log10(np.maximum(np.abs(np.fft.rfft(x)), 1e-30))
            elif op == 'capmean':
                n, hop, channels, length = (int(v) for v in w[2:6])
                window = np.array([float(v) for v in w[6:6 + n]])
                data = np.array([float(v) for v in w[6 + n:6 + n + channels * length]])
                data = data.reshape(channels, length)
                padded = np.concatenate([np.zeros((channels, n)), data], axis=1)
                total = np.zeros(n // 2 + 1)
                frames = 0
                for end in range(hop, length + 1, hop):
                    for c in range(channels):
                        frame = padded[c, end:end + n] * window
                        total += np.abs(np.fft.rfft(frame))
                        frames += 1
                values = total / frames
            else:
                raise SystemExit('unknown request ' + op)
            print(key, ' '.join(repr(float(v)) for v in values))


main()
