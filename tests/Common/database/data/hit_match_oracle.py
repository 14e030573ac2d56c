#!/usr/bin/python3
"""Tap-rhythm match oracle: every groove of the query's length that passes
the filter, by its weighted pattern distance, read from the texts of the
match rules, over a groove database with MIDINOW_MAT rows. Equal distances
go by the kick and snare positions in which a groove differs from the bars
as played (the compared bars, or both bars of a bar played twice; a one-bar
groove repeats its bar), fewer first, then by length (a one-bar rhythm
first finds one-bar grooves, a two-bar one longer grooves), then by groove
name in natural order, then by id as a number (the queries carry no tempo
and no time signature).

  hit_match_oracle.py cases DB      print query lines for the C++ test
  hit_match_oracle.py check DB OURS compare OURS (the C++ rankings) with ours

A query line: compareLength kick snare lead bars headerIds minTempo maxTempo
libraryId, then per group its bar patterns joined by ','; '-' for none.
"""
import functools
import os
import sqlite3
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from groove_oracle import natural_compare  # noqa: E402

GROUPS = 26
F = np.float32


def pattern(value, n):
    return format(value, "0%db" % n)[-n:] if n else ""


def load_rows(db):
    cols = ["EntID", "Length", "LeadIx", "firstPHCount", "secPHCount", "firstPHPatt", "secPHPatt"]
    for bar in ("first", "sec"):
        cols += ["%sCount%d" % (bar, g) for g in range(GROUPS)]
        cols += ["%sPatt%d" % (bar, g) for g in range(GROUPS)]
    sql = ("SELECT %s, MIDIENTITY.HeaderID, MIDIENTITY.Tempo, MIDIENTITY.LibraryID, MIDIENTITY.Favorite, "
           "MIDIENTITY.Name, MIDIENTITY.Length "
           "FROM MIDINOW_MAT JOIN MIDIENTITY ON MIDIENTITY.ID = MIDINOW_MAT.EntID" % ",".join("MIDINOW_MAT." + c for c in cols))
    rows = []
    for values in db.execute(sql):
        row = dict(zip(cols + ["HeaderID", "Tempo", "LibraryID", "Favorite", "Name", "Beats"], values))
        rows.append(row)
    return rows


def make_cases(db):
    rows = sorted(load_rows(db), key=lambda r: r["EntID"])
    by_length = {}
    for r in rows:
        by_length.setdefault(r["Length"], []).append(r)

    def query_of(r, bars):
        n = r["Length"]
        groups = []
        for g in range(GROUPS):
            groups.append([pattern(r["%sPatt%d" % (b, g)] or 0, n) for b in ("first", "sec")[:bars]])
        return groups

    def line(cl, kick, snare, lead, bars, groups, headers="-", tmin="-", tmax="-", library="-"):
        return " ".join(str(x) for x in (cl, kick, snare, lead, bars, headers, tmin, tmax, library)) + " " + \
            " ".join(",".join(g) for g in groups)

    a, b, c = by_length[32][0], by_length[32][7], by_length[32][20]
    out = []
    # The generated grooves play groups 4 to 19; 4 and 5 stand for kick and snare.
    out.append(line(32, 4, 5, a["LeadIx"], 1, query_of(a, 1)))             # the groove's own lead
    out.append(line(32, 4, 5, 4, 1, query_of(a, 1)))                      # lead is the kick
    out.append(line(32, 4, 5, 5, 1, query_of(a, 1)))                      # lead is the snare
    out.append(line(32, 2, 3, 5, 2, query_of(b, 2)))                       # two bars, another lead
    out.append(line(32, 4, 7, c["LeadIx"], 2, query_of(c, 2)))
    out.append(line(16, 4, 5, 9, 1, query_of(b, 1)))                       # position mode, 16 of 32
    out.append(line(64, 0, 1, 2, 2, query_of(c, 2), headers="%d,%d" % (a["HeaderID"], c["HeaderID"])))
    out.append(line(32, 0, 1, 3, 1, query_of(a, 1), tmin=90, tmax=140))
    out.append(line(32, 0, 1, 0, 1, query_of(b, 1), library=b["LibraryID"]))
    # A snare on beats 2 and 4 beside a kick on 1 and 3.
    beats = [pattern(0, 32)] * GROUPS
    beats = [[p] for p in beats]
    beats[4] = [pattern((1 << 31) | (1 << 15), 32)]
    beats[5] = [pattern((1 << 23) | (1 << 7), 32)]
    out.append(line(32, 4, 5, 5, 1, beats))
    for length in (24, 56):
        if length in by_length:
            r = by_length[length][0]
            out.append(line(32, 4, 5, 6, 2, query_of(r, 2)))
    # No hit at all: nothing can be ranked.
    out.append(line(32, 0, 1, 0, 1, [[pattern(0, 32)]] * 3))
    print("\n".join(out))


def score(rows, cl, kick, snare, lead, bars_wanted, groups, headers, tmin, tmax, library):
    return [(d, i) for d, i, _, _ in score_keyed(rows, cl, kick, snare, lead, bars_wanted, groups, headers, tmin,
                                                  tmax, library)]


def order_keyed(a, b):
    """Distance, then the kick and snare differences from the bars as played
    and the length, then name, then id."""
    if a[0] != b[0]:
        return -1 if a[0] < b[0] else 1
    if a[3] != b[3]:
        return -1 if a[3] < b[3] else 1
    names = natural_compare(a[2], b[2])
    if names != 0:
        return names
    return int(a[1]) - int(b[1])


def one_bar(row, n):
    beats = row.get("Beats")
    return isinstance(beats, (int, float)) and beats > 0 and beats * 8 <= n


def score_keyed(rows, cl, kick, snare, lead, bars_wanted, groups, headers, tmin, tmax, library, played=None):
    """The ranking as (distance, id, name, (differences from the bars as
    played, other length)), in order. played: both bars of a bar played
    twice ([group][bar]); None: the compared bars."""
    n = len(groups[0][0])
    bars = min(bars_wanted, 2)
    total = F(sum(p.count("1") for g in groups[:GROUPS] for p in g))
    parts = []
    for b in range(bars):
        for g, pats in enumerate(groups[:GROUPS]):
            if b < len(pats) and int(pats[b], 2) != 0:
                parts.append((b, g, pats[b].count("1"), int(pats[b], 2)))
    if not parts:
        return []
    lead_other = lead >= 0 and lead != kick and lead != snare
    stands_in = lead_other
    candidates = []
    for r in rows:
        if r["Length"] != n:
            continue
        if headers and r["HeaderID"] not in headers:
            continue
        if tmin is not None and not (tmin <= r["Tempo"] <= tmax):
            continue
        if library is not None and r["LibraryID"] != library:
            continue
        values = []
        for b, g, c, q in parts:
            bar = ("first", "sec")[b]
            patt = r["%sPatt%d" % (bar, g)]
            if patt:
                values.append(patt)
            elif g == lead and stands_in and r[bar + "PHPatt"]:
                values.append(r[bar + "PHPatt"])
            else:
                values.append(0)
        candidates.append((r, values))
    played_groups = played if played else groups
    played_bars = min(2, len(played_groups[0])) if played else bars
    # A group the query leaves out has no hit.
    takes = sorted({(b, g, int(played_groups[g][b], 2) if g < len(played_groups) and b < len(played_groups[g]) else 0)
                    for b in range(played_bars) for g in (kick, snare) if 0 <= g < GROUPS})
    results = []
    backbeats = (1 << 23) | (1 << 7)
    for r, values in candidates:
        d = F(0)
        for (b, g, c, q), gv in zip(parts, values):
            ks = g == kick or g == snare
            if cl < n:
                gt = pattern(gv, n)
                qt = groups[g][b]
                i = 0
                while i < cl:
                    if gt[i] != qt[i]:
                        d = F(d + F(1)) if ks else F(float(d) + 0.5)
                    i += 1
                continue
            x = gv ^ q
            bit = 0
            while x >> bit:
                if (x >> bit) & 1:
                    if (q >> bit) & 1:
                        w = 1.5
                    elif g == snare and n == 32 and (q & backbeats) and not ((1 << bit) & backbeats):
                        w = 0.6
                    else:
                        w = 1.0
                    if ks and b == 0:
                        d = F(d + F(w))
                    else:
                        f = 0.2 if ks else (0.3 if b == 0 else 0.1)
                        d = F(float(d) + w * f)
                bit += 1
        if total != 0:
            d = F(float(F(d / total)) * 100.0)
        if lead_other and (r["LeadIx"] or 0) != lead:
            d = F(d + F(1))
        single = one_bar(r, n)
        differences = 0
        for b, g, value in takes:
            own = 0 if (b == 1 and single) else b
            stored = r["%sPatt%d" % (("first", "sec")[own], g)] or 0
            differences += bin(stored ^ value).count("1")
        other_length = 1 if (played_bars == 1 and not single) or (played_bars == 2 and single) else 0
        results.append((float(d), str(r["EntID"]), (r["Name"] or "").encode(), (differences, other_length)))

    results.sort(key=functools.cmp_to_key(order_keyed))
    return results


def parse_line(text):
    parts = text.split()
    cl, kick, snare, lead, bars = float(parts[0]), int(parts[1]), int(parts[2]), int(parts[3]), int(parts[4])
    headers = [] if parts[5] == "-" else [int(h) for h in parts[5].split(",")]
    tmin = None if parts[6] == "-" else int(parts[6])
    tmax = None if parts[7] == "-" else int(parts[7])
    library = None if parts[8] == "-" else int(parts[8])
    groups = [g.split(",") for g in parts[9:]]
    return cl, kick, snare, lead, bars, groups, headers, tmin, tmax, library


def check(db, ours_file):
    rows = load_rows(db)
    cases = make_cases_text(db)
    ours = {}
    current = None
    for text in open(ours_file).read().splitlines():
        if text.startswith("case "):
            current = int(text.split()[1])
            ours[current] = []
        else:
            d, i = text.split()
            ours[current].append((float(d), i))
    problems = []
    for k, text in enumerate(cases):
        cl, kick, snare, lead, bars, groups, headers, tmin, tmax, library = parse_line(text)
        want = score(rows, cl, kick, snare, lead, bars, groups, headers, tmin, tmax, library)
        got = ours.get(k, [])
        if [i for _, i in want] != [i for _, i in got]:
            problems.append("case %d: order differs (%d vs %d rows) first want %s got %s" % (
                k, len(want), len(got), want[:3], got[:3]))
            continue
        for (dw, iw), (dg, ig) in zip(want, got):
            if abs(dw - dg) > 1e-4:
                problems.append("case %d: id %s distance %f, ours %f" % (k, iw, dw, dg))
                break
        if k == 0 and (not want or want[0][0] != 0.0):
            problems.append("case 0: the groove the query was taken from is not at distance 0")
    print("\n".join(problems) if problems else "ok")


def make_cases_text(db):
    import io
    import contextlib
    buffer = io.StringIO()
    with contextlib.redirect_stdout(buffer):
        make_cases(db)
    return buffer.getvalue().splitlines()


def main():
    db = sqlite3.connect(sys.argv[2])
    if sys.argv[1] == "cases":
        make_cases(db)
    else:
        check(db, sys.argv[3])


if __name__ == "__main__":
    main()
