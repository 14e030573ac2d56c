// The schema's constraints and cascades, driven from Python's sqlite3 module
// on a file our connection created.
#include <gtest/gtest.h>

#include <string>

#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLMidiConnection.h"

namespace {

// Creates a database with the connection's own schema and closes it before Python opens the file.
// It uses EXPECT because gtest's ASSERT macros need a function that returns void. The path is
// valid only as long as the caller's TempDir.
std::string makeDatabase(const testsupport::TempDir& dir)
{
    const std::string file = dir.file("user.db");
    SQLMidiConnection connection(file, nullptr);
    EXPECT_EQ(connection.open(0, 0, false), 0) << connection.lastError();
    connection.close();
    return file;
}

// Two libraries with two grooves each, every groove with a tag, a kit piece,
// a pattern row, a kit count and a full-text document.
const char* const kFillScript = R"PY(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA foreign_keys=ON")
c = db.cursor()
c.execute("INSERT INTO HEADER(Name) VALUES('Verse')"); header = c.lastrowid
c.execute("INSERT INTO KITPIECES(Name) VALUES('Ride')"); ride = c.lastrowid
c.execute("INSERT INTO PATHS(Path) VALUES('Rock/Verse')"); folder = c.lastrowid
genre = c.execute("SELECT ID FROM GENRE WHERE Name='Any'").fetchone()[0]
sig = c.execute("SELECT ID FROM TIMESIGS WHERE Name='4/4'").fetchone()[0]
res = c.execute("SELECT ID FROM RESOLUTION WHERE Name='1/16'").fetchone()[0]
beat = c.execute("SELECT ID FROM TAGS WHERE Name='Beat'").fetchone()[0]
for lib in ("Library A", "Library B"):
    c.execute("INSERT INTO LIBRARY(Name, FormattedName, Version, Path) VALUES(?,?,?,?)", (lib, lib, "1.0", lib))
    library = c.lastrowid
    for n in (1, 2):
        c.execute("INSERT OR IGNORE INTO FILENAMES(Name) VALUES(?)", ("Beat %d.mid" % n,))
        name = c.execute("SELECT ID FROM FILENAMES WHERE Name=?", ("Beat %d.mid" % n,)).fetchone()[0]
        c.execute("INSERT INTO MIDIENTITY(Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, Tempo,"
                  " TimeSigID, ResolutionID, GenreID) VALUES(?,?,?,?,?,?,120,?,?,?)",
                  ("Beat %d" % n, name, folder, library, header, ride, sig, res, genre))
        groove = c.lastrowid
        c.execute("INSERT INTO REL_ENT_TAGS VALUES(?,?,1)", (groove, beat))
        c.execute("INSERT INTO REL_ENT_KITS VALUES(?,?)", (groove, ride))
        c.execute("INSERT INTO MIDINOW_MAT(EntID, Length) VALUES(?, 2)", (groove,))
        c.execute("INSERT INTO KITCOUNT VALUES(?, 1)", (groove,))
        c.execute("INSERT INTO ent_fts(docid, content) VALUES(?, ?)", (groove, "all l%d" % library))
db.commit()
)PY";

// Prints all counts on one line in a fixed order, so a test can compare them as a single string.
// The match figure comes from a search for the word "all", which every document contains, so it
// shows whether the full-text index follows when the rows of ent_fts go.
const char* const kCountScript = R"PY(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
out = []
for table in ("LIBRARY", "MIDIENTITY", "REL_ENT_TAGS", "REL_ENT_KITS", "MIDINOW_MAT", "KITCOUNT", "ent_fts"):
    out.append("%s=%d" % (table, db.execute("SELECT count(*) FROM " + table).fetchone()[0]))
out.append("match=%d" % db.execute("SELECT count(*) FROM ent_fts WHERE content MATCH 'all'").fetchone()[0])
print(" ".join(out))
)PY";

}  // namespace

// Deletes the libraries one after the other, the first from Python and the second through our
// connection, and counts every dependent table after each step.
TEST(GrooveSchemaCascades, DeletingALibraryRemovesItsGroovesAndEverythingHangingOnThem)
{
    testsupport::TempDir dir;
    const std::string file = makeDatabase(dir);
    ASSERT_EQ(dbtest::python(kFillScript, file), "");
    // Two libraries with two grooves each make four grooves, and each groove has one row in every
    // dependent table.
    ASSERT_EQ(dbtest::python(kCountScript, file),
              "LIBRARY=2 MIDIENTITY=4 REL_ENT_TAGS=4 REL_ENT_KITS=4 MIDINOW_MAT=4 KITCOUNT=4 ent_fts=4 match=4\n");

    dbtest::python(R"PY(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA foreign_keys=ON")
db.execute("DELETE FROM LIBRARY WHERE Name='Library A'")
db.commit()
)PY",
                   file);
    // Exactly half remains, so the cascade has reached every table without touching the grooves of
    // Library B.
    EXPECT_EQ(dbtest::python(kCountScript, file),
              "LIBRARY=1 MIDIENTITY=2 REL_ENT_TAGS=2 REL_ENT_KITS=2 MIDINOW_MAT=2 KITCOUNT=2 ent_fts=2 match=2\n");

    // Our own connection switches foreign keys on: a pending delete cascades too.
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0) << connection.lastError();
    // The select names no library and gives a single id only because Library A is already gone.
    connection.appendDeleteById("LIBRARY", dbtest::sqliteValue(file, "SELECT ID FROM LIBRARY"));
    EXPECT_EQ(connection.runPendingSql(false), 0);
    connection.close();
    EXPECT_EQ(dbtest::python(kCountScript, file),
              "LIBRARY=0 MIDIENTITY=0 REL_ENT_TAGS=0 REL_ENT_KITS=0 MIDINOW_MAT=0 KITCOUNT=0 ent_fts=0 match=0\n");
}

// Checks that the schema itself drops duplicates: the script uses plain INSERT, without OR IGNORE.
TEST(GrooveSchemaCascades, UniquenessSkipsDuplicatesWithoutAnError)
{
    testsupport::TempDir dir;
    const std::string file = makeDatabase(dir);
    ASSERT_EQ(dbtest::python(kFillScript, file), "");
    // The new groove repeats the file name, path and library of an existing one under another
    // name, and the count must stay at 4. A constraint that raised an error would end the script
    // before its print. For the tags, Beat is inserted into two groups: a repeat within one group
    // is skipped, but the same name in another group is kept. The sorted list must hold each group
    // once, so a stored duplicate would make it longer and turn True into False.
    EXPECT_EQ(dbtest::python(R"PY(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA foreign_keys=ON")
row = db.execute("SELECT FilenameID, PathID, LibraryID FROM MIDIENTITY LIMIT 1").fetchone()
before = db.execute("SELECT count(*) FROM MIDIENTITY").fetchone()[0]
db.execute("INSERT INTO MIDIENTITY(Name, FilenameID, PathID, LibraryID) VALUES('again', ?, ?, ?)", row)
after = db.execute("SELECT count(*) FROM MIDIENTITY").fetchone()[0]
type_group = db.execute("SELECT ID FROM TAGGROUP WHERE Name='Type'").fetchone()[0]
style_group = db.execute("SELECT ID FROM TAGGROUP WHERE Name='Play Style'").fetchone()[0]
db.execute("INSERT INTO TAGS(Name, GroupID, IsFactory) VALUES('Beat', ?, 0)", (type_group,))
db.execute("INSERT INTO TAGS(Name, GroupID, IsFactory) VALUES('Beat', ?, 0)", (style_group,))
beats = [r[0] for r in db.execute("SELECT GroupID FROM TAGS WHERE Name='Beat' ORDER BY GroupID")]
db.commit()
print(before, after, beats == sorted([type_group, style_group]))
)PY",
                             file),
              "4 4 True\n");
}
