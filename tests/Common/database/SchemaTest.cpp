// The file format of groove databases and favourites files, read back by the
// sqlite3 program and compared with hand-written schema texts.
#include <gtest/gtest.h>

#include <string>

#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLFavoriteConnection.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// Reads an expected schema from the test data folder. It is compared with the output of .schema as
// a whole text, so the spacing and order of the statements count as well as their content.
std::string golden(const char* name)
{
    return testsupport::readFile(std::string(MAROVIA_TEST_DATA_DIR) + "/" + name);
}

// Fetches five counts with one query as one text, in the order tag groups, tags, genres,
// resolutions and time signatures. A mismatch such as 2 13 1 8 12 then shows at once that the tags
// differ.
std::string defaultRowCounts(const std::string& file)
{
    return sqliteValue(file, "SELECT (SELECT count(*) FROM TAGGROUP) || ' ' || (SELECT count(*) FROM TAGS) || ' ' || "
                             "(SELECT count(*) FROM GENRE) || ' ' || (SELECT count(*) FROM RESOLUTION) || ' ' || "
                             "(SELECT count(*) FROM TIMESIGS)");
}

}  // namespace

TEST(GrooveSchema, NewFileMatchesTheWrittenSchemaAndStartsWithItsDefaultRows)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db");
    {
        // The inner scope closes and destroys the connection before the sqlite3 program looks at
        // the file, so the checks see what was left on disk.
        SQLMidiConnection connection(file, nullptr);
        ASSERT_EQ(connection.open(0, 0, false), 0) << connection.lastError();
        SQLQuery mode("PRAGMA journal_mode");
        std::vector<ResultRow> rows;
        ASSERT_EQ(mode.execute(&connection, &rows, nullptr), 0);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].values[0], "wal");
        connection.close();
    }
    EXPECT_EQ(sqliteCli(file, ".schema"), golden("groove_schema_v4.sql"));
    EXPECT_EQ(sqliteValue(file, "PRAGMA user_version"), "4");
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM pragma_table_info('MIDINOW_MAT')"), "111");
    EXPECT_EQ(defaultRowCounts(file), "2 12 1 8 12");
    EXPECT_EQ(sqliteCli(file, "PRAGMA foreign_key_check"), "");
    // Every default tag sits in its own group.
    EXPECT_EQ(sqliteCli(file, "SELECT g.Name, count(*) FROM TAGS t JOIN TAGGROUP g ON t.GroupID=g.ID "
                              "GROUP BY g.Name ORDER BY g.Name"),
              "Play Style|1\nType|11\n");

    // A second open adds no row and leaves the stored version alone.
    sqliteCli(file, "PRAGMA user_version = 3");
    {
        SQLMidiConnection connection(file, nullptr);
        ASSERT_EQ(connection.open(0, 0, false), 0) << connection.lastError();
        connection.close();
    }
    EXPECT_EQ(defaultRowCounts(file), "2 12 1 8 12");
    // The version was set to 3 from outside just before the second open. A 4 here would mean that
    // opening an existing file stamps it again.
    EXPECT_EQ(sqliteValue(file, "PRAGMA user_version"), "3");
    EXPECT_EQ(sqliteCli(file, ".schema"), golden("groove_schema_v4.sql"));

    // Before a file is handed on it leaves the write-ahead log.
    SQLMidiConnection handOver(file, nullptr);
    // SQLite can leave the write-ahead log only while no other connection has the file open, so
    // the earlier connections have to be closed by now.
    ASSERT_EQ(handOver.open(0, 2, true), 0);
    EXPECT_TRUE(handOver.setJournalModeDelete());
    handOver.close();
    // Asked from another process: the journal mode of a write-ahead file is stored in the file
    // itself, so delete here proves that the change has lasted beyond the connection.
    EXPECT_EQ(sqliteValue(file, "PRAGMA journal_mode"), "delete");
}

TEST(GrooveSchema, DefaultTagsJoinTheTypeGroupByNameWhateverItsId)
{
    // A library database written elsewhere: its 'Type' group is not id 1.
    testsupport::TempDir dir;
    const std::string file = dir.file("library.db");
    // Builds the tables without the default rows, so the open below finds a file with the right
    // schema but must still add its tags.
    sqliteCli(file, golden("groove_schema_v4.sql"));
    sqliteCli(file, "INSERT INTO TAGGROUP(ID, Name, IsFactory) VALUES(1, 'Moods', 0), (5, 'Type', 1);");

    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, false), 0) << connection.lastError();
    connection.close();

    // 11 of the 12 default tags belong to Type and must follow the name to group 5. Group 1, which
    // has another name here, stays empty.
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM TAGS WHERE GroupID=5"), "11");
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM TAGS WHERE GroupID=1"), "0");
    // The twelfth tag goes to the other group, which did not exist and got its id during the open.
    // The id is looked up by name because no fixed value is promised.
    EXPECT_EQ(sqliteValue(file, "SELECT GroupID FROM TAGS WHERE Name='Shuffle'"),
              sqliteValue(file, "SELECT ID FROM TAGGROUP WHERE Name='Play Style'"));
    EXPECT_EQ(sqliteCli(file, "PRAGMA foreign_key_check"), "");
}

TEST(GrooveSchema, ExistingFileWithoutSecondFullTextTableGetsIt)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("old.db");
    sqliteCli(file, golden("groove_schema_v4.sql"));
    // Dropping a full-text table also removes the helper tables SQLite keeps for it, so nothing of
    // it is left when the file is opened.
    sqliteCli(file, "DROP TABLE rel_fts;");

    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, false), 0) << connection.lastError();
    connection.close();
    // The names are compared exactly, so the helper tables, which have longer names, are not
    // counted and 2 means one entry for each table.
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM sqlite_master WHERE name IN ('ent_fts', 'rel_fts')"), "2");
}

TEST(FavoritesSchema, NewFileHoldsFavoritesOnlyInARollbackJournal)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db_fav");
    {
        SQLFavoriteConnection favorites(file);
        ASSERT_EQ(favorites.open(0, 0, false), 0) << favorites.lastError();
        // The fourth member, 7, is not stored: the row read back below has just the folder, the
        // file name and the library name.
        favorites.addFavorites({{"Rock/Verse", "Beat 01.mid", "Library A", 7}});
        favorites.close();
    }
    EXPECT_EQ(sqliteCli(file, ".schema"), golden("favorites_schema.sql"));
    EXPECT_EQ(sqliteValue(file, "PRAGMA journal_mode"), "delete");
    // 0 is what SQLite reports for a file whose version was never set, so favourites files carry
    // no version number.
    EXPECT_EQ(sqliteValue(file, "PRAGMA user_version"), "0");
    EXPECT_EQ(sqliteCli(file, "PRAGMA foreign_key_check"), "");

    // Opening an existing favourites file must neither lose nor repeat its row, nor change its
    // schema.
    SQLFavoriteConnection again(file);
    ASSERT_EQ(again.open(0, 0, false), 0) << again.lastError();
    again.close();
    EXPECT_EQ(sqliteCli(file, "SELECT * FROM FAVORITES"), "Rock/Verse|Beat 01.mid|Library A\n");
    EXPECT_EQ(sqliteCli(file, ".schema"), golden("favorites_schema.sql"));
}

TEST(GrooveSchema, ReadOnlyOpenKeepsARollbackJournalAndWritesNothing)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("library.db");
    // Made by the sqlite3 program, so it starts in a rollback journal and has none of the groove
    // tables. An open that created tables or switched the journal would change it.
    sqliteCli(file, "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    // The whole file is kept as bytes, so even a change in the header alone would show in the
    // comparison at the end.
    const std::string before = testsupport::readFile(file);

    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(1, 1, true), 0) << connection.lastError();
    std::vector<ResultRow> rows;
    SQLQuery mode("PRAGMA journal_mode");
    ASSERT_EQ(mode.execute(&connection, &rows, nullptr), 0);
    EXPECT_EQ(rows.at(0).values.at(0), "delete");
    SQLQuery write("INSERT INTO t VALUES(2)");
    EXPECT_EQ(write.execute(&connection, nullptr, nullptr), 8);   // SQLITE_READONLY
    connection.close();
    EXPECT_EQ(testsupport::readFile(file), before);
}
