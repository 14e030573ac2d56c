// The derived search data of a groove database: sort indexes, full-text
// documents, rel_fts, RANGES and KITCOUNT, checked with the sqlite3 program
// and a Python reading of the base tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/GrooveSearchData.h"
#include "database/SQLMidiConnection.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// The groove of library 3, power hand 12, time signature 6, resolution 5,
// genre 1, tags 4 and 17 and kit pieces 12 and 30 (ids the generated data
// leaves free are added first), one groove without tags or kit pieces and
// one without a genre.
const char* const kHandMadeGrooves =
    "INSERT INTO KITPIECES(ID, Name) VALUES(30, 'Extra Piece');"
    "INSERT INTO TAGS(ID, Name, GroupID, IsFactory) VALUES(17, 'Extra Tag', 2, 0);"
    "INSERT INTO PATHS(Path) VALUES('Hand/');"
    "INSERT INTO FILENAMES(Name) VALUES('Example.mid');"
    "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, Tempo, Intensity, "
    "Intensity2, TimeSigID, Length, ResolutionID, GenreID) VALUES"
    "(900001, 'Example', (SELECT max(ID) FROM FILENAMES), (SELECT max(ID) FROM PATHS), 3, 1, 12, 100, 5, 5, 6, 4, 5, "
    "1),"
    "(900002, 'Bare', (SELECT max(ID) FROM FILENAMES), (SELECT max(ID) FROM PATHS), 2, 1, 12, 90, 4, 3, 3, 4, 3, 1),"
    "(900003, 'No genre', (SELECT max(ID) FROM FILENAMES), (SELECT max(ID) FROM PATHS), 1, 1, 5, 95, 4, 3, 3, 4, 3, "
    "NULL);"
    "INSERT INTO REL_ENT_TAGS VALUES(900001, 4, 0), (900001, 17, 0), (900003, 1, 0);"
    "INSERT INTO REL_ENT_KITS VALUES(900001, 12), (900001, 30), (900003, 2);";

// Gives each test its own temporary folder with a generated database, the hand-made grooves on top
// and an open connection. The tests change data through the connection or the sqlite3 program and
// read the results back with sqlite3, a second reader of the same file that sees just what was
// committed.
class FullText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.file("grooves.db");
        ASSERT_TRUE(dbtest::makeGrooveDatabase(file, 1500, 4, 6, 7));
        // The rows go in before the connection opens the file. An INSERT prints nothing, so an
        // empty answer stands for success and other text is the error message.
        ASSERT_EQ(sqliteCli(file, kHandMadeGrooves), "");
        connection = std::make_unique<SQLMidiConnection>(file, nullptr);
        ASSERT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
    }
    void TearDown() override { connection->close(); }

    // The answer is text as sqlite3 prints it, so numbers are compared as strings such as "0".
    std::string count(const std::string& sql) { return sqliteValue(file, sql); }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its file.
    testsupport::TempDir dir;
    std::string file;
    std::unique_ptr<SQLMidiConnection> connection;
};

}  // namespace

// Compares one rebuild with two independent readings: the Python oracle over all grooves, then
// three documents written out by hand, so a mistake shared by rebuild and oracle would still show.
TEST_F(FullText, RebuiltDocumentsAndTablesMatchTheBaseTables)
{
    LogCapture log;
    EXPECT_EQ(GrooveSearchData(*connection).rebuild(), 0);
    EXPECT_EQ(log.errors(), "");

    // The documents are handed to the oracle as a text listing, one "docid|content" line for each
    // groove.
    testsupport::writeFile(dir.file("documents.txt"), sqliteCli(file, "select docid, content from ent_fts"));
    EXPECT_EQ(dbtest::oracle("documents", file, dir.file("documents.txt")), "ok\n");
    EXPECT_EQ(dbtest::oracle("derived", file), "ok\n");

    // The example in full, and the grooves that used to get no document.
    const std::string example = sqliteValue(file, "select content from ent_fts where docid = 900001");
    // The order of the word groups is fixed, but the order inside the tags and inside the kit
    // pieces is not: two tags and two kit pieces give 2 x 2 = 4 accepted texts. Library 3 becomes
    // l3, power hand 12 becomes p12, and so on.
    EXPECT_TRUE(example == "all l3 p12 s6 r5 g1 t4 t17 k12 k30" || example == "all l3 p12 s6 r5 g1 t17 t4 k12 k30"
                || example == "all l3 p12 s6 r5 g1 t4 t17 k30 k12" || example == "all l3 p12 s6 r5 g1 t17 t4 k30 k12")
        << example;
    // Without tags and kit pieces the document ends after the genre word instead of being left
    // out.
    EXPECT_EQ(sqliteValue(file, "select content from ent_fts where docid = 900002"), "all l2 p12 s3 r3 g1");
    // A NULL genre drops its word alone; the tag and kit words still follow, and the rest of the
    // document does not turn NULL with it.
    EXPECT_EQ(sqliteValue(file, "select content from ent_fts where docid = 900003"), "all l1 p5 s3 r3 t1 k2");
    // Every groove answers "all"; rel_fts holds no empty text.
    EXPECT_EQ(count("select count(*) from ent_fts where content match 'all'"),
              count("select count(*) from MIDIENTITY"));
    EXPECT_EQ(count("select count(*) from rel_fts where content is null or content = ''"), "0");
    // Proves that the data has grooves without tags. Otherwise the equal counts for "all" could
    // hold without testing those grooves.
    EXPECT_NE(count("select count(*) from MIDIENTITY m where not exists (select 1 from REL_ENT_TAGS where EntID=m.ID)"),
              "0");
}

TEST_F(FullText, GroovesWithEqualDocumentsShareOneRelFtsRow)
{
    // The copy differs from groove 900001 in path and tempo, neither of which is a word of the
    // document. Its tags and kit pieces are inserted in reverse order, so equal documents also
    // require that the word order does not follow the order of insertion.
    ASSERT_EQ(sqliteCli(file, "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, "
                              "Tempo, TimeSigID, ResolutionID, GenreID) SELECT 900010, Name, FilenameID, 1, "
                              "LibraryID, HeaderID, PowerHandID, 130, TimeSigID, ResolutionID, GenreID FROM MIDIENTITY "
                              "WHERE ID = 900001; INSERT INTO REL_ENT_TAGS VALUES(900010, 17, 0), (900010, 4, 0);"
                              "INSERT INTO REL_ENT_KITS VALUES(900010, 30), (900010, 12);"),
              "");
    EXPECT_EQ(GrooveSearchData(*connection).rebuild(), 0);
    // A subquery instead of a fixed text, because the order of the tag and kit words is left open.
    const std::string twin = "(select content from ent_fts where docid = 900001)";
    EXPECT_EQ(count("select count(*) from ent_fts where content = " + twin), "2");
    // ent_fts keeps one row for each groove, hence 2 above, while rel_fts keeps one for each
    // distinct text, hence 1.
    EXPECT_EQ(count("select count(*) from rel_fts where content = " + twin), "1");
    EXPECT_EQ(dbtest::oracle("derived", file), "ok\n");
}

TEST(FullTextEmpty, EmptyDatabaseRebuildsToEmptyTablesAndOneRangesRowOfNulls)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("empty.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    EXPECT_EQ(GrooveSearchData(connection).rebuild(), 0);
    // count(*) counts the row and count(minTempo) skips NULL, so "1|0" means one RANGES row
    // without a value. The other three tables are empty but must exist, or sqlite3 would print an
    // error in place of a 0.
    EXPECT_EQ(sqliteCli(file, "select count(*) from ent_fts; select count(*) from rel_fts; "
                              "select count(*) from KITCOUNT; select count(*), count(minTempo) from RANGES;"),
              "0\n0\n0\n1|0\n");
    connection.close();
}

// A rebuild has to be one transaction: when a late statement fails, the deletions and insertions
// before it must be undone too.
TEST_F(FullText, FailedRebuildLeavesTheEarlierSearchDataInPlace)
{
    // This rebuild has to succeed, since its result is the earlier data that the failed one must
    // leave alone.
    ASSERT_EQ(GrooveSearchData(*connection).rebuild(), 0);
    const std::string before = sqliteCli(file, "select docid, content from ent_fts order by docid");
    const std::string ranges = sqliteCli(file, "select * from RANGES");
    // The last statements of the rebuild fail after the documents are gone.
    ASSERT_EQ(sqliteCli(file, "DELETE FROM REL_ENT_TAGS WHERE EntID = 900001; UPDATE MIDIENTITY SET Tempo = 999;"
                              "CREATE TRIGGER refuse AFTER INSERT ON KITCOUNT BEGIN INSERT INTO refused "
                              "VALUES(1); END;"),
              "");
    LogCapture log;
    // The trigger writes to a table "refused" that does not exist. SQLite accepts such a trigger
    // when it is created and reports the missing table by name once KITCOUNT is filled, which is
    // why the log is searched for that word.
    EXPECT_NE(GrooveSearchData(*connection).rebuild(), 0);
    EXPECT_NE(log.errors().find("refused"), std::string::npos);
    // The deleted tags and the tempo of 999 would show in a finished rebuild. Equal texts
    // therefore mean that the old data was kept, not that the same data was written again.
    EXPECT_EQ(sqliteCli(file, "select docid, content from ent_fts order by docid"), before);
    EXPECT_EQ(sqliteCli(file, "select * from RANGES"), ranges);
    EXPECT_EQ(count("select count(*) from rel_fts"), count("select count(distinct content) from ent_fts"));
}

TEST_F(FullText, SortIndexesAreCreatedOnceWithoutNumberTwelve)
{
    // Names sort as text, so IX_SORTINDEX19 comes before IX_SORTINDEX2; the numbers in the loop
    // below follow that order.
    const std::string listing = "select name from sqlite_master where name like 'IX_SORTINDEX%' order by name";
    std::string expected;
    // 24 of the numbers 0 to 29. Besides 12, the numbers 10, 13, 15, 26 and 28 are missing; those
    // are the names that the next test expects an open for writing to drop.
    for (int n : {0, 1, 11, 14, 16, 17, 18, 19, 2, 20, 21, 22, 23, 24, 25, 27, 29, 3, 4, 5, 6, 7, 8, 9})
        expected += "IX_SORTINDEX" + std::to_string(n) + "\n";
    LogCapture log;
    EXPECT_EQ(connection->createSortIndexes(), 0);
    const std::string schema = sqliteCli(file, "select sql from sqlite_master where type = 'index' order by name");
    EXPECT_EQ(sqliteCli(file, listing), expected);
    // The second call meets the indexes of the first. It must report success, log nothing and
    // leave the schema text as it was.
    EXPECT_EQ(connection->createSortIndexes(), 0);
    EXPECT_EQ(sqliteCli(file, "select sql from sqlite_master where type = 'index' order by name"), schema);
    EXPECT_EQ(log.errors(), "");
    EXPECT_NE(schema.find("CREATE INDEX IX_SORTINDEX14 ON KITCOUNT(KitCount)"), std::string::npos);

    // A statement that really fails is no longer silent.
    EXPECT_EQ(connection->dropSortIndexes(), 0);
    // Takes away the table that index 24 needs. The connection is then closed and opened again, so
    // that it works on the changed schema.
    ASSERT_EQ(sqliteCli(file, "DROP TABLE MIDINOW_MAT;"), "");
    connection->close();
    ASSERT_EQ(connection->open(0, 2, true), 0);
    // A single index that cannot be created does not fail the call: the result stays 0, the log
    // names the index and the others are still created.
    EXPECT_EQ(connection->createSortIndexes(), 0);
    EXPECT_NE(log.errors().find("Cannot create sort index IX_SORTINDEX24"), std::string::npos);
    // 24 indexes less the one that failed.
    EXPECT_EQ(sqliteValue(file, "select count(*) from sqlite_master where name like 'IX_SORTINDEX%'"), "23");
}

// A database of an earlier version holds sort indexes that repeat a key of
// their table. Opening it for writing drops them and nothing else; a
// read-only open leaves the file alone. SQLite then finds the rows by the
// keys, and the file stays whole and of the same schema version.
TEST_F(FullText, AnOpenForWritingDropsTheSortIndexesThatRepeatAKey)
{
    // The open itself does the dropping, so the old indexes have to be added while the connection
    // is closed.
    connection->close();
    // Five of the six repeat the leading column of a key. Number 27 is the counter-example: TagID
    // is not the first column of the key of REL_ENT_TAGS, so that index has a use of its own and
    // must survive.
    ASSERT_EQ(sqliteCli(file, "CREATE INDEX IX_SORTINDEX10 ON PATHS(Path);"
                              "CREATE INDEX IX_SORTINDEX13 ON KITCOUNT(EntID);"
                              "CREATE INDEX IX_SORTINDEX15 ON MIDIENTITY(FilenameID);"
                              "CREATE INDEX IX_SORTINDEX26 ON REL_ENT_KITS(EntID);"
                              "CREATE INDEX IX_SORTINDEX28 ON REL_ENT_TAGS(EntID);"
                              "CREATE INDEX IX_SORTINDEX27 ON REL_ENT_TAGS(TagID);"),
              "");
    const std::string listing = "select group_concat(name, ' ') from (select name from sqlite_master where name like "
                                "'IX_SORTINDEX%' order by name)";
    const std::string version = sqliteValue(file, "PRAGMA user_version");
    // The first argument 1 opens the file read-only; all six names must still be there afterwards.
    // The open with 0 further down is the one that drops.
    ASSERT_EQ(connection->open(1, 0, true), 0);
    connection->close();
    EXPECT_EQ(sqliteValue(file, listing),
              "IX_SORTINDEX10 IX_SORTINDEX13 IX_SORTINDEX15 IX_SORTINDEX26 IX_SORTINDEX27 IX_SORTINDEX28");
    ASSERT_EQ(connection->open(0, 0, true), 0);
    connection->close();
    EXPECT_EQ(sqliteValue(file, listing), "IX_SORTINDEX27");
    EXPECT_EQ(sqliteValue(file, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqliteValue(file, "PRAGMA user_version"), version);
    // Each lookup goes with the part of SQLite's query plan that must appear. The sqlite_autoindex
    // names are those SQLite gives to the indexes behind UNIQUE and PRIMARY KEY constraints;
    // KITCOUNT needs none because EntID is its rowid.
    const struct
    {
        const char* lookup;
        const char* plan;
    } lookups[] = {
        {"SELECT TagID FROM REL_ENT_TAGS WHERE EntID = 3", "sqlite_autoindex_REL_ENT_TAGS_1 (EntID=?)"},
        {"SELECT KitID FROM REL_ENT_KITS WHERE EntID = 3", "sqlite_autoindex_REL_ENT_KITS_1 (EntID=?)"},
        {"SELECT ID FROM MIDIENTITY WHERE FilenameID = 3", "sqlite_autoindex_MIDIENTITY_1 (FilenameID=?)"},
        {"SELECT ID FROM PATHS WHERE Path = 'x'", "sqlite_autoindex_PATHS_1 (Path=?)"},
        {"SELECT KitCount FROM KITCOUNT WHERE EntID = 3", "INTEGER PRIMARY KEY (rowid=?)"},
    };
    // EXPLAIN QUERY PLAN plans the lookup without running it, so no row has to match 3 or 'x'.
    for (const auto& l : lookups)
        EXPECT_NE(sqliteCli(file, std::string("EXPLAIN QUERY PLAN ") + l.lookup + ";").find(l.plan), std::string::npos)
            << l.lookup << ": " << sqliteCli(file, std::string("EXPLAIN QUERY PLAN ") + l.lookup + ";");
    // Opened again so that TearDown closes an open connection.
    ASSERT_EQ(connection->open(0, 0, true), 0);
}

TEST(FullTextRefresh, RewritesTheNamedGroovesAndTheFoldersBelowAPrefixOnly)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("folders.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    // Folders that a substring or case-blind match would mix up.
    ASSERT_EQ(sqliteCli(file,
                        "INSERT INTO LIBRARY(Name, FormattedName, Version, Path) VALUES('L', 'L', '1', 'L');"
                        "INSERT INTO PATHS(ID, Path) VALUES(1, 'Rock/'), (2, 'Rock/Slow/'), (3, 'Rockabilly/'),"
                        "(4, 'rock/'), (5, 'Jazz/'), (6, 'It''s Rock/');"
                        "INSERT INTO FILENAMES(ID, Name) VALUES(1, 'a.mid');"
                        "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, Tempo, TimeSigID, "
                        "ResolutionID, GenreID) SELECT ID, 'g', 1, ID, 1, 100 + ID, 3, 3, 1 FROM PATHS;"),
              "");
    // The first documents are built before any tag exists, so all six read "all l1 s3 r3 g1". No
    // power hand is stored, hence no p word.
    GrooveSearchData(connection).rebuild();
    // Tag 2 goes to every groove and so marks the rewritten documents: with t2 a document was
    // refreshed, without it the old text still stands.
    ASSERT_EQ(sqliteCli(file, "INSERT INTO REL_ENT_TAGS SELECT ID, 2, 0 FROM MIDIENTITY; UPDATE MIDIENTITY SET "
                              "Tempo = 300 WHERE ID = 5;"),
              "");

    LogCapture log;
    FullTextRefresh changes;
    changes.grooveIds = {5, 5, 77};   // 77: no such groove
    // "Rock" has no slash at its end and still has to mean the folder Rock/ and those below it,
    // not Rockabilly/ or rock/. The quotes in the other two must reach the database as plain text;
    // the last one names no folder and must match none.
    changes.folderPrefixes = {"Rock", "It's Rock/", "x' OR 1=1 --"};
    GrooveSearchData(connection).refresh(changes);
    // Grooves 1 and 2 come in through "Rock", 5 through its id and 6 through "It's Rock/". Grooves
    // 3 and 4 keep their old text, and the repeated 5 and the unknown 77 add no row.
    EXPECT_EQ(sqliteCli(file, "select docid, content from ent_fts order by docid"),
              "1|all l1 s3 r3 g1 t2\n2|all l1 s3 r3 g1 t2\n3|all l1 s3 r3 g1\n4|all l1 s3 r3 g1\n"
              "5|all l1 s3 r3 g1 t2\n6|all l1 s3 r3 g1 t2\n");
    EXPECT_EQ(sqliteValue(file, "select maxTempo from RANGES"), "300");
    EXPECT_EQ(dbtest::oracle("derived", file), "ok\n");
    EXPECT_EQ(log.errors(), "");

    // An empty list writes no document but recomputes the other tables.
    ASSERT_EQ(sqliteCli(file, "DELETE FROM REL_ENT_TAGS WHERE EntID = 1; UPDATE MIDIENTITY SET Tempo = 40 WHERE ID = 3;"
                              "INSERT INTO KITPIECES(ID, Name) VALUES(1, 'Kick');"
                              "INSERT INTO REL_ENT_KITS VALUES(3, 1);"),
              "");
    GrooveSearchData(connection).refresh({});
    // The tag was deleted, yet t2 is still in the document, which shows that it was not rewritten.
    EXPECT_EQ(sqliteValue(file, "select content from ent_fts where docid = 1"), "all l1 s3 r3 g1 t2");
    // The new tempo of groove 3 is the lowest, so minTempo falls to 40. KITCOUNT has a row for
    // groove 3 alone, as grooves without kit pieces get none.
    EXPECT_EQ(sqliteCli(file, "select minTempo from RANGES; select * from KITCOUNT"), "40\n3|1\n");
    connection.close();
}
