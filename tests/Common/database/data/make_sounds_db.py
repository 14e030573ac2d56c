#!/usr/bin/env python3
"""Seeded generator of synthetic sounds databases (base tables only, no
full-text documents): libraries x kit positions x drums x 4 tools x 2 snare
settings, lookups drawn from the factory rows (inserted in a shuffled order,
so their ids differ from a new database's), 0-4 tags per sound, 2 % without
tags."""
import argparse
import os
import random
import sqlite3

HERE = os.path.dirname(os.path.abspath(__file__))
TYPE_TAGS = ["NOT TAGGED", "Fat", "Ringy", "Electronic", "Acoustic", "Large", "Small"]
INSTRUMENT_TAGS = ["Snares On", "Snares Off"]
EXTRA_TAGS = ["Dark", "Bright", "Dry"]   # group "Character", which a new database lacks
GENRES = ["Any", "Rock", "Jazz", "Funk"]
KITPIECES = ["Kick", "Snare", "Tom", "Hi-Hat", "Crash", "Ride", "Cowbell", "Other"]
TOOLS = ["Drumstick", "Felt Beater", "Plastic Beater", "Hands", "Other"]
MANUFACTURERS = ["Unknown", "Ludwig", "Slingerland", "Rogers", "Sabian", "Tama", "Zildjian", "Premier", "Pearl",
                 "Yamaha", "Istanbul", "Paiste", "Sonor", "Gretsch", "Meinl", "Byzance", "Truth", "Mapex",
                 "Brady Jarrah", "Dunett", "Fibes", "GMS", "FMP", "DW"]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("file")
    p.add_argument("--libraries", type=int, default=1)
    p.add_argument("--first-library", type=int, default=1)
    p.add_argument("--positions", type=int, default=4)
    p.add_argument("--drums", type=int, default=3)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--broken", type=int, default=0, help="sounds with a NULL or dangling lookup id")
    a = p.parse_args()
    rng = random.Random(a.seed)
    if os.path.exists(a.file):
        os.remove(a.file)
    db = sqlite3.connect(a.file)
    db.executescript(open(os.path.join(HERE, "sounds_schema_v1.sql")).read())
    db.execute("PRAGMA user_version = 1")

    def insert_names(table, names):
        names = names[:]
        rng.shuffle(names)
        db.executemany("INSERT INTO %s(Name) VALUES(?)" % table, [(n,) for n in names])
        return [r[0] for r in db.execute("SELECT ID FROM %s" % table)]

    genres = insert_names("GENRE", GENRES)
    kits = insert_names("KITPIECES", KITPIECES)
    tools = insert_names("TOOLS", TOOLS)
    makers = insert_names("MANUFACTURER", MANUFACTURERS)
    groups = [("Character", 0), ("Instrument Specific", 1), ("Type", 1)]
    rng.shuffle(groups)
    db.executemany("INSERT INTO TAGGROUP(Name, IsFactory) VALUES(?,?)", groups)
    tags = []
    for group, names, factory in (("Type", TYPE_TAGS, 1), ("Instrument Specific", INSTRUMENT_TAGS, 1),
                                  ("Character", EXTRA_TAGS, 0)):
        gid = db.execute("SELECT ID FROM TAGGROUP WHERE Name=?", (group,)).fetchone()[0]
        for n in names:
            db.execute("INSERT INTO TAGS(Name, GroupID, IsFactory) VALUES(?,?,?)", (n, gid, factory))
    tags = [r[0] for r in db.execute("SELECT ID FROM TAGS")]

    next_id = 1 + 7 * a.first_library   # sound ids differ between files
    for lib in range(a.first_library, a.first_library + a.libraries):
        db.execute("INSERT INTO LIBRARY(LibID, FormattedName, Version, Path) VALUES(?,?,?,?)",
                   ("LIB-%d" % lib, "Library %d" % lib, "1.%d" % lib, "/kits/lib%d" % lib))
        lid = db.execute("SELECT ID FROM LIBRARY WHERE LibID=?", ("LIB-%d" % lib,)).fetchone()[0]
        rows, links = [], []
        for pos in range(a.positions):
            kit = rng.choice(kits)
            maker = rng.choice(makers)
            for drum in range(a.drums):
                genre = rng.choice(genres)
                for tool in range(4):
                    for snare in range(2):
                        sid = next_id
                        next_id += 1
                        rows.append((sid, "L%d P%d D%d T%d S%d" % (lib, pos, drum, tool, snare), lid, kit, pos, drum,
                                     tool, snare, rng.randint(0, 127), rng.randint(10, 60), rng.randint(10, 60),
                                     rng.randint(1, 9), rng.randint(100, 9000), "x%d" % rng.randint(0, 9),
                                     rng.randint(0, 3), genre, rng.choice(tools), maker))
                        if rng.random() >= 0.02:
                            for tag in rng.sample(tags, rng.randint(0, 4)):
                                links.append((sid, tag, rng.randint(0, 1)))
        db.executemany("INSERT INTO SOUNDENTITY(ID, Name, LibraryID, KitpieceID, PosIx, DrumIx, ToolIx, SnareOn,"
                       " Intensity, Height, Width, NrArticulations, Length, ExtraInfo, Prio, GenreID, ToolID,"
                       " ManufacturerID) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", rows)
        db.executemany("INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) VALUES(?,?,?)", links)
    # Broken sounds: one lookup NULL or naming no row (foreign keys are off
    # in this writer, as in a file made elsewhere).
    lid = db.execute("SELECT min(ID) FROM LIBRARY").fetchone()[0]
    for k in range(a.broken):
        column = ["GenreID", "ToolID", "ManufacturerID", "KitpieceID"][k % 4]
        value = None if k % 2 == 0 else 99999
        db.execute("INSERT INTO SOUNDENTITY(ID, Name, LibraryID, KitpieceID, PosIx, DrumIx, ToolIx, SnareOn, GenreID,"
                   " ToolID, ManufacturerID) VALUES(?,?,?,?,?,?,?,?,?,?,?)",
                   (next_id, "broken %d" % k, lid, kits[0], 1000 + k, 0, 0, 0, genres[0], tools[0], makers[0]))
        db.execute("UPDATE SOUNDENTITY SET %s=? WHERE ID=?" % column, (value, next_id))
        next_id += 1
    db.commit()
    db.close()


if __name__ == "__main__":
    main()
