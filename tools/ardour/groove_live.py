#!/usr/bin/python3
"""A groove played by the instrument's groove player while Ardour rolls, as a
live capture (jack_rec: master left, master right, Ardour's click), checked
against the host's beats: Ardour's click gives every beat as heard (so a
tempo change is in it), the groove's kicks and snares are placed on those
beats, each pass of the loop starting on a bar line, and each is paired with
the nearest drum hit of the capture.

usage: groove_live.py CAPTURE.wav GROOVE.mid [--per-bar 4] [--keys 35,36,38,40]
The first click of the capture is taken as a bar's first beat (roll from a
bar line), or as the beat --first-beat names. Bars count from the first
click's bar. Prints the clicks' beat lengths, the bar the groove's first pass
is aligned to, the distance of every note that has a hit within 50 ms to its hit in frames, and a summary."""
import argparse
import numpy as np
import mido
from scipy.io import wavfile
from onsets import hits
from measure import onset


def groove_notes(path, keys):
    mid = mido.MidiFile(path)
    tpb = mid.ticks_per_beat
    notes = []
    for track in mid.tracks:
        t = 0
        for m in track:
            t += m.time
            if m.type == "note_on" and m.velocity > 0 and m.note in keys:
                notes.append(t / tpb)
    return sorted(set(notes))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("wav")
    p.add_argument("groove")
    p.add_argument("--per-bar", type=int, default=4)
    p.add_argument("--keys", default="35,36,38,40")
    p.add_argument("--length", type=float, default=0.0, help="the loop's length in beats (default: whole bars)")
    p.add_argument("--first-beat", type=int, default=1, help="the beat of its bar the first click sounds (a roll from a bar line: 1)")
    a = p.parse_args()
    rate, data = wavfile.read(a.wav)
    data = data.astype(np.float64) / (np.iinfo(data.dtype).max + 1.0) if data.dtype.kind == "i" else data.astype(np.float64)
    drums = np.max(np.abs(data[:, :2]), axis=1)
    click = np.abs(data[:, 2])
    clicks = np.array([onset(click, c, 0.05)[0] for c, _ in hits(click, 4800, 0.2)], dtype=np.float64)
    if len(clicks) < 3:
        raise SystemExit("fewer than three clicks in the capture")
    gaps = np.diff(clicks)
    print("clicks %d, first at frame %d; beat lengths %s frames" % (
        len(clicks), clicks[0], " ".join("%d" % g for g in np.unique(np.round(gaps)))))

    def frame_at(beat):
        """The capture frame of a beat position (beats since the first click)."""
        i = int(np.floor(beat))
        if i < 0:
            return clicks[0] + beat * gaps[0]
        if i >= len(gaps):
            return clicks[-1] + (beat - len(gaps)) * gaps[-1]
        return clicks[i] + (beat - i) * gaps[i]

    # A groove's notes ring into each other: the onset is where a hit reaches
    # a twentieth of its peak, looked for at most 200 frames before it passes
    # the coarse level (the -70 dB onset of measure.py would find the tail
    # of the note before).
    drum_hits = np.array([f for f in (onset(drums, c, 0.05, back=200)[0] for c, _ in hits(drums, 2400, 0.15)) if f > 0],
                         dtype=np.float64)
    keys = {int(k) for k in a.keys.split(",")}
    notes = groove_notes(a.groove, keys)
    if not notes or not len(drum_hits):
        raise SystemExit("no groove notes of those keys, or no hits")
    per_bar = a.per_bar
    length = a.length or max(per_bar, np.ceil((max(notes) + 1e-9) / per_bar) * per_bar)
    first_hit_beat = np.interp(drum_hits[0], [frame_at(b) for b in range(len(clicks))], range(len(clicks)))
    span = len(clicks) - 1
    best = None
    # The passes start on bar lines: try each bar of the loop as the one
    # the passes line up with.
    lead = a.first_beat - 1   # beats of the first click's bar before it
    for shift in np.arange(0, length, per_bar) - lead:
        expected = []
        base = shift - length
        while base < span:
            expected += [base + n for n in notes if first_hit_beat - 0.25 <= base + n <= span]
            base += length
        frames = np.array([frame_at(b) for b in expected])
        if not len(frames):
            continue
        d = np.array([drum_hits[np.argmin(np.abs(drum_hits - f))] - f for f in frames])
        # the most notes that have a hit within 5 ms: the groove plays only
        # while it is started, so most placed notes have none
        score = -int(np.sum(np.abs(d) < 0.005 * rate))
        if best is None or score < best[0]:
            best = (score, shift, expected, frames, d)
    _, shift, expected, frames, d = best
    print("groove %s: %d kick/snare times in a loop of %g beats; passes start at beat %g of a bar count from the first click"
          % (a.groove, len(notes), length, shift))
    paired = np.abs(d) < 0.05 * rate   # a hit within 50 ms is that note's
    for b, f, e, ok in zip(expected, frames, d, paired):
        if not ok:
            continue
        bar = int((b + lead) // per_bar) + 1
        print("  beat %7.3f (bar %2d.%5.3f)  expected frame %9.1f  hit %+7.1f frames" % (b, bar, b + lead - (bar - 1) * per_bar + 1, f, e))
    print("SUMMARY notes %d, paired %d: hit - beat median %+.1f, min %+.1f, max %+.1f frames"
          % (len(d), int(paired.sum()), np.median(d[paired]), d[paired].min(), d[paired].max()))


if __name__ == "__main__":
    main()
