#!/usr/bin/python3
"""float64 references for the FFT, convolution and minimum-phase tests.

Usage: frequency_reference.py <scratch folder> <command file>
Each command line names scratch files (raw float32 in, raw float64 out):

  rfft IN N OUT        packed spectra of consecutive N-sample blocks:
                       [Re X0, Re X(N/2), Re X1, -Im X1, Re X2, -Im X2, ...]
  irfft IN N OUT       the inverse of that layout (irfft(rfft(x)) = x)
  convolve X H OUT     numpy.convolve(x, h), full length
  minphase MAGS N OUT  the real-cepstrum minimum-phase design of N samples
                       from N magnitudes, smoothed and faded (see below)
  response H RATE FREQS OUT
                       |H(f)| in dB of the impulse H recorded at RATE Hz, at
                       the frequencies of FREQS (Hz, float32)
  spur X RATE TONE OUT the largest spectral level of X (a Blackman-Harris
                       window over all of it) farther than 200 Hz from TONE
                       Hz, relative to the tone's peak, in dB
  convolver X H IMPULSE_RATE RATE OUT
                       the output of one convolver channel at RATE Hz for
                       the input X, the impulse H recorded at IMPULSE_RATE
                       Hz (convolver_unit.py), as long as X
"""
import os
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import convolver_unit  # noqa: E402


def load(folder, name):
    return np.fromfile(os.path.join(folder, name), dtype='<f4').astype(np.float64)


def save(folder, name, values):
    np.asarray(values, dtype='<f8').tofile(os.path.join(folder, name))


def packed(block):
    n = len(block)
    X = np.fft.rfft(block)
    out = np.empty(n)
    out[0] = X[0].real
    out[1] = X[n // 2].real
    out[2::2] = X[1:n // 2].real
    out[3::2] = -X[1:n // 2].imag
    return out


def unpacked(p):
    n = len(p)
    X = np.empty(n // 2 + 1, dtype=complex)
    X[0] = p[0]
    X[n // 2] = p[1]
    X[1:n // 2] = p[2::2] - 1j * p[3::2]
    return np.fft.irfft(X, n)


def minimum_phase(m, n):
    # Log magnitude of a 2n-point spectrum (Nyquist takes m[n-1]), real
    # cepstrum, folding, exponential: the textbook homomorphic design.
    size = 2 * n
    logm = np.log(np.maximum(m, 1e-9))
    half = np.empty(n + 1)
    half[:n] = logm
    half[n] = logm[n - 1]
    c = np.fft.irfft(half, size)
    fold = np.zeros(size)
    fold[0] = c[0]
    fold[1:n] = 2 * c[1:n]
    fold[n] = c[n]
    h = np.fft.irfft(np.exp(np.fft.rfft(fold)), size)[:n]
    h = signal.lfilter([0.8769048, 0.8769048], [1.0, 0.7538096], h)
    b = np.arange(n // 2)
    h[n // 2:] *= 0.5 * (np.cos(b * 3.1415 / (n // 2)) + 1)
    return h


def main():
    folder, commands = sys.argv[1], sys.argv[2]
    with open(commands) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            op = words[0]
            if op == 'rfft':
                x, n = load(folder, words[1]), int(words[2])
                save(folder, words[3], np.concatenate([packed(b) for b in x.reshape(-1, n)]))
            elif op == 'irfft':
                x, n = load(folder, words[1]), int(words[2])
                save(folder, words[3], np.concatenate([unpacked(b) for b in x.reshape(-1, n)]))
            elif op == 'convolve':
                save(folder, words[3], np.convolve(load(folder, words[1]), load(folder, words[2])))
            elif op == 'minphase':
                save(folder, words[3], minimum_phase(load(folder, words[1]), int(words[2])))
            elif op == 'response':
                h, rate, freqs = load(folder, words[1]), float(words[2]), load(folder, words[3])
                w, H = signal.freqz(h, worN=2 * np.pi * freqs / rate)
                save(folder, words[4], 20 * np.log10(np.abs(H)))
            elif op == 'spur':
                x, rate, tone = load(folder, words[1]), float(words[2]), float(words[3])
                spectrum = np.abs(np.fft.rfft(x * signal.windows.blackmanharris(len(x))))
                freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
                away = spectrum[np.abs(freqs - tone) > 200.0]
                save(folder, words[4], [20 * np.log10(np.max(away) / np.max(spectrum))])
            elif op == 'convolver':
                x, h = load(folder, words[1]), load(folder, words[2])
                save(folder, words[5], convolver_unit.convolve(x, h, float(words[3]), float(words[4])))
            else:
                raise SystemExit('unknown command ' + op)


main()
