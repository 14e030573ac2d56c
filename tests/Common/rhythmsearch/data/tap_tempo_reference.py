#!/usr/bin/python3
"""Reference of the tempo candidates of tapped notes.

  tap_tempo_reference.py TAPS

TAPS: the host tempo (beats per minute) on the first line, then one tap per
line: its start in beats and its velocity, in time order.

Written from the description of the clean-up: an onset envelope of 220 steps
per second holding the velocities, its autocorrelation over 440 lags scaled
to a largest value of 1, the peaks (strict local maxima and the second of
two equal values), duple and triple scores (the lag, its halvings or
thirdings and its doublings or triplings, each sum weighted 0.6), the
resonance weight near 138 beats per minute in single precision, and the
tempos from the strongest down, doubled below 65 and halved above 220.

Prints "peaks" with the lags in the order found, "triple 0|1", "ac" with the
440 values, then one "cand TEMPO SCORE" line per candidate, strongest first.
"""
import math
import sys

import numpy as np

F = np.float32
STEPS = 220
LAGS = 440


def main(path):
    lines = [l.split() for l in open(path).read().splitlines() if l.strip()]
    tempo = float(lines[0][0])
    starts = np.array([float(l[0]) for l in lines[1:]], dtype=np.float64)
    velocities = np.array([float(l[1]) for l in lines[1:]], dtype=np.float64)

    seconds = starts * (60.0 / tempo)
    length = int(math.ceil(starts[-1] * STEPS * (60.0 / tempo))) + 1
    env = np.zeros(length, dtype=F)
    cells = np.clip(np.floor(seconds * STEPS).astype(np.int64), 0, length - 1)
    for c, v in zip(cells, velocities):
        env[c] = F(env[c] + F(v))

    sums = np.zeros(LAGS, dtype=np.float64)
    e = env.astype(np.float64)
    for lag in range(min(LAGS, length)):
        sums[lag] = float(np.dot(e[lag:], e[:length - lag]))
    ac = (sums / sums.max()).astype(F)

    peaks = []
    for k in range(2, LAGS - 1):
        a = lambda i: ac[i]
        peak = a(k - 1) > a(k) and a(k - 1) > a(k - 2)
        if not peak and k >= 3 and a(k) <= a(k - 1) and a(k - 1) != 0:
            flat_after = a(k + 1) < a(k) and a(k - 2) <= a(k - 1) and a(k - 3) < a(k - 2)
            flat_before = a(k) < a(k - 1) and a(k - 2) <= a(k - 1) and a(k - 3) < a(k - 2)
            peak = flat_after or flat_before
        if peak:
            peaks.append(k - 1)

    def score(lag, factor):
        down = 0.0
        i = lag
        while i > 0:
            down += float(ac[i])
            i //= factor
        up = 0.0
        i = lag * factor
        while i < LAGS:
            up += float(ac[i])
            i *= factor
        return F(0.6 * down + 0.6 * up)

    duple = sorted((score(l, 2), F(l)) for l in peaks)
    triple = sorted((score(l, 3), F(l)) for l in peaks)
    use_triple = bool(triple) and triple[-1][0] > duple[-1][0]
    chosen = triple if use_triple else duple

    weighted = []
    for s, lag in chosen:
        b = F(60.0) / (lag / F(STEPS))
        square = b * b
        off = F(19044.0) - square
        w = F(1.0) / np.sqrt(off * off + F(25.0)) - F(1.0) / np.sqrt(square * square + F(362673920.0))
        weighted.append((F(s * w), F(b)))
    weighted.sort()

    print("peaks " + " ".join(str(p) for p in peaks))
    print("triple %d" % (1 if use_triple else 0))
    print("ac " + " ".join("%.9g" % v for v in ac))
    for s, b in reversed(weighted):
        if b < 65:
            b = b * F(2)
        elif b > 220:
            b = b * F(0.5)
        print("cand %.9g %.9g" % (b, s))


if __name__ == "__main__":
    main(sys.argv[1])
