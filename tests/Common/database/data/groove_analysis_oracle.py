#!/usr/bin/python3
"""Groove file analysis oracle, written from the analysis rules with mido.

  groove_analysis_oracle.py make DIR
      writes the fixture grooves into DIR and prints "path|extra information"
      lines for them
  groove_analysis_oracle.py check DB MAPPING.json LIST
      LIST holds "path|extra information" lines of the files the library add
      was given; prints "ok" when every stored groove row, its tags, kit
      pieces and pattern row equal this reading, and files that cannot be
      analysed are not stored

MAPPING.json is the kit-piece mapping the program loads (index 0), as
[{"name", "prio", "notes", "children": [...]}].
"""
import json
import math
import os
import sqlite3
import sys

import mido
import numpy as np

F = np.float32

WEIGHTS = {}
for w, notes in ((1, (4, 10, 21, 23, 44)), (2, (22, 42, 61, 62, 63, 65)), (3, (24, 37, 71)), (4, (25, 46)),
                 (6, (38, 60)), (7, (16, 17, 28, 29, 30, 31, 32, 43, 47, 49, 50, 55, 57)), (9, (27, 34, 35, 36, 52))):
    for n in notes:
        WEIGHTS[n] = w


# Reading ---------------------------------------------------------------------

class Loop:
    def __init__(self):
        self.events = []   # (time in beats, status, data1, data2)
        self.length = 0.0
        self.num, self.den = 4, 4


def opening_meta(track):
    for m in track:
        if m.time != 0 or not m.is_meta:
            break
        yield m


def read(path):
    mid = mido.MidiFile(path)
    tempo, num, den = 120.0, 4, 4
    for track in mid.tracks:
        for m in opening_meta(track):
            if m.type == "set_tempo" and m.tempo:
                tempo = 60000000.0 / m.tempo
            if m.type == "time_signature":
                num, den = m.numerator, m.denominator
    loop = Loop()
    loop.num, loop.den = num, den
    tracks = mid.tracks if mid.type == 1 else mid.tracks[-1:]
    for track in tracks:
        ticks = 0
        for m in track:
            ticks += m.time
            t = ticks / mid.ticks_per_beat
            if m.type == "end_of_track":
                loop.length = max(loop.length, t)
            elif m.type == "note_on":
                loop.events.append((t, 0x90 | m.channel, m.note, m.velocity))
            elif m.type == "note_off":
                loop.events.append((t, 0x80 | m.channel, m.note, m.velocity))
            elif not m.is_meta and m.type != "sysex":
                loop.events.append((t, m.bytes()[0], (m.bytes() + [0, 0])[1], (m.bytes() + [0, 0, 0])[2]))
    loop.events.sort(key=lambda e: e[0])
    return tempo, loop


# Kit pieces ------------------------------------------------------------------

def own_and_child_notes(piece):
    notes = list(piece["notes"])
    for c in piece["children"]:
        notes += own_and_child_notes(c)
    return notes


def count_hits(piece, loop, min_velocity, start, end):
    end = loop.length if end < 0 else end
    hits = 0
    for t, s, n, v in loop.events:
        if 0x90 <= s <= 0x9F and start <= t < end and v > min_velocity and v > 0:
            hits += piece["notes"].count(n)
    return hits + sum(count_hits(c, loop, min_velocity, start, end) for c in piece["children"])


def occurs_in(piece, loop, own_only):
    notes = piece["notes"] if own_only else own_and_child_notes(piece)
    return any(0x80 <= s <= 0x9F and 0 <= t < loop.length and n in notes for t, s, n, v in loop.events)


def best_piece(mapping, loop, kick_snare, start, end, min_velocity):
    best, index = F(0), -1
    for i, p in enumerate(mapping):
        if not kick_snare and p["name"] in ("Snare", "Kick"):
            continue
        score = F(count_hits(p, loop, min_velocity, start, end)) / F(4) ** F(p["prio"])
        if score > best:
            best, index = score, i
    return index


def dominant_in(mapping, loop, kick_snare, start, end, min_velocity):
    i = best_piece(mapping, loop, kick_snare, start, end, min_velocity)
    if i >= 0 or min_velocity <= 0:
        return i
    return best_piece(mapping, loop, kick_snare, start, end, 0)


def dominant(mapping, loop):
    i = best_piece(mapping, loop, True, 0.0, -1.0, 10)
    return i if i >= 0 else dominant_in(mapping, loop, True, 0.0, loop.length, 0)


def detect_grid(loop, notes, channel):
    """Grid in beats of the note-ons of the notes on the channel, raw times."""
    half = beat = eighth = sixteenth = thirty = 0
    first = second = sixteenth_t = thirty_t = 0
    for t, s, n, v in loop.events:
        if not (0x90 <= s <= 0x9F and v > 0 and n in notes and (s & 15) == channel):
            continue
        b = int(t * 8 + 0.5)
        d = int(t * 12 + 0.5)
        if abs(b / 8 - t) <= abs(d / 12 - t):
            p = b % 32
            if p == 0:
                continue
            if p == 16:
                half += 1
            elif p % 8 == 0:
                beat += 1
            elif p % 4 == 0:
                eighth += 1
            elif p % 2 == 0:
                sixteenth += 1
            else:
                thirty += 1
        else:
            p = d % 12
            if p == 0:
                beat += 1
            elif p == 4:
                first += 1
            elif p == 8:
                second += 1
            elif p % 2 == 0:
                sixteenth_t += 1
            else:
                thirty_t += 1
    if thirty_t > 0 and second + first + sixteenth_t + thirty_t > thirty:
        return 1 / 12
    if thirty > 0:
        return 1 / 8
    if sixteenth_t > 0 and second + first + sixteenth_t > sixteenth:
        return 1 / 6
    if sixteenth > 0:
        return 1 / 4
    if first > 0 and second + first > eighth:
        return 1 / 3
    if eighth > 0:
        return 1 / 2
    if second > 0:
        return 2 / 3
    if beat > 0:
        return 1
    if half > 0:
        return 2
    return 4


RESOLUTIONS = {4: "1/4", 8: "1/8", 16: "1/16", 32: "1/32", 6: "1/4 Triplet", 12: "1/8 Triplet",
               24: "1/16 Triplet", 48: "1/32 Triplet"}


# Hit patterns ----------------------------------------------------------------

def positions(num, den):
    return min(int(F(num) * F(32) / F(den)), 63)


def hit_pattern(loop, piece, start):
    n = positions(loop.num, loop.den)
    notes = own_and_child_notes(piece)
    out = ["0"] * n
    for t, s, k, v in loop.events:
        if not (0x90 <= s <= 0x9F and v > 0):
            continue
        if t < start:
            if t <= start - 0.02:
                continue
            t = start
        p = math.floor((t - start + 0.0625) * 8)
        if p >= n:
            break
        if k in notes:
            out[p] = "1"
    return "".join(out)


def pattern_row(loop, groups):
    bar = F(loop.num) * F(4) / F(loop.den)
    two = F(bar + bar)
    lead = dominant_in(groups, loop, True, 0.0, float(two), 10)
    start_bar = 0
    if lead == -1:
        for t, s, n, v in loop.events:
            if 0x90 <= s <= 0x9F and v > 0:
                if t >= float(two):
                    start_bar = int(t / float(bar))
                break
        lead = dominant_in(groups, loop, True, float(F(start_bar) * bar), float(F(start_bar) * bar) + float(two), 10)
    if lead == -1:
        return None
    row = {"LeadIx": lead}
    for b in (start_bar, start_bar + 1):
        if b > start_bar and b * float(bar) > loop.length:
            break
        which = "first" if b == start_bar else "sec"
        start, end = float(F(b) * bar), float(F(b + 1) * bar)
        for g, piece in enumerate(groups[:26]):
            hits = count_hits(piece, loop, 1, start, end)
            if hits == 0 and g != lead:
                continue
            text = hit_pattern(loop, piece, start)
            value = int(text, 2) if text else 0
            row["Length"] = len(text)
            if hits > 0:
                row["%sCount%d" % (which, g)] = bin(value).count("1")
                row["%sPatt%d" % (which, g)] = value
            if g == lead:
                row[which + "PHCount"] = bin(value).count("1")
                row[which + "PHPatt"] = value
    return row


# The analysis ------------------------------------------------------------------

def analyse(path, folder, extra, mapping, kit_names):
    tempo, loop = read(path)
    if not loop.events:
        return None
    d = dominant(mapping, loop)
    if d < 0:
        return None
    result = {"Tempo": int(tempo + 0.5), "TimeSig": "%d/%d" % (loop.num, loop.den)}
    grid = 4 / loop.den
    rounded = math.floor(loop.length / grid) * grid
    result["Length"] = int((rounded if rounded == loop.length else rounded + grid) + 0.5)
    total = F(0)
    for t, s, n, v in loop.events:
        if 0x90 <= s <= 0x9F and v > 0:
            level = F(min(v, 105)) / F(105)
            total = F(total + F(WEIGHTS.get(n, 5)) * np.power(level, F(1.7)))
    c = float(total) / max(loop.length, loop.num * 4.0 / loop.den)
    if c >= 21.5:
        c = 10 * c ** 0.25
    intensity = F(max(c, 0.0))
    result["Intensity"] = float("%g" % intensity)
    result["Intensity2"] = float("%g" % F(tempo / 120.0 * float(intensity)))
    velocities = sorted((v for t, s, n, v in loop.events if 0x90 <= s <= 0x9F and v > 0), reverse=True)
    k = int(0.3 * len(velocities) + 1)
    strength = sum(velocities[:k]) // k
    tags = {"Soft Hits" if strength < 90 else ("Medium Hits" if strength < 115 else "Hard Hits")}
    words = (folder + " " + extra).lower()
    tags.add("Fill" if "fill" in words else "Beat")
    tags.add("Straight" if "straight" in words else ("Swing" if "shuffle" in words or "swing" in words else "Straight"))
    result["Tags"] = sorted(tags)
    top = mapping[d]
    hand, best = top, 0
    for c in top["children"]:
        hits = count_hits(c, loop, 0, 0.0, -1.0)
        if hits > best:
            hand, best = c, hits
    result["PowerHand"] = hand["name"]
    step = detect_grid(loop, own_and_child_notes(top), 0)
    result["Resolution"] = RESOLUTIONS.get(max(4, round(4 / step)), "1/4")
    pieces = set()
    for p in mapping:
        if occurs_in(p, loop, True) and p["name"] in kit_names:
            pieces.add(p["name"])
    for p in mapping:
        for c in p["children"]:
            if occurs_in(c, loop, False) and c["name"] in kit_names:
                pieces.add(c["name"])
    result["KitPieces"] = sorted(pieces)
    result["Pattern"] = pattern_row(loop, mapping)
    return result


def stored(db, folder, name):
    row = db.execute(
        "SELECT MIDIENTITY.ID, Tempo, TIMESIGS.Name, Length, Intensity, Intensity2, KITPIECES.Name, RESOLUTION.Name"
        " FROM MIDIENTITY JOIN PATHS ON PATHS.ID = PathID JOIN FILENAMES ON FILENAMES.ID = FilenameID"
        " LEFT JOIN TIMESIGS ON TIMESIGS.ID = TimeSigID LEFT JOIN KITPIECES ON KITPIECES.ID = PowerHandID"
        " LEFT JOIN RESOLUTION ON RESOLUTION.ID = ResolutionID WHERE PATHS.Path = ? AND FILENAMES.Name = ?",
        (folder, name)).fetchone()
    if row is None:
        return None
    gid = row[0]
    result = {"Tempo": row[1], "TimeSig": row[2], "Length": row[3], "Intensity": row[4], "Intensity2": row[5],
              "PowerHand": row[6], "Resolution": row[7]}
    result["Tags"] = sorted(r[0] for r in db.execute(
        "SELECT TAGS.Name FROM REL_ENT_TAGS JOIN TAGS ON TAGS.ID = TagID WHERE EntID = ?", (gid,)))
    result["KitPieces"] = sorted(r[0] for r in db.execute(
        "SELECT KITPIECES.Name FROM REL_ENT_KITS JOIN KITPIECES ON KITPIECES.ID = KitID WHERE EntID = ?", (gid,)))
    cursor = db.execute("SELECT * FROM MIDINOW_MAT WHERE EntID = ?", (gid,))
    values = cursor.fetchone()
    if values is None:
        result["Pattern"] = None
    else:
        names = [c[0] for c in cursor.description]
        result["Pattern"] = {n: v for n, v in zip(names, values) if v is not None and n != "EntID"}
    return result


def check(db_path, mapping_path, list_path):
    db = sqlite3.connect(db_path)
    mapping = json.load(open(mapping_path))
    kit_names = {r[0] for r in db.execute("SELECT Name FROM KITPIECES")}
    problems = []
    count = 0
    for line in open(list_path).read().splitlines():
        path, extra = line.split("|", 1)
        folder, name = path[:path.rfind("/") + 1], path[path.rfind("/") + 1:]
        want = analyse(path, folder, extra, mapping, kit_names)
        got = stored(db, folder, name)
        if want is None or got is None:
            if (want is None) != (got is None):
                problems.append("%s: expected %s, stored %s" % (path, "nothing" if want is None else "a groove",
                                                                  "nothing" if got is None else "a groove"))
            continue
        count += 1
        for key in want:
            w, g = want[key], got[key]
            same = abs(w - g) <= 1e-9 * max(1.0, abs(w)) if isinstance(w, float) else w == g
            if not same:
                problems.append("%s: %s expected %r, stored %r" % (path, key, w, g))
    print("\n".join(problems) if problems else "ok %d" % count)


# Fixtures ----------------------------------------------------------------------

def write(path, num, den, bpm, hits, length, channel=9):
    mid = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    mid.tracks.append(track)
    track.append(mido.MetaMessage("time_signature", numerator=num, denominator=den, time=0))
    track.append(mido.MetaMessage("set_tempo", tempo=round(60000000 / bpm), time=0))
    events = []
    for beat, note, velocity in hits:
        events.append((round(beat * 480), 1, mido.Message("note_on", channel=channel, note=note, velocity=velocity)))
        events.append((round((beat + 0.1) * 480), 0, mido.Message("note_off", channel=channel, note=note)))
    events.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for tick, _, message in events:
        track.append(message.copy(time=tick - now))
        now = tick
    track.append(mido.MetaMessage("end_of_track", time=max(round(length * 480), now) - now))
    mid.save(path)


def groove(num, den, bars, velocity=100, step=None, channel_grid=False):
    """Kick on every beat, hats on every step, snare on the second beat."""
    beat = 4 / den
    step = step or beat / 2
    hits = []
    for b in range(bars):
        start = b * num * beat
        for i in range(num):
            hits.append((start + i * beat, 36, velocity))
        t = 0.0
        while t < num * beat - 1e-9:
            hits.append((start + t, 42, velocity))
            t += step
        hits.append((start + beat, 38, velocity))
    return hits


def make(folder):
    os.makedirs(folder, exist_ok=True)
    fixtures = [
        ("Meters/three.mid", "", (3, 4, 100, groove(3, 4, 2), 6.0)),
        ("Meters/six.mid", "", (6, 8, 100, groove(6, 8, 2), 6.0)),
        ("Meters/seven.mid", "", (7, 8, 100, groove(7, 8, 2), 7.0)),
        ("Meters/twelve.mid", "", (12, 8, 100, groove(12, 8, 2, step=1 / 3), 12.0)),
        ("Meters/tempo.mid", "", (4, 4, 119.5, groove(4, 4, 2), 8.0)),
        ("Strength/89.mid", "", (4, 4, 100, groove(4, 4, 2, 89), 8.0)),
        ("Strength/90.mid", "", (4, 4, 100, groove(4, 4, 2, 90), 8.0)),
        ("Strength/114.mid", "", (4, 4, 100, groove(4, 4, 2, 114), 8.0)),
        ("Strength/115.mid", "", (4, 4, 100, groove(4, 4, 2, 115), 8.0)),
        ("Rock Fills/fill.mid", "Swing Feel", (4, 4, 100, groove(4, 4, 2), 8.0)),
        ("Words/shuffle.mid", "Straight Shuffle", (4, 4, 100, groove(4, 4, 2, step=1 / 3), 8.0)),
        ("Words/plain.mid", "", (4, 4, 100, groove(4, 4, 2), 8.0)),
        ("Bars/one.mid", "", (4, 4, 100, groove(4, 4, 1), 4.0)),
        ("Bars/late.mid", "", (4, 4, 100, [(12 + t, n, v) for t, n, v in groove(4, 4, 2)], 20.0)),
        ("Bars/sixteenths.mid", "", (4, 4, 100, groove(4, 4, 2, step=0.25), 8.0)),
        ("Bars/nothing.mid", "", (4, 4, 100, [(0.0, 120, 100), (1.0, 121, 100)], 4.0)),
    ]
    for name, extra, (num, den, bpm, hits, length) in fixtures:
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, num, den, bpm, hits, length)
        print("%s|%s" % (path, extra))
    # Grooves on MIDI channel 1, whose hits the resolution estimate reads:
    # sixteenths, eighth, sixteenth and 32nd triplets, 32nds, quarters.
    for name, step in (("sixteenths", 0.25), ("triplets", 1 / 3), ("sextuplets", 1 / 6),
                       ("thirty-second-triplets", 1 / 12), ("thirty-seconds", 0.125), ("quarters", 1.0)):
        path = os.path.join(folder, "Channel1/%s.mid" % name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        hits = [(b * 4 + i * step, 36, 100) for b in range(2) for i in range(int(round(4 / step)))]
        write(path, 4, 4, 100, hits, 8.0, channel=0)
        print("%s|" % path)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        check(sys.argv[2], sys.argv[3], sys.argv[4])
