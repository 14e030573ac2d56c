#!/usr/bin/python3
"""Reference of the tap-rhythm search: the query rhythm read from a MIDI file
with mido, turned into one hit string per kit piece, and ranked over the
groove database with the match rules of the database tests' oracle.

  rhythm_search_reference.py DB MAPPING QUERIES OURS

MAPPING is the kit-piece layout as JSON (name, prio, notes, children per
piece). QUERIES holds one line per query: "<midi file>|<first bar>|<window
beats>": the query is bar <first bar> of the file cut out on its own
(window 0) or the whole file searched in the window [0, window). OURS holds
"case k" lines each followed by "distance id" lines. Prints "ok" or the
differences.
"""
import json
import math
import os
import sqlite3
import sys

import mido
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "database", "data"))
import hit_match_oracle  # noqa: E402

F = np.float32


def notes_of(piece):
    out = list(piece["notes"])
    for child in piece["children"]:
        out += notes_of(child)
    return out


def note_ons(path):
    """(beats, note, velocity) of every sounding note-on, the meter, and the length in beats."""
    mid = mido.MidiFile(path)
    ppq = mid.ticks_per_beat
    events, meter, end = [], (4, 4), 0
    for track in mid.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == "time_signature" and tick == 0:
                meter = (msg.numerator, msg.denominator)
            if msg.type == "note_on" and msg.velocity > 0:
                events.append((tick / ppq, msg.note, msg.velocity))
            end = max(end, tick)
    events.sort(key=lambda e: e[0])
    return events, meter, end / ppq


def hits_of(piece, events, min_velocity, length):
    count = 0
    for t, note, velocity in events:
        if t < length and velocity > min_velocity and velocity > 0:
            count += piece["notes"].count(note)
    return count + sum(hits_of(c, events, min_velocity, length) for c in piece["children"])


def dominant(pieces, events, length):
    for minimum in (10, 0):
        best, index = F(0), -1
        for i, piece in enumerate(pieces):
            score = F(F(hits_of(piece, events, minimum, length)) / F(4) ** F(piece.get("prio", 0)))
            if score > best:
                best, index = score, i
        if index >= 0:
            return index
    return -1


def hit_string(piece, events, start, n):
    notes = set(notes_of(piece))
    s = ["0"] * n
    for t, note, _ in events:
        if t < start:
            continue
        p = math.floor((t - start + 0.0625) * 8)
        if p >= n:
            break
        if note in notes:
            s[p] = "1"
    return "".join(s)


def query_of(pieces, path, first_bar, window):
    events, (num, den), file_length = note_ons(path)
    bar = num * 4 / den
    n = min(int(F(num * 32) / F(den)), 63)
    if window == 0:
        # The bar on its own: a loop of one bar that starts at 0.
        start = first_bar * bar
        events = [(t - start, note, v) for t, note, v in events if start <= t < start + bar]
        length, compare = bar, n
    else:
        # A selection [0, window) of the whole groove, shorter than one bar.
        length, compare = file_length, window / bar * n
    groups = [[hit_string(p, events, 0.0, n)] for p in pieces]
    kick = max([i for i, p in enumerate(pieces) if "Kick" in p["name"]], default=-1)
    snare = max([i for i, p in enumerate(pieces) if "Snare" in p["name"]], default=-1)
    lead = dominant(pieces, events, length)
    return compare, kick, snare, lead, groups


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
    problems = []
    for k, (path, first_bar, window) in enumerate(queries):
        cl, kick, snare, lead, groups = query_of(pieces, path, int(first_bar), float(window))
        want = hit_match_oracle.score(rows, cl, kick, snare, lead, 1, groups, [], None, None, None)
        got = ours.get(k, [])
        if [i for _, i in want] != [i for _, i in got]:
            problems.append("case %d (%s): order differs, want %s got %s" % (k, path, want[:4], got[:4]))
            continue
        for (dw, iw), (dg, _) in zip(want, got):
            if abs(dw - dg) > 1e-4:
                problems.append("case %d: id %s distance %f, ours %f" % (k, iw, dw, dg))
                break
    print("\n".join(problems) if problems else "ok")


if __name__ == "__main__":
    main()
