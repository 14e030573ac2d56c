#!/usr/bin/python3
"""The song-part candidates of grooves, read from the base tables alone (no
full-text documents): grooves of the same header and time signature that
carry the part's type tag and the groove's feel tag (Straight when the groove
has it, else Swing), whose folder starts with the groove's parent folder
(the folder without its last component, ending in "/"), nearest in
intensity first, ties by id. Grooves missing a header, resolution, genre,
file name, folder, library, power hand or time-signature row are left out.

    candidates_oracle.py DB CASES.json

CASES.json holds [[groove id, part type, row count], ...]; prints one line
per case: the candidate ids separated by blanks.
"""

import json
import sqlite3
import sys


def main():
    db = sqlite3.connect(sys.argv[1])
    with open(sys.argv[2]) as f:
        cases = json.load(f)
    tag = dict(db.execute("SELECT T.Name, T.ID FROM TAGS T JOIN TAGGROUP G ON G.ID = T.GroupID"
                          " WHERE G.Name = 'Type'"))
    tags = {}
    for entity, tag_id in db.execute("SELECT EntID, TagID FROM REL_ENT_TAGS"):
        tags.setdefault(entity, set()).add(tag_id)
    rows = db.execute(
        "SELECT M.ID, M.HeaderID, M.TimeSigID, M.Intensity, P.Path FROM MIDIENTITY M"
        " JOIN HEADER ON HEADER.ID = M.HeaderID JOIN RESOLUTION ON RESOLUTION.ID = M.ResolutionID"
        " JOIN GENRE ON GENRE.ID = M.GenreID JOIN FILENAMES ON FILENAMES.ID = M.FilenameID"
        " JOIN PATHS P ON P.ID = M.PathID JOIN LIBRARY ON LIBRARY.ID = M.LibraryID"
        " JOIN KITPIECES ON KITPIECES.ID = M.PowerHandID JOIN TIMESIGS ON TIMESIGS.ID = M.TimeSigID").fetchall()
    every = {r[0]: r for r in db.execute(
        "SELECT M.ID, M.HeaderID, M.TimeSigID, M.Intensity, P.Path FROM MIDIENTITY M JOIN PATHS P ON P.ID = M.PathID")}
    for groove, part, count in cases:
        if groove not in every:
            print("")
            continue
        _, header, signature, intensity, path = every[groove]
        feel = tag["Straight"] if tag["Straight"] in tags.get(groove, set()) else tag["Swing"]
        kind = {0: "Beat", 1: "Fill", 2: "Ending"}.get(part)
        pieces = [p for i, p in enumerate(path.split("/")) if p or i == 0]
        parent = "/".join(pieces[:-1])
        if pieces[:-1] and not parent:
            parent = "/"
        if parent and not parent.endswith("/"):
            parent += "/"
        found = []
        for entity, h, s, i, p in rows:
            carried = tags.get(entity, set())
            if (h == header and s == signature and kind is not None and tag[kind] in carried and feel in carried
                    and p.startswith(parent)):
                found.append((abs(intensity - i), entity))
        found.sort()
        if count > 0:
            found = found[:count]
        print(" ".join(str(entity) for _, entity in found))


if __name__ == "__main__":
    main()
