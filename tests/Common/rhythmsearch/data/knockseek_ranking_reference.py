#!/usr/bin/python3
"""Reference of the provider's rhythm ranking: the search pattern of a groove
(its first two bars, a pair of equal bars searched as one) or of a tapped
take (one bar, also read shifted as a take started a little late or early,
each groove at its nearest reading),
read from the MIDI file with mido, ranked over the groove database with the
match oracle, then cut as the browser lists it: of the first 100 grooves in
ascending distance those nearer than 100.

  knockseek_ranking_reference.py DB MAPPING QUERIES OURS

MAPPING is the kit-piece layout as JSON. QUERIES holds one line per case,
"<midi file>|groove" or "<midi file>|take". OURS holds "case k" lines each
followed by "distance id" lines. Prints "ok" or the differences, then one
line per case: "case k ranked N nearer M", M counting every groove nearer
than 100 before the cut.
"""
import functools
import json
import math
import os
import sqlite3
import sys

import numpy as np

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, "..", "..", "database", "data"))
sys.path.insert(0, HERE)
import hit_match_oracle  # noqa: E402
from rhythm_search_reference import dominant, note_ons, notes_of  # noqa: E402

F = np.float32
LISTED = 100
NEAREST = 100.0
# The readings of a tapped take (beats) and the penalty of a shifted one.
TAP_SHIFTS = [0.0, -0.25, 0.25, -0.5, 0.5]
TAP_SHIFT_PENALTY = 5.0


def bar_string(piece, events, start, n):
    """The piece's hits of the bar at start; a hit up to 0.02 beats early
    belongs to the bar."""
    notes = set(notes_of(piece))
    s = ["0"] * n
    for t, note, _ in events:
        if t < start:
            if t <= start - 0.02:
                continue
            t = start
        p = math.floor((t - start + 0.0625) * 8)
        if p >= n:
            break
        if note in notes:
            s[p] = "1"
    return "".join(s)


def query_of(pieces, path, kind, shift=0.0):
    events, (num, den), _ = note_ons(path)
    bar = num * 4 / den
    n = min(int(F(num * 32) / F(den)), 63)
    bars = 1 if kind == "take" else 2
    length = bars * bar
    events = [e for e in events if e[0] < length]
    if shift:
        # The taps turned inside the take's bar: what passes one end comes
        # in at the other.
        turned = []
        for t, note, velocity in events:
            t += shift
            t = t + length if t < 0 else (t - length if t >= length else t)
            turned.append((t, note, velocity))
        events = sorted(turned, key=lambda e: e[0])
    groups = [[bar_string(p, events, b * bar, n) for b in range(bars)] for p in pieces]
    played = None
    if bars == 2 and all(g[0] == g[1] for g in groups):
        # The two bars as played still order equal distances.
        played = groups
        # A groove repeating its first bar is searched by that bar over the
        # whole window.
        groups = [[g[0]] for g in groups]
        compare = length / bar * n
    elif bars == 2:
        compare = 32
    else:
        compare = n
    kick = max([i for i, p in enumerate(pieces) if "Kick" in p["name"]], default=-1)
    snare = max([i for i, p in enumerate(pieces) if "Snare" in p["name"]], default=-1)
    lead = dominant(pieces, events, length)
    return compare, kick, snare, lead, len(groups[0]), groups, played


def rank(rows, pieces, path, kind):
    """A groove's ranking; a take's is also read shifted by a sixteenth and
    an eighth either way, a shifted reading with the penalty, each groove at
    its nearest reading (the first of equal ones), equal distances by that
    reading's order of equals."""
    shifts = TAP_SHIFTS if kind == "take" else [0.0]
    merged = {}
    for shift in shifts:
        cl, kick, snare, lead, bars, groups, played = query_of(pieces, path, kind, shift)
        ranked = hit_match_oracle.score_keyed(rows, cl, kick, snare, lead, bars, groups, [], None, None, None,
                                              played)
        if kind != "take":
            return [(d, i) for d, i, _, _ in ranked]
        penalty = 0.0 if shift == 0.0 else TAP_SHIFT_PENALTY
        for d, i, name, untapped in ranked:
            d = float(F(F(d) + F(penalty)))
            if i not in merged or d < merged[i][0]:
                merged[i] = (d, i, name, untapped)
    ordered = sorted(merged.values(), key=functools.cmp_to_key(hit_match_oracle.order_keyed))
    return [(d, i) for d, i, _, _ in ordered]


def main():
    db = sqlite3.connect(sys.argv[1])
    pieces = json.load(open(sys.argv[2]))
    rows = hit_match_oracle.load_rows(db)
    queries = [line.split("|") for line in open(sys.argv[3]).read().splitlines() if line]
    ours, current = {}, None
    for text in open(sys.argv[4]).read().splitlines():
        if text.startswith("case "):
            current = int(text.split()[1])
            ours[current] = []
        elif text:
            d, i = text.split()
            ours[current].append((float(d), i))
    problems, counts = [], []
    for k, (path, kind) in enumerate(queries):
        ranked = rank(rows, pieces, path, kind)
        want = [(d, i) for d, i in ranked[:LISTED] if d < NEAREST]
        got = ours.get(k, [])
        counts.append("case %d ranked %d nearer %d" % (k, len(want), sum(1 for d, _ in ranked if d < NEAREST)))
        if [i for _, i in want] != [i for _, i in got]:
            first = next((j for j, (w, g) in enumerate(zip(want, got)) if w[1] != g[1]), min(len(want), len(got)))
            problems.append("case %d (%s %s): order differs at %d of %d/%d, want %s got %s" % (
                k, os.path.basename(path), kind, first, len(want), len(got), want[first:first + 3], got[first:first + 3]))
            continue
        for (dw, iw), (dg, _) in zip(want, got):
            if abs(dw - dg) > 1e-4:
                problems.append("case %d: id %s distance %f, ours %f" % (k, iw, dw, dg))
                break
    print("\n".join(problems) if problems else "ok")
    print("\n".join(counts))


if __name__ == "__main__":
    main()
