#!/usr/bin/python3
"""Writes the benchmarks' large groove library: LIBRARIES library folders of a
MIDI library folder, each with its groove database ("midiDB") of FOLDERS
folders, made from the grooves of the default groove library (its database
as marovia-groovelib writes it), varied.

    make_large_library.py DEFAULT_MIDIDB OUT_FOLDER [--grooves N] [--libraries L]
                          [--folders F] [--seed S] [--kick G] [--snare G]

OUT_FOLDER gets Lib01 ... LibNN, each holding "midiDB" (and "midiDB_fav")
with one LIBRARY row whose Path is the folder's name, as the library scan
expects. Defaults: 200,000 grooves in 20 libraries of 100 folders.

What the library holds:
- Lib01 holds every groove of the default library as it is (its folder and
  file below "_MRV2MIDI_Lib01/" in place of the default library's folder),
  so that a tapped groove of the benchmarks has its MIDI file;
- every other groove is a variant of a default groove: tempo scaled by 0.8 to
  1.25, intensities by 0.7 to 1.3, a priority of 1 to 3 for one groove in
  four, one favourite in a hundred, the genre kept nine times in ten, tags
  and kit pieces mostly kept (a play style or a kit piece more or fewer),
  and its hit patterns edited: nine variants in ten move, add or drop one to
  three kick or snare hits of a bar (sixteenths and thirty-seconds), the
  others change only other pieces (the same kick and snare as their source,
  as real libraries have); other pieces gain or lose a hit at random. Counts
  follow the patterns (the number of set bits), the lead group keeps its
  pattern in the PH columns;
- folders "_MRV2MIDI_LibNN/<genre>/<nn>@<style> <k>/<part>/", file names
  "<name> <k>-<i>.mid", headers one per folder.

Deterministic for a seed. Needs only the Python standard library.
"""

import argparse
import os
import random
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "..", "tests", "Common", "database", "data", "groove_schema_v4.sql")

GROUPS = 26
TYPE_TAGS = ["Beat", "Fill", "Ending", "Straight", "Swing", "Half Time", "Normal Time", "Double Time",
             "Soft Hits", "Medium Hits", "Hard Hits"]
RESOLUTIONS = ["1/4", "1/8", "1/16", "1/32", "1/4 Triplet", "1/8 Triplet", "1/16 Triplet", "1/32 Triplet"]
TIME_SIGNATURES = ["2/4", "3/4", "4/4", "5/4", "6/4", "7/4", "5/8", "6/8", "7/8", "9/8", "11/8", "12/8"]
PARTS = ["1@INTRO", "2@VERSE", "3@CHORUS", "4@BRIDGE", "5@FILL", "6@ENDING"]


def pattern_columns():
    columns = ["EntID", "Length", "LeadIx", "firstPHCount"] + ["firstCount%d" % g for g in range(GROUPS)]
    columns += ["secPHCount"] + ["secCount%d" % g for g in range(GROUPS)]
    columns += ["firstPHPatt"] + ["firstPatt%d" % g for g in range(GROUPS)]
    columns += ["secPHPatt"] + ["secPatt%d" % g for g in range(GROUPS)]
    return columns


def read_default(path):
    """Every groove of the default library with its names, tags, kit pieces
    and pattern row."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    grooves = []
    for row in db.execute(
            "SELECT M.ID, M.Name, F.Name, P.Path, H.Name, K.Name, M.Tempo, M.Intensity, M.Intensity2, T.Name, "
            "M.Length, M.ExtraInfo, R.Name, G.Name, L.Path FROM MIDIENTITY M JOIN FILENAMES F ON F.ID=M.FilenameID "
            "JOIN PATHS P ON P.ID=M.PathID JOIN HEADER H ON H.ID=M.HeaderID JOIN KITPIECES K ON K.ID=M.PowerHandID "
            "JOIN TIMESIGS T ON T.ID=M.TimeSigID JOIN RESOLUTION R ON R.ID=M.ResolutionID "
            "JOIN GENRE G ON G.ID=M.GenreID JOIN LIBRARY L ON L.ID=M.LibraryID ORDER BY M.ID"):
        keys = ["id", "name", "file", "path", "header", "powerhand", "tempo", "intensity", "intensity2", "sig",
                "length", "extra", "resolution", "genre", "library"]
        g = dict(zip(keys, row))
        g["tags"] = []
        g["kits"] = []
        g["pattern"] = None
        grooves.append(g)
    by_id = {g["id"]: g for g in grooves}
    for entity, tag, group in db.execute(
            "SELECT R.EntID, T.Name, G.Name FROM REL_ENT_TAGS R JOIN TAGS T ON T.ID=R.TagID "
            "JOIN TAGGROUP G ON G.ID=T.GroupID ORDER BY R.EntID, T.ID"):
        by_id[entity]["tags"].append((group, tag))
    for entity, kit in db.execute(
            "SELECT R.EntID, K.Name FROM REL_ENT_KITS R JOIN KITPIECES K ON K.ID=R.KitID ORDER BY R.EntID, K.ID"):
        by_id[entity]["kits"].append(kit)
    columns = pattern_columns()
    for row in db.execute("SELECT %s FROM MIDINOW_MAT ORDER BY EntID" % ",".join(columns)):
        values = dict(zip(columns, row))
        entity = values["EntID"]
        if entity in by_id:
            by_id[entity]["pattern"] = values
    play_styles = sorted({t for g in grooves for (group, t) in g["tags"] if group == "Play Style"})
    kit_names = sorted({k for g in grooves for k in g["kits"]})
    return [g for g in grooves if g["pattern"] is not None], play_styles, kit_names


def create(db):
    with open(SCHEMA) as schema:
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


class Names:
    """Rows of the name tables of one library database, made as needed."""

    def __init__(self, db):
        self.db = db
        self.cache = {}

    def id(self, table, name, column="Name"):
        key = (table, name)
        if key not in self.cache:
            self.db.execute("INSERT INTO %s(%s) VALUES(?)" % (table, column), (name,))
            self.cache[key] = self.db.execute("SELECT ID FROM %s WHERE %s=?" % (table, column), (name,)).fetchone()[0]
        return self.cache[key]

    def tag(self, group, name):
        key = ("TAGS", group, name)
        if key not in self.cache:
            self.db.execute("INSERT INTO TAGGROUP(Name, IsFactory) VALUES(?, 1)", (group,))
            self.db.execute("INSERT INTO TAGS(Name, GroupID, IsFactory) SELECT ?, ID, 1 FROM TAGGROUP WHERE Name=?",
                            (name, group))
            self.cache[key] = self.db.execute(
                "SELECT TAGS.ID FROM TAGS JOIN TAGGROUP ON TAGGROUP.ID=TAGS.GroupID WHERE TAGS.Name=? AND "
                "TAGGROUP.Name=?", (name, group)).fetchone()[0]
        return self.cache[key]


def bit_positions(value, n):
    return [p for p in range(n) if (value >> (n - 1 - p)) & 1]


def from_positions(positions, n):
    value = 0
    for p in positions:
        if 0 <= p < n:
            value |= 1 << (n - 1 - p)
    return value


def edit_pattern(rng, value, n, edits, step_choices):
    """Moves, adds or drops hits of one pattern; at least one hit stays."""
    hits = set(bit_positions(value, n))
    for _ in range(edits):
        kind = rng.random()
        if hits and kind < 0.45:
            p = rng.choice(sorted(hits))
            hits.discard(p)
            hits.add(min(n - 1, max(0, p + rng.choice(step_choices))))
        elif kind < 0.8 or len(hits) <= 1:
            hits.add(rng.randrange(0, n, 2 if rng.random() < 0.7 else 1))
        else:
            hits.discard(rng.choice(sorted(hits)))
    return from_positions(hits, n) or value


def vary_pattern(rng, source, kick, snare):
    row = dict(source)
    n = row["Length"] or 32
    lead = row["LeadIx"]
    kick_and_snare = rng.random() < 0.9
    for bar in ("first", "sec"):
        changed_kick_snare = False
        for group in range(GROUPS):
            key = "%sPatt%d" % (bar, group)
            value = row[key]
            if group in (kick, snare):
                if value and kick_and_snare and (not changed_kick_snare or rng.random() < 0.3):
                    value = edit_pattern(rng, value, n, rng.randint(1, 3), [-2, -1, 1, 2])
                    changed_kick_snare = True
            elif value and rng.random() < 0.35:
                value = edit_pattern(rng, value, n, 1, [-1, 1, 2])
            row[key] = value
            row["%sCount%d" % (bar, group)] = bin(value).count("1") if value else None
        if kick_and_snare and not changed_kick_snare:
            # A bar without kick or snare gets a kick on its first beat.
            key = "%sPatt%d" % (bar, kick)
            row[key] = from_positions([0], n)
            row["%sCount%d" % (bar, kick)] = 1
        lead_value = row.get("%sPatt%d" % (bar, lead)) if lead is not None and 0 <= lead < GROUPS else None
        row["%sPHPatt" % bar] = lead_value
        row["%sPHCount" % bar] = bin(lead_value).count("1") if lead_value else None
    return row


def write_library(path, index, sources, grooves, folders, rng, play_styles, kit_names, kick, snare, originals):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("PRAGMA journal_mode = DELETE")
    db.execute("PRAGMA synchronous = OFF")
    create(db)
    names = Names(db)
    library_path = "Lib%02d" % index
    db.execute("INSERT INTO LIBRARY(Name, FormattedName, Version, Path) VALUES(?,?,?,?)",
               (library_path, "Library %d" % index, "1.0.0", library_path))
    library_id = db.execute("SELECT ID FROM LIBRARY").fetchone()[0]
    columns = pattern_columns()
    entity_rows, tag_rows, kit_rows, pattern_rows = [], [], [], []

    def add(entity, g, name, folder, file, header, tempo, intensity, intensity2, prio, favorite, genre, tags, kits,
            pattern):
        entity_rows.append((entity, name, names.id("FILENAMES", file), names.id("PATHS", folder, "Path"), library_id,
                            names.id("HEADER", header), names.id("KITPIECES", g["powerhand"]), tempo, intensity,
                            intensity2, names.id("TIMESIGS", g["sig"]), g["length"], g["extra"] or "", favorite, prio,
                            names.id("RESOLUTION", g["resolution"]), names.id("GENRE", genre)))
        for group, tag in tags:
            tag_rows.append((entity, names.tag(group, tag), 1))
        for kit in kits:
            kit_rows.append((entity, names.id("KITPIECES", kit)))
        row = dict(pattern)
        row["EntID"] = entity
        pattern_rows.append([row[c] for c in columns])

    entity = 0
    if originals:
        for g in sources:
            entity += 1
            folder = "_MRV2MIDI_" + library_path + "/" + g["path"].split("/", 1)[1]
            add(entity, g, g["name"], folder, g["file"], g["header"], g["tempo"], g["intensity"], g["intensity2"], 0, 0,
                g["genre"], g["tags"], g["kits"], g["pattern"])
    per_folder = max(1, (grooves - entity + folders - 1) // folders)
    folder_index = 0
    while entity < grooves:
        folder_index += 1
        style_source = rng.choice(sources)
        style = "%02d@%s %d" % (folder_index, style_source["header"], index)
        genre_folder = style_source["genre"]
        header = "%s %d.%d" % (style_source["header"], index, folder_index)
        for i in range(per_folder):
            if entity >= grooves:
                break
            entity += 1
            g = rng.choice(sources)
            part = PARTS[rng.randrange(len(PARTS))]
            folder = "_MRV2MIDI_%s/%s/%s/%s/" % (library_path, genre_folder, style, part)
            name = "%s %d-%d" % (g["name"], folder_index, i + 1)
            file = name.replace("/", "#") + ".mid"
            tempo = max(30, min(300, round(g["tempo"] * rng.uniform(0.8, 1.25))))
            scale = rng.uniform(0.7, 1.3)
            intensity = round((g["intensity"] or 0) * scale, 4)
            intensity2 = round((g["intensity2"] or 0) * scale, 4)
            prio = rng.choice([1, 2, 3]) if rng.random() < 0.25 else 0
            favorite = 1 if rng.random() < 0.01 else 0
            genre = g["genre"] if rng.random() < 0.9 else rng.choice(sources)["genre"]
            tags = [t for t in g["tags"] if not (t[0] == "Play Style" and rng.random() < 0.2)]
            if play_styles and rng.random() < 0.2:
                extra = ("Play Style", rng.choice(play_styles))
                if extra not in tags:
                    tags.append(extra)
            kits = list(g["kits"])
            if kits and rng.random() < 0.2:
                kits.remove(rng.choice(kits))
            if kit_names and rng.random() < 0.2:
                extra_kit = rng.choice(kit_names)
                if extra_kit not in kits:
                    kits.append(extra_kit)
            add(entity, g, name, folder, file, header, tempo, intensity, intensity2, prio, favorite, genre, tags, kits,
                vary_pattern(rng, g["pattern"], kick, snare))

    db.executemany("INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, Tempo, "
                   "Intensity, Intensity2, TimeSigID, Length, ExtraInfo, Favorite, Prio, ResolutionID, GenreID) "
                   "VALUES(%s)" % ",".join("?" * 17), entity_rows)
    db.executemany("INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) VALUES(?,?,?)", tag_rows)
    db.executemany("INSERT INTO REL_ENT_KITS(EntID, KitID) VALUES(?,?)", kit_rows)
    db.executemany("INSERT INTO MIDINOW_MAT(%s) VALUES(%s)" % (",".join(columns), ",".join("?" * len(columns))),
                   pattern_rows)
    db.commit()
    db.close()
    fav = sqlite3.connect(path + "_fav")
    fav.execute("CREATE TABLE IF NOT EXISTS FAVORITES(Path text,Filename text,LibraryPath text,"
                "CONSTRAINT unique_path UNIQUE(Path, Filename, LibraryPath) ON CONFLICT IGNORE)")
    fav.commit()
    fav.close()
    return entity


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("default_database")
    parser.add_argument("out")
    parser.add_argument("--grooves", type=int, default=200000)
    parser.add_argument("--libraries", type=int, default=20)
    parser.add_argument("--folders", type=int, default=100)
    parser.add_argument("--seed", type=int, default=120)
    parser.add_argument("--kick", type=int, default=4)
    parser.add_argument("--snare", type=int, default=5)
    args = parser.parse_args()

    sources, play_styles, kit_names = read_default(args.default_database)
    if not sources:
        sys.exit("make_large_library: %s holds no groove with a pattern row" % args.default_database)
    per_library = args.grooves // args.libraries
    total = 0
    for index in range(1, args.libraries + 1):
        folder = os.path.join(args.out, "Lib%02d" % index)
        os.makedirs(folder, exist_ok=True)
        rng = random.Random(args.seed * 1000 + index)
        total += write_library(os.path.join(folder, "midiDB"), index, sources, per_library, args.folders, rng,
                               play_styles, kit_names, args.kick, args.snare, index == 1)
    print("%d grooves in %d libraries below %s" % (total, args.libraries, args.out))


if __name__ == "__main__":
    main()
