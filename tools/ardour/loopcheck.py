#!/usr/bin/python3
"""A live loop capture (jack_rec: master left, master right, Ardour's click)
checked against the host's own beats: each drum hit is paired with the
click that sounds nearest to it, and the gaps between successive drum hits
are compared with the host's bar and beat lengths.  The song of
marovia_song.py names the song bar of each group of hits by their count.
usage: loopcheck.py CAPTURE.wav [--beat FRAMES]"""
import argparse
import numpy as np
from scipy.io import wavfile
from onsets import hits
from measure import onset


def main():
    p = argparse.ArgumentParser()
    p.add_argument("wav")
    p.add_argument("--beat", type=float, default=32000.0, help="host beat in frames (90 BPM at 48 kHz)")
    a = p.parse_args()
    rate, data = wavfile.read(a.wav)
    data = data.astype(np.float64) / (np.iinfo(data.dtype).max + 1.0)
    drums = np.max(np.abs(data[:, :2]), axis=1)
    click = np.abs(data[:, 2])
    clicks = [onset(click, c, 0.05)[0] for c, _ in hits(click, 4800, 0.2)]
    # a hit the recording began inside of is no onset
    drum_hits = [f for f in (onset(drums, c)[0] for c, _ in hits(drums, 12000)) if f > 0]
    print("clicks %d, drum hits %d" % (len(clicks), len(drum_hits)))
    errs = []
    groups = []
    for k, f in enumerate(drum_hits):
        near = min(clicks, key=lambda c: abs(c - f)) if clicks else 0
        gap = f - drum_hits[k - 1] if k else 0
        beats = gap / a.beat
        if k == 0 or beats > 1.5:
            groups.append([f, 0])
        groups[-1][1] += 1
        errs.append(f - near)
        print("hit %-3d frame %-8d click %-8d hit-click %+5d  gap %-7d = %.4f beats" % (k + 1, f, near, f - near, gap, beats))
    print("hits per bar, in order:", " ".join(str(g[1]) for g in groups))
    if errs:
        print("SUMMARY hit-click %+d/%+d frames" % (min(errs), max(errs)))


if __name__ == "__main__":
    main()
