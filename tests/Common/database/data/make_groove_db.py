#!/usr/bin/python3
"""Writes a synthetic groove database: the golden schema (groove_schema_v4.sql
beside this script), the default rows every groove database starts with, and
seeded random libraries, folders and grooves with tags, kit pieces and hit
patterns. The derived search data (full-text documents, RANGES, KITCOUNT) is
left empty: the program under test builds it.

    make_groove_db.py OUT.db [--grooves N] [--libraries L] [--folders F] [--seed S]
                      [--first-library K] [--shared-groove]

Defaults: 20 libraries of 25 folders and 2,000 grooves per library. Libraries
are numbered from K (default 1): one library's database per number is made
with --libraries 1 --first-library K. With --shared-groove the first groove
of every library lies in the folder "_MRV2MIDI_Rock/Verse/" as "01.mid".

Shape of the data:
- folder paths "_MRV2MIDI_<lib>/<nn>@Folder <k>/", file names "Groove <i>.mid";
  one in twenty grooves repeats the folder and file of a groove of another
  library;
- tempo uniform 60-200; time signatures 70 % 4/4, 10 % 3/4, 8 % 6/8, 4 % 12/8,
  the rest spread over the other eight; length 4, 8 or 16 beats; intensity
  log-normal within 0-30 and intensity2 = tempo / 120 * intensity; genres from
  16 names; power hands from 8 kit pieces; a few favourites and priorities;
- tags: one of Beat/Fill/Ending, one of Straight/Swing, one of the three hit
  strengths and 0-2 'Play Style' tags; 3-9 kit pieces from 26 names;
- one MIDINOW_MAT row per groove: 3-7 playing groups per bar with random
  patterns of one bit per 32nd note and counts equal to their popcount;
- 1 % of the grooves carry no tags and 0.5 % no kit pieces.
"""

import argparse
import math
import os
import random
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The default rows of a new groove database, in the program's order.
TYPE_TAGS = ["Beat", "Fill", "Ending", "Straight", "Swing", "Half Time", "Normal Time", "Double Time",
             "Soft Hits", "Medium Hits", "Hard Hits"]
RESOLUTIONS = ["1/4", "1/8", "1/16", "1/32", "1/4 Triplet", "1/8 Triplet", "1/16 Triplet", "1/32 Triplet"]
TIME_SIGNATURES = ["2/4", "3/4", "4/4", "5/4", "6/4", "7/4", "5/8", "6/8", "7/8", "9/8", "11/8", "12/8"]

PLAY_STYLE_TAGS = ["Brushes", "Rimshot", "Ghost Notes", "Cross Stick"]   # besides the default "Shuffle"
GENRES = ["Rock", "Pop", "Funk", "Jazz", "Blues", "Country", "Metal", "Latin", "Reggae", "Hip Hop", "R&B",
          "Soul", "Gospel", "Punk", "Fusion"]                            # besides the default "Any"
# Top-level pieces of the built-in kit-piece mapping and some of their children.
KIT_PIECES = ["Kick", "Snare", "Sidestick", "Claps", "Hi-Hat Closed", "Hi-Hat Open", "Hi-Hat Pedal", "Toms",
              "Ride", "Ride Bell", "Crash", "Splash", "China", "Cowbell", "Tambourine", "Percussion",
              "Tom 1", "Tom 2", "Tom 3", "Floortom 1", "Floortom 2", "Bongos", "Congas", "Timbales", "Agogo",
              "Cabasa"]
POWER_HANDS = ["Hi-Hat Closed", "Hi-Hat Open", "Ride", "Ride Bell", "Crash", "Snare", "Tom 1", "Cowbell"]
HEADER_WORDS = ["Intro", "Verse", "verse", "Chorus", "Bridge", "Fill", "Ending", "Groove", "Break"]
NAME_WORDS = ["Groove", "groove", "Beat", "Fill", "Pattern", "Variation"]
EXTRA_INFO = ["", "Variation A", "Variation B", "Alt", "Tight"]
GROUP_COUNT = 26
PATTERN_GROUPS = range(4, 20)      # the playing pieces of the mapping (not "(nomatch)" and the pads)


def time_signature(rng):
    roll = rng.random()
    for name, share in (("4/4", 0.70), ("3/4", 0.10), ("6/8", 0.08), ("12/8", 0.04)):
        if roll < share:
            return name
        roll -= share
    return rng.choice(["2/4", "5/4", "6/4", "7/4", "5/8", "7/8", "9/8", "11/8"])


def pattern_columns(rng, signature, lead_group):
    """The 4 + 4 * 27 values of a MIDINOW_MAT row after EntID."""
    numerator, denominator = (int(x) for x in signature.split("/"))
    bits = min(numerator * 32 // denominator, 63)
    bars = []
    for _ in range(2):
        playing = set(rng.sample(list(PATTERN_GROUPS), rng.randint(3, 7)))
        playing.add(lead_group)
        patterns = [0] * GROUP_COUNT
        for group in playing:
            patterns[group] = rng.getrandbits(bits) or 1
        bars.append(patterns)
    counts = [[bin(p).count("1") for p in bar] for bar in bars]
    row = [lead_group]
    row += [counts[0][lead_group]] + counts[0]
    row += [counts[1][lead_group]] + counts[1]
    row += [bars[0][lead_group]] + bars[0]
    row += [bars[1][lead_group]] + bars[1]
    return row


def create(db):
    with open(os.path.join(HERE, "groove_schema_v4.sql")) as schema:
        db.executescript(schema.read())
    db.execute("INSERT INTO TAGGROUP(Name, IsFactory) VALUES('Type', 1)")
    db.executemany("INSERT INTO TAGS(Name, GroupID, IsFactory) SELECT ?, ID, 1 FROM TAGGROUP WHERE Name='Type'",
                   [(t,) for t in TYPE_TAGS])
    db.execute("INSERT INTO TAGGROUP(Name, IsFactory) VALUES('Play Style', 1)")
    db.execute("INSERT INTO TAGS(Name, GroupID, IsFactory) SELECT 'Shuffle', ID, 1 FROM TAGGROUP "
               "WHERE Name='Play Style'")
    db.execute("INSERT INTO GENRE(Name) VALUES('Any')")
    db.executemany("INSERT INTO RESOLUTION(Name) VALUES(?)", [(r,) for r in RESOLUTIONS])
    db.executemany("INSERT INTO TIMESIGS(Name) VALUES(?)", [(t,) for t in TIME_SIGNATURES])
    db.execute("PRAGMA user_version = 4")


def ids_by_name(db, table, where=""):
    return {name: id for id, name in db.execute("SELECT ID, Name FROM %s %s" % (table, where))}


def generate(db, libraries, folders, grooves, seed, first_library=1, shared_groove=False):
    rng = random.Random(seed)
    db.executemany("INSERT INTO TAGS(Name, GroupID, IsFactory) SELECT ?, ID, 1 FROM TAGGROUP "
                   "WHERE Name='Play Style'", [(t,) for t in PLAY_STYLE_TAGS])
    db.executemany("INSERT INTO GENRE(Name) VALUES(?)", [(g,) for g in GENRES])
    db.executemany("INSERT INTO KITPIECES(Name) VALUES(?)", [(k,) for k in KIT_PIECES])
    type_tags = ids_by_name(db, "TAGS", "WHERE GroupID = (SELECT ID FROM TAGGROUP WHERE Name='Type')")
    play_style = list(ids_by_name(db, "TAGS",
                                  "WHERE GroupID = (SELECT ID FROM TAGGROUP WHERE Name='Play Style')").values())
    genres = list(ids_by_name(db, "GENRE").values())
    kit_ids = ids_by_name(db, "KITPIECES")
    signatures = ids_by_name(db, "TIMESIGS")
    resolutions = list(ids_by_name(db, "RESOLUTION").values())
    lead_group = {name: 4 + i for i, name in enumerate(POWER_HANDS)}

    per_library = max(1, grooves // libraries)
    grooves_made = []          # (library, path, file) of every groove
    taken = set()
    file_ids = {}
    path_ids = {}

    def path_id(path):
        if path not in path_ids:
            path_ids[path] = db.execute("INSERT INTO PATHS(Path) VALUES(?)", (path,)).lastrowid
        return path_ids[path]

    def file_id(name):
        if name not in file_ids:
            file_ids[name] = db.execute("INSERT INTO FILENAMES(Name) VALUES(?)", (name,)).lastrowid
        return file_ids[name]

    entity_rows, tag_rows, kit_rows, pattern_rows = [], [], [], []
    next_id = 1
    for lib in range(first_library, first_library + libraries):
        formatted = "%s Library %d" % (rng.choice(["Rock", "jazz", "Funk", "Studio", "Vintage"]), lib)
        library_id = db.execute("INSERT INTO LIBRARY(Name, FormattedName, Version, Path) VALUES(?,?,?,?)",
                                ("Library %d" % lib, formatted, "1.0.%d" % lib, "_MRV2MIDI_%d" % lib)).lastrowid
        headers = []
        for k in range(1, folders + 1):
            name = "%s %d.%d" % (rng.choice(HEADER_WORDS), lib, k)
            headers.append(db.execute("INSERT INTO HEADER(Name) VALUES(?)", (name,)).lastrowid)
        for i in range(1, per_library + 1):
            folder = rng.randint(1, folders)
            path = "_MRV2MIDI_%d/%02d@Folder %d/" % (lib, folder, folder)
            file = "Groove %d.mid" % i
            if shared_groove and i == 1:
                path, file = "_MRV2MIDI_Rock/Verse/", "01.mid"
            elif grooves_made and rng.random() < 0.05:
                other = rng.choice(grooves_made)
                if other[0] != lib and (lib, other[1], other[2]) not in taken:
                    path, file = other[1], other[2]
            taken.add((lib, path, file))
            grooves_made.append((lib, path, file))
            tempo = rng.randint(60, 200)
            intensity = round(min(30.0, max(0.0, math.exp(rng.gauss(1.9, 0.6)))), 3)
            power_hand = rng.choice(POWER_HANDS)
            signature = time_signature(rng)
            entity = next_id
            next_id += 1
            entity_rows.append((
                entity, "%s %d" % (rng.choice(NAME_WORDS), rng.randint(1, 400)), file_id(file), path_id(path),
                library_id, rng.choice(headers), kit_ids[power_hand], tempo, intensity,
                round(tempo / 120.0 * intensity, 3), signatures[signature], rng.choice([4, 8, 16]),
                rng.choice(EXTRA_INFO), 1 if rng.random() < 0.03 else 0,
                rng.choices([0, 1, 2, 3], weights=[70, 20, 7, 3])[0], rng.choice(resolutions), rng.choice(genres)))
            if rng.random() >= 0.01:
                tags = [type_tags[rng.choice(["Beat", "Fill", "Ending"])],
                        type_tags[rng.choice(["Straight", "Swing"])],
                        type_tags[rng.choice(["Soft Hits", "Medium Hits", "Hard Hits"])]]
                tags += rng.sample(play_style, rng.randint(0, 2))
                tag_rows += [(entity, t, 1) for t in tags]
            if rng.random() >= 0.005:
                kit_rows += [(entity, kit_ids[k]) for k in rng.sample(KIT_PIECES, rng.randint(3, 9))]
            rng.choice([4, 8, 16])   # drawn as before, so earlier seeds give the same grooves
            numerator, denominator = (int(x) for x in signature.split("/"))
            positions = min(numerator * 32 // denominator, 63)   # MIDINOW_MAT.Length: 32nds of one bar
            pattern_rows.append([entity, positions] + pattern_columns(rng, signature,
                                                                                      lead_group[power_hand]))

    db.executemany("INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, Tempo, "
                   "Intensity, Intensity2, TimeSigID, Length, ExtraInfo, Favorite, Prio, ResolutionID, GenreID) "
                   "VALUES(%s)" % ",".join("?" * 17), entity_rows)
    db.executemany("INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) VALUES(?,?,?)", tag_rows)
    db.executemany("INSERT INTO REL_ENT_KITS(EntID, KitID) VALUES(?,?)", kit_rows)
    columns = ["EntID", "Length", "LeadIx", "firstPHCount"] + ["firstCount%d" % g for g in range(GROUP_COUNT)]
    columns += ["secPHCount"] + ["secCount%d" % g for g in range(GROUP_COUNT)]
    columns += ["firstPHPatt"] + ["firstPatt%d" % g for g in range(GROUP_COUNT)]
    columns += ["secPHPatt"] + ["secPatt%d" % g for g in range(GROUP_COUNT)]
    db.executemany("INSERT INTO MIDINOW_MAT(%s) VALUES(%s)" % (",".join(columns), ",".join("?" * len(columns))),
                   pattern_rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out")
    parser.add_argument("--grooves", type=int, default=40000)
    parser.add_argument("--libraries", type=int, default=20)
    parser.add_argument("--folders", type=int, default=25)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--first-library", type=int, default=1)
    parser.add_argument("--shared-groove", action="store_true")
    args = parser.parse_args()
    if os.path.exists(args.out):
        os.remove(args.out)
    db = sqlite3.connect(args.out)
    db.execute("PRAGMA foreign_keys = ON")
    create(db)
    generate(db, args.libraries, args.folders, args.grooves, args.seed, args.first_library, args.shared_groove)
    db.commit()
    db.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
