#!/usr/bin/python3
"""Peak and RMS level of each bar of a render (bar table from Ardour's log).
usage: barlevels.py RENDER.wav LOG --from-bar N --bars A-B"""
import argparse
import re
import numpy as np
from onsets import load


def main():
    p = argparse.ArgumentParser()
    p.add_argument("wav")
    p.add_argument("log")
    p.add_argument("--from-bar", type=int, default=1)
    p.add_argument("--bars", default="1-8")
    a = p.parse_args()
    bars = {int(m.group(1)): int(m.group(2)) for m in re.finditer(r"^BAR (\d+) (\d+)$", open(a.log).read(), re.M)}
    rate, mag = load(a.wav)
    first, last = (int(x) for x in a.bars.split("-"))
    start = bars[a.from_bar]
    for bar in range(first, last + 1):
        seg = mag[bars[bar] - start:bars[bar + 1] - start]
        # the first beat of the bar: every bar of the level song has its downbeat
        beat = seg[:(bars[bar + 1] - bars[bar]) // 4]
        print("bar %-3d downbeat peak %7.2f dB  rms %7.2f dB" % (bar, 20 * np.log10(beat.max() + 1e-12),
              10 * np.log10(np.mean(beat.astype(np.float64) ** 2) + 1e-24)))


if __name__ == "__main__":
    main()
