#!/usr/bin/python3
"""An independent reading of a groove database: which grooves a filter
selects, in which order a result may come, which filter values stay
available, and what the derived search data must hold. Everything is
computed from the base tables with set logic and Python sorting; no
full-text index is used.

    groove_oracle.py documents DB CLI_OUTPUT   # "docid|content" lines of ent_fts
    groove_oracle.py derived DB                # rel_fts, RANGES, KITCOUNT
    groove_oracle.py search DB CASES           # one JSON case per line
    groove_oracle.py available DB CASES

Each command prints "ok", or one line per difference.
"""

import functools
import json
import re
import sqlite3
import sys

# ---------------------------------------------------------------------------
# Natural order: digit runs by value, letters without case, ties by a
# case-insensitive comparison of the whole texts.


def _lower(b):
    return bytes(c + 32 if 65 <= c <= 90 else c for c in b)


def _pieces(b):
    return re.findall(rb"[0-9]+|[^0-9]", b)


def natural_compare(a, b):
    pa, pb = _pieces(a), _pieces(b)
    for x, y in zip(pa, pb):
        if x[:1].isdigit() and y[:1].isdigit():
            if int(x) != int(y):
                return -1 if int(x) < int(y) else 1
        elif _lower(x[:1]) != _lower(y[:1]):
            return -1 if _lower(x[:1]) < _lower(y[:1]) else 1
    if len(pa) != len(pb):
        return -1 if len(pa) < len(pb) else 1
    la, lb = _lower(a), _lower(b)
    return (la > lb) - (la < lb)


def sql_compare(a, b, collation):
    """SQLite's order of two values: NULL, then numbers, then texts."""
    def rank(v):
        return 0 if v is None else (1 if isinstance(v, (int, float)) else 2)
    if rank(a) != rank(b):
        return rank(a) - rank(b)
    if a is None:
        return 0
    if rank(a) == 1:
        return (a > b) - (a < b)
    ea, eb = a.encode(), b.encode()
    if collation == "natural":
        return natural_compare(ea, eb)
    return (ea > eb) - (ea < eb)


# ---------------------------------------------------------------------------
# The grooves as the base tables describe them.


def load(path):
    db = sqlite3.connect(path)
    grooves = {}
    for row in db.execute(
            "SELECT M.ID, M.LibraryID, M.PowerHandID, M.TimeSigID, M.ResolutionID, M.GenreID, M.Favorite, M.Prio, "
            "M.Name, L.FormattedName, R.Name, M.Tempo, M.Intensity, M.Intensity2, K.Name, T.Name, M.Length, P.Path, "
            "M.ExtraInfo, H.Name, C.KitCount FROM MIDIENTITY M LEFT JOIN LIBRARY L ON L.ID=M.LibraryID "
            "LEFT JOIN RESOLUTION R ON R.ID=M.ResolutionID LEFT JOIN KITPIECES K ON K.ID=M.PowerHandID "
            "LEFT JOIN TIMESIGS T ON T.ID=M.TimeSigID LEFT JOIN PATHS P ON P.ID=M.PathID "
            "LEFT JOIN HEADER H ON H.ID=M.HeaderID "
            "LEFT JOIN (SELECT EntID, count(*) AS KitCount FROM REL_ENT_KITS GROUP BY EntID) C ON C.EntID=M.ID"):
        g = dict(zip(["id", "l", "p", "s", "r", "g", "fav", "prio", "name", "libname", "resname", "tempo",
                      "intensity", "intensity2", "phname", "signame", "length", "path", "extra", "header",
                      "kitcount"], row))
        g["t"], g["k"] = set(), set()
        grooves[g["id"]] = g
    for entity, tag in db.execute("SELECT EntID, TagID FROM REL_ENT_TAGS"):
        grooves[entity]["t"].add(tag)
    for entity, kit in db.execute("SELECT EntID, KitID FROM REL_ENT_KITS"):
        grooves[entity]["k"].add(kit)
    return db, grooves


ONE_OF = [("libs", "xlibs", "l"), ("genres", "xgenres", "g"), ("sigs", "xsigs", "s"), ("res", "xres", "r"),
          ("ph", "xph", "p")]


def matches(g, f, skip=None):
    """The filter's set logic; skip leaves out one one-of group (its letter)."""
    if not set(f.get("tags", [])) <= g["t"] or set(f.get("xtags", [])) & g["t"]:
        return False
    if not set(f.get("kits", [])) <= g["k"] or set(f.get("xkits", [])) & g["k"]:
        return False
    for included, excluded, letter in ONE_OF:
        if letter == skip:
            continue
        if f.get(included):
            if g[letter] not in f[included]:
                return False
        elif g[letter] in f.get(excluded, []):
            return False
    return True


# ---------------------------------------------------------------------------
# Result order: the sort column with its direction, then the ranking keys.

SORT_VALUE = {0: ("name", "natural"), 1: ("libname", "binary"), 2: ("resname", "natural"), 3: ("tempo", "binary"),
              4: ("intensity", "binary"), 5: ("intensity2", "binary"), 6: ("phname", "binary"),
              7: ("signame", "natural"), 8: ("length", "binary"), 9: ("path", "binary"), 10: ("extra", "binary"),
              11: ("header", "natural"), 12: ("kitcount", "binary"), 21: ("fav", "binary")}


def number(text):
    m = re.match(r"-?[0-9]+(\.[0-9]+)?", text or "")
    return float(m.group(0)) if m else 0.0


def order_compare(case):
    sort, desc = case["sort"], case["desc"]
    tempo = number(case["tempo"])
    sig = int(case["timeSig"]) if case["timeSig"] else None

    def keys(g):
        tempodiff = abs(tempo - g["tempo"])
        timesigdiff = 1 if g["s"] == sig else 0
        if sort == 3:
            return [(timesigdiff, -1), (g["prio"], -1)]
        if sort == 7:
            return [(g["prio"], -1), (tempodiff, 1)]
        return [(timesigdiff, -1), (g["prio"], -1), (tempodiff, 1)]

    def compare(a, b):
        if sort in SORT_VALUE:
            field, collation = SORT_VALUE[sort]
            c = sql_compare(a[field], b[field], collation)
            if c:
                return -c if desc else c
        for (x, direction), (y, _) in zip(keys(a), keys(b)):
            c = (x > y) - (x < y)
            if c:
                return c * direction
        return 0
    return compare


def ordered(case):
    return case["sort"] in SORT_VALUE or case["sort"] == -1


# ---------------------------------------------------------------------------
# Commands.


def documents(path, cli_output):
    _, grooves = load(path)
    problems = []
    seen = set()
    for line in open(cli_output, encoding="utf-8").read().splitlines():
        docid, _, content = line.partition("|")
        g = grooves.get(int(docid))
        if g is None:
            problems.append("document of a groove that does not exist: %s" % line)
            continue
        seen.add(g["id"])
        words = content.split(" ")
        expected = ["all"] + ["%s%d" % (x, g[x]) for x in "lpsrg" if g[x] is not None]
        if words[:len(expected)] != expected:
            problems.append("groove %d: fixed terms %r, expected %r" % (g["id"], words, expected))
        runs = words[len(expected):]
        tags = sorted(w for w in runs if w.startswith("t"))
        kits = sorted(w for w in runs if w.startswith("k"))
        if runs != [w for w in runs if w.startswith("t")] + [w for w in runs if w.startswith("k")]:
            problems.append("groove %d: tag and kit-piece runs mixed: %r" % (g["id"], content))
        if tags != sorted("t%d" % t for t in g["t"]) or kits != sorted("k%d" % k for k in g["k"]):
            problems.append("groove %d: %r, expected tags %r kits %r" % (g["id"], content, g["t"], g["k"]))
    for missing in sorted(set(grooves) - seen):
        problems.append("groove %d has no document" % missing)
    return problems


def derived(path):
    db, grooves = load(path)
    problems = []
    documents = [row[0] for row in db.execute("SELECT content FROM ent_fts")]
    relations = [row[0] for row in db.execute("SELECT content FROM rel_fts")]
    if sorted(relations) != sorted(set(documents)):
        problems.append("rel_fts holds %d texts, expected the %d distinct documents" %
                        (len(relations), len(set(documents))))
    ranges = db.execute("SELECT minIntensity, maxIntensity, minIntensity2, maxIntensity2, minTempo, maxTempo "
                        "FROM RANGES").fetchall()
    values = list(grooves.values())

    def aggregate(f, field):   # SQL's min and max skip NULLs
        present = [g[field] for g in values if g[field] is not None]
        return f(present) if present else None
    expected = [tuple(aggregate(f, x) for x in ("intensity", "intensity2", "tempo") for f in (min, max))]
    if ranges != expected:
        problems.append("RANGES %r, expected %r" % (ranges, expected))
    counts = dict(db.execute("SELECT EntID, KitCount FROM KITCOUNT"))
    expected_counts = {g["id"]: len(g["k"]) for g in values if g["k"]}
    if counts != expected_counts:
        problems.append("KITCOUNT differs in %d grooves" % len(set(counts.items()) ^ set(expected_counts.items())))
    return problems


def search(path, cases_file):
    _, grooves = load(path)
    problems = []
    for number_, line in enumerate(open(cases_file, encoding="utf-8")):
        case = json.loads(line)
        f = case["filter"]
        expected = {g["id"] for g in grooves.values() if matches(g, f) and (not f.get("fav") or g["fav"] == 1)}
        ids = case["ids"]
        label = "case %d (%s, sort %d %s)" % (number_, case.get("label", ""), case["sort"],
                                               "desc" if case["desc"] else "asc")
        if len(ids) != len(set(ids)):
            problems.append("%s: %d rows repeat" % (label, len(ids) - len(set(ids))))
        if set(ids) != expected:
            problems.append("%s: %d missing, %d extra" % (label, len(expected - set(ids)), len(set(ids) - expected)))
            continue
        if ordered(case):
            compare = order_compare(case)
            for a, b in zip(ids, ids[1:]):
                if compare(grooves[a], grooves[b]) > 0:
                    problems.append("%s: %d before %d" % (label, a, b))
                    break
    return problems


def available(path, cases_file):
    db, grooves = load(path)
    problems = []
    letters = {"tags": "t", "kits": "k", "ph": "p", "libs": "l", "sigs": "s", "res": "r", "genres": "g"}
    for number_, line in enumerate(open(cases_file, encoding="utf-8")):
        case = json.loads(line)
        f = case["filter"]
        if not any(f.get(k) for k in ("tags", "xtags", "kits", "xkits") + tuple(x for p in ONE_OF for x in p[:2])):
            expected = {
                "tags": {r[0] for r in db.execute("SELECT DISTINCT TagID FROM REL_ENT_TAGS")},
                "kits": {r[0] for r in db.execute("SELECT DISTINCT KitID FROM REL_ENT_KITS")},
                "libs": {r[0] for r in db.execute("SELECT ID FROM LIBRARY")},
            }
            for name in ("ph", "sigs", "res", "genres"):
                expected[name] = {g[letters[name]] for g in grooves.values()} - {None}
        else:
            whole = [g for g in grooves.values() if matches(g, f)]
            expected = {"tags": set().union(*(g["t"] for g in whole)), "kits": set().union(*(g["k"] for g in whole))}
            for name in ("ph", "libs", "sigs", "res", "genres"):
                letter = letters[name]
                expected[name] = {g[letter] for g in grooves.values() if matches(g, f, letter)} - {None}
        for name, values in expected.items():
            ours = case["sets"][name]
            if len(ours) != len(set(ours)) or set(ours) != values:
                problems.append("case %d (%s) %s: %s, expected %s" % (number_, case.get("label", ""), name,
                                                                       sorted(ours), sorted(values)))
    return problems


def main():
    command = sys.argv[1]
    if command == "documents":
        problems = documents(sys.argv[2], sys.argv[3])
    elif command == "derived":
        problems = derived(sys.argv[2])
    elif command == "search":
        problems = search(sys.argv[2], sys.argv[3])
    elif command == "available":
        problems = available(sys.argv[2], sys.argv[3])
    else:
        problems = ["unknown command " + command]
    print("\n".join(problems[:40]) if problems else "ok")


if __name__ == "__main__":
    main()
