#!/usr/bin/python3
"""Compares a groove database with the library databases merged into it,
row by row on natural keys: every groove by (library path, folder path, file
name) with its named values, its tags (group, name, IsFactory of the
assignment), its kit-piece names and its 110 hit-pattern columns. Ids play
no part.

    library_merge_oracle.py TARGET SOURCE [SOURCE ...] [--version source|-1|none] [--library PATH] [--copy]
                            [--any-favorite]

The target's grooves of the sources' libraries (or of the one library) must
be exactly the sources' grooves; every one of them has Favorite 0 (unless
--any-favorite: marks carried over by the program), and each library's
Version is the source's (default), -1 or none. Prints "ok", or one line per
difference.
"""

import argparse
import sqlite3
import urllib.parse

GROOVES = """
SELECT M.ID, L.Path, P.Path, F.Name, M.Name, H.Name, K.Name, M.Tempo, M.Intensity, M.Intensity2, T.Name,
       M.Length, M.ExtraInfo, M.Prio, R.Name, G.Name, M.Favorite
FROM MIDIENTITY M
{join} LIBRARY L ON L.ID = M.LibraryID
{join} PATHS P ON P.ID = M.PathID
{join} FILENAMES F ON F.ID = M.FilenameID
{join} HEADER H ON H.ID = M.HeaderID
{join} KITPIECES K ON K.ID = M.PowerHandID
{join} TIMESIGS T ON T.ID = M.TimeSigID
{join} RESOLUTION R ON R.ID = M.ResolutionID
{join} GENRE G ON G.ID = M.GenreID
"""

VALUE_NAMES = ["name", "header", "power hand", "tempo", "intensity", "intensity2", "time signature", "length",
               "extra info", "prio", "resolution", "genre"]


def project(path, strict):
    """{(library, folder, file): values}, {library path: version} and the favourite marks."""
    db = sqlite3.connect("file:%s?mode=ro" % urllib.parse.quote(path), uri=True)
    by_id, grooves, favorites = {}, {}, {}
    # A source groove with a dangling reference is not part of the library;
    # in the target every groove counts, and a missing reference shows.
    for row in db.execute(GROOVES.format(join="JOIN" if strict else "LEFT JOIN")):
        key = row[1:4]
        by_id[row[0]] = key
        favorites[key] = row[16]
        grooves[key] = {"values": tuple(row[4:16]), "tags": [], "kits": [], "pattern": None}
    for entity, group, tag, factory in db.execute(
            "SELECT A.EntID, G.Name, T.Name, A.IsFactory FROM REL_ENT_TAGS A JOIN TAGS T ON T.ID = A.TagID "
            "JOIN TAGGROUP G ON G.ID = T.GroupID"):
        if entity in by_id:
            grooves[by_id[entity]]["tags"].append((group, tag, factory))
    for entity, kit in db.execute("SELECT A.EntID, K.Name FROM REL_ENT_KITS A JOIN KITPIECES K ON K.ID = A.KitID"):
        if entity in by_id:
            grooves[by_id[entity]]["kits"].append(kit)
    columns = [c[1] for c in db.execute("PRAGMA table_info(MIDINOW_MAT)") if c[1] != "EntID"]
    for row in db.execute("SELECT EntID, %s FROM MIDINOW_MAT" % ",".join(columns)):
        if row[0] in by_id:
            grooves[by_id[row[0]]]["pattern"] = dict(zip(columns, row[1:]))
    for groove in grooves.values():
        groove["tags"].sort()
        groove["kits"].sort()
    versions = dict(db.execute("SELECT Path, Version FROM LIBRARY"))
    return grooves, versions, favorites


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("target")
    parser.add_argument("sources", nargs="+")
    parser.add_argument("--version", default="source", help="source, -1 or none")
    parser.add_argument("--library", help="compare this library path only")
    parser.add_argument("--copy", action="store_true",
                        help="one library copied: tags and kit pieces the target lacks are left out")
    parser.add_argument("--any-favorite", action="store_true", help="favourite marks are not compared")
    args = parser.parse_args()

    expected, versions = {}, {}
    for source in args.sources:
        grooves, source_versions, _ = project(source, True)
        expected.update(grooves)
        versions.update(source_versions)
    if args.library:
        expected = {key: value for key, value in expected.items() if key[0] == args.library}
        versions = {args.library: versions.get(args.library)}
    merged, target_versions, favorites = project(args.target, False)
    merged = {key: value for key, value in merged.items() if key[0] in versions}
    if args.copy:
        target = sqlite3.connect("file:%s?mode=ro" % urllib.parse.quote(args.target), uri=True)
        tags = set(target.execute("SELECT G.Name, T.Name FROM TAGS T JOIN TAGGROUP G ON G.ID = T.GroupID"))
        kits = {row[0] for row in target.execute("SELECT Name FROM KITPIECES")}
        for groove in expected.values():
            groove["tags"] = [t for t in groove["tags"] if t[:2] in tags]
            groove["kits"] = [k for k in groove["kits"] if k in kits]

    problems = []
    for key in sorted(set(expected) - set(merged)):
        problems.append("missing groove %r" % (key,))
    for key in sorted(set(merged) - set(expected)):
        problems.append("extra groove %r" % (key,))
    for key in sorted(set(expected) & set(merged)):
        want, have = expected[key], merged[key]
        for name, a, b in zip(VALUE_NAMES, want["values"], have["values"]):
            if a != b:
                problems.append("%r %s: %r, expected %r" % (key, name, b, a))
        for part in ("tags", "kits", "pattern"):
            if want[part] != have[part]:
                problems.append("%r %s: %r, expected %r" % (key, part, have[part], want[part]))
        if favorites[key] != 0 and not args.any_favorite:
            problems.append("%r Favorite %r" % (key, favorites[key]))
    for library, version in sorted(versions.items()):
        wanted = {"source": version, "-1": "-1", "none": None}[args.version]
        if target_versions.get(library) != wanted:
            problems.append("library %s has Version %r, expected %r" % (library, target_versions.get(library),
                                                                        wanted))
    print("\n".join(problems[:40]) if problems else "ok")


if __name__ == "__main__":
    main()
