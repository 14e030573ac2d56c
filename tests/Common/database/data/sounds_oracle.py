#!/usr/bin/env python3
"""Independent checks of sounds databases, read through Python's sqlite3.

merge TARGET SOURCE... [--without-tags]
    Projects the sources and the target onto natural keys (libraries by
    LibID, lookups by name, sounds by LibID, PosIx, DrumIx, ToolIx, SnareOn
    with their values and (group, name) tag sets) and reports every
    difference. Source sounds with a NULL or dangling lookup must be absent.
search DATABASE CASES
    CASES is a JSON list of {"filter": {...}, "ids": [...], "lists": {...}}:
    the sound ids a search returned and, when given, the filter lists. Both
    are compared with set logic over the base tables.
Prints "ok" or the findings."""
import json
import sqlite3
import sys
import urllib.parse

LOOKUPS = (("KITPIECES", "KitpieceID"), ("GENRE", "GenreID"), ("TOOLS", "ToolID"), ("MANUFACTURER", "ManufacturerID"))


def project(path):
    db = sqlite3.connect("file:%s?mode=ro" % urllib.parse.quote(path), uri=True)
    libs = {r[0]: (r[1], r[2]) for r in db.execute("SELECT LibID, FormattedName, Version FROM LIBRARY")}
    names = {t: {r[0] for r in db.execute("SELECT Name FROM %s" % t)} for t, _ in LOOKUPS}
    tags = {}
    for ent, group, name in db.execute("SELECT EntID, TAGGROUP.Name, TAGS.Name FROM REL_ENT_TAGS"
                                       " JOIN TAGS ON TAGS.ID=TagID JOIN TAGGROUP ON TAGGROUP.ID=TAGS.GroupID"):
        tags.setdefault(ent, set()).add((group, name))
    sounds, broken = {}, set()
    query = ("SELECT S.ID, L.LibID, S.PosIx, S.DrumIx, S.ToolIx, S.SnareOn, S.Name, S.Intensity, S.Length,"
             " S.Height, S.Width, S.NrArticulations, S.ExtraInfo, S.Prio, K.Name, G.Name, T.Name, M.Name"
             " FROM SOUNDENTITY S JOIN LIBRARY L ON L.ID=S.LibraryID"
             " LEFT JOIN KITPIECES K ON K.ID=S.KitpieceID LEFT JOIN GENRE G ON G.ID=S.GenreID"
             " LEFT JOIN TOOLS T ON T.ID=S.ToolID LEFT JOIN MANUFACTURER M ON M.ID=S.ManufacturerID")
    for r in db.execute(query):
        key = tuple(r[1:6])
        if None in r[14:18]:
            broken.add(key)
            continue
        sounds[key] = (r[6:18], frozenset(tags.get(r[0], ())))
    groups = {r[0] for r in db.execute("SELECT Name FROM TAGGROUP")}
    tagnames = {r for r in db.execute("SELECT TAGGROUP.Name, TAGS.Name FROM TAGS JOIN TAGGROUP ON"
                                       " TAGGROUP.ID=TAGS.GroupID")}
    return libs, names, sounds, broken, groups, tagnames


def merge(args):
    without_tags = "--without-tags" in args
    files = [a for a in args if not a.startswith("--")]
    target = project(files[0])
    found = []
    libs, names, sounds, broken, groups, tagnames = target
    expected = {}
    for source in files[1:]:
        slibs, snames, ssounds, sbroken, sgroups, stagnames = project(source)
        for lib, value in slibs.items():
            if lib not in libs:
                found.append("library %s missing" % lib)
            elif libs[lib] != value:
                found.append("library %s is %s, source %s" % (lib, libs[lib], value))
        for table, values in snames.items():
            if not values <= names[table]:
                found.append("%s lacks %s" % (table, sorted(values - names[table])))
        if not without_tags and not sgroups <= groups:
            found.append("tag groups lack %s" % sorted(sgroups - groups))
        if not without_tags and not stagnames <= tagnames:
            found.append("tags lack %s" % sorted(stagnames - tagnames))
        for key, (values, tags) in ssounds.items():
            expected[key] = (values, frozenset() if without_tags else tags)
        for key in sbroken:
            if key in sounds:
                found.append("broken sound %s was merged" % (key,))
    for key, value in expected.items():
        if key not in sounds:
            found.append("sound %s missing" % (key,))
        elif sounds[key] != value:
            found.append("sound %s is %s, expected %s" % (key, sounds[key], value))
    for key in sounds:
        if key not in expected:
            found.append("sound %s is not in any source" % (key,))
    print("\n".join(found[:20]) if found else "ok")


def search(args):
    db = sqlite3.connect("file:%s?mode=ro" % urllib.parse.quote(args[0]), uri=True)
    docs = {}
    for sid, lib, kit, genre, maker in db.execute(
            "SELECT S.ID, S.LibraryID, S.KitpieceID, S.GenreID, S.ManufacturerID FROM SOUNDENTITY S"
            " JOIN LIBRARY L ON L.ID=S.LibraryID JOIN KITPIECES K ON K.ID=S.KitpieceID JOIN GENRE G ON G.ID=S.GenreID"
            " JOIN TOOLS T ON T.ID=S.ToolID JOIN MANUFACTURER M ON M.ID=S.ManufacturerID"):
        docs[sid] = {"l": str(lib), "k": str(kit), "g": str(genre), "m": str(maker), "t": set()}
    for ent, tag in db.execute("SELECT EntID, TagID FROM REL_ENT_TAGS"):
        if ent in docs:
            docs[ent]["t"].add(str(tag))

    def matches(doc, f, skip):
        if not set(f.get("tagIds", [])) <= doc["t"] or set(f.get("excludedTagIds", [])) & doc["t"]:
            return False
        for letter, inc, exc, number in (("l", "libraryIds", "excludedLibraryIds", 2),
                                         ("g", "genreIds", "excludedGenreIds", 3),
                                         ("m", "manufacturerIds", "excludedManufacturerIds", 8),
                                         ("k", "kitPieceIds", "excludedKitPieceIds", 7)):
            if skip == number:
                continue
            if f.get(inc):
                if doc[letter] not in f[inc]:
                    return False
            elif doc[letter] in f.get(exc, []):
                return False
        return True

    found = []
    for n, case in enumerate(json.load(open(args[1]))):
        f = case["filter"]
        want = sorted(s for s, d in docs.items() if matches(d, f, 9))
        if "ids" in case and sorted(case["ids"]) != want:
            found.append("case %d: %d ids, expected %d" % (n, len(case["ids"]), len(want)))
        for name, letter, skip in (("tagIds", "t", 9), ("libraryIds", "l", 2), ("genreIds", "g", 3),
                                   ("manufacturerIds", "m", 8), ("kitPieceIds", "k", 7)):
            if name not in case.get("lists", {}):
                continue
            values = set()
            for d in docs.values():
                if matches(d, f, skip):
                    values |= d[letter] if letter == "t" else {d[letter]}
            if sorted(case["lists"][name]) != sorted(values) or len(set(case["lists"][name])) != len(values):
                found.append("case %d: %s %s, expected %s" % (n, name, sorted(case["lists"][name]), sorted(values)))
    print("\n".join(found[:20]) if found else "ok")


if __name__ == "__main__":
    try:
        {"merge": merge, "search": search}[sys.argv[1]](sys.argv[2:])
    except Exception as error:   # the caller reads standard output only
        print("oracle failed: %r" % error)
