// Groove database connections: clones, batches, the update hook, sort-index
// drops and the favourites file.
#include <gtest/gtest.h>

#include <string>

#include <sqlite3.h>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLFavoriteConnection.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLMidiConnectionHelper.h"
#include "database/SQLQuery.h"
#include "foundation/Stopwatch.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// A helper that does nothing: it lets a test pass a real object whose address can be recognised
// later in the clone.
class NoServices : public SQLMidiConnectionHelper
{
public:
    void decodeLoopVelocities(MidiLoop&) override {}
    bool isCodedArticulationHit(int, int) override { return false; }
};

}  // namespace

// Changes the original after it is open, clones it, and checks that the fields came along while
// the SQLite handle did not.
TEST(GrooveConnection, CloneStartsWithTheSameStateOnAHandleOfItsOwn)
{
    testsupport::TempDir dir;
    // Declared before the connection, so it is destroyed after it; the connection and its clone
    // both hold this pointer.
    NoServices services;
    SQLMidiConnection connection(dir.file("user.db"), &services);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    connection.sortColumn = 3;
    connection.sortDescending = 1;
    connection.beatTagId = "1";
    connection.timeSigIdByName[2] = "3";
    // This library exists in memory only and has no row in LIBRARY, so the clone can know it only
    // by taking over the list.
    connection.libraries.push_back({"1", "Library A", "1.0", "Library A", "/libs/a", false, true});

    std::unique_ptr<SQLConnection> copy = connection.clone(0);
    ASSERT_NE(copy, nullptr);
    // clone() returns the base type, and the cast gives access to the groove fields. The
    // unique_ptr above keeps ownership, so this pointer must not be deleted.
    auto* clone = dynamic_cast<SQLMidiConnection*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->sortColumn, 3);
    EXPECT_EQ(clone->sortDescending, 1);
    EXPECT_EQ(clone->beatTagId, "1");
    EXPECT_EQ(clone->timeSigIdByName[2], "3");
    EXPECT_EQ(clone->getLibraryByPath("/libs/a").name, "Library A");
    // An unknown path gives an entry with an empty id, not an error.
    EXPECT_EQ(clone->getLibraryByPath("/libs/b").id, "");
    EXPECT_EQ(clone->helper(), &services);
    EXPECT_NE(clone->handle(), nullptr);
    EXPECT_NE(clone->handle(), connection.handle());

    // The clone sees its own row changes through the hook it installed.
    clone->appendPendingSql("INSERT INTO GENRE(Name) values('Funk');");
    EXPECT_EQ(clone->runPendingSql(false), 0);
    // Read back outside both connections, so the row must have been committed.
    EXPECT_EQ(sqliteValue(dir.file("user.db"), "SELECT count(*) FROM GENRE WHERE Name='Funk'"), "1");
    clone->close();
    connection.close();
}

// The workers' connection: the same state, reads what the writer commits
// after it opened, writes nothing and leaves the file's journal as it was.
TEST(GrooveConnection, CloneForReadingReadsCommitsAndCannotWrite)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    connection.sortColumn = 3;
    connection.beatTagId = "1";
    // Taken before the reader opens, so that the comparison at the end shows whether opening or
    // using it changed the mode.
    const std::string mode = sqliteValue(file, "PRAGMA journal_mode");

    std::unique_ptr<SQLMidiConnection> reader = connection.cloneForReading();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sortColumn, 3);
    EXPECT_EQ(reader->beatTagId, "1");
    EXPECT_NE(reader->handle(), connection.handle());
    // The exact value matters: sqlite3_db_readonly gives 0 for a writable database and -1 for an
    // unknown name.
    EXPECT_EQ(sqlite3_db_readonly(reader->handle(), "main"), 1);

    // Written after the reader was opened, so the count below can be 1 only if the reader sees
    // later commits.
    connection.appendPendingSql("INSERT INTO GENRE(Name) values('Funk');");
    ASSERT_EQ(connection.runPendingSql(false), 0);
    SQLQuery count("SELECT count(*) FROM GENRE WHERE Name='Funk'");
    std::vector<ResultRow> rows;
    ASSERT_EQ(count.execute(reader.get(), &rows, nullptr), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values, std::vector<std::string> {"1"});
    {
        LogCapture log;
        SQLQuery insert("INSERT INTO GENRE(Name) values('Polka')");
        // The failure reaches the caller as SQLite's own code. The log capture is limited to this
        // block, where an error is expected.
        EXPECT_EQ(insert.execute(reader.get(), nullptr, nullptr), SQLITE_READONLY);
    }
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM GENRE WHERE Name='Polka'"), "0");
    EXPECT_EQ(sqliteValue(file, "PRAGMA journal_mode"), mode);
    reader->close();
    connection.close();
}

// A clone that cannot be opened is reported by a null pointer and a log line with the path, so
// callers have to check the pointer.
TEST(GrooveConnection, CloneThatCannotOpenIsNull)
{
    LogCapture log;
    SQLMidiConnection connection("/nonexistent/folder/user.db", nullptr);
    EXPECT_EQ(connection.clone(0), nullptr);
    EXPECT_NE(log.errors().find("Cannot open a second connection to /nonexistent/folder/user.db"), std::string::npos);
    EXPECT_EQ(connection.close(), 1);        // never opened
    // With nothing running there is nothing to wait for, and the call returns 0 even though the
    // connection was never opened.
    EXPECT_EQ(connection.abortAndWait(), 0);
}

TEST(GrooveConnection, UpdateHookReportsRowChangesUnlessSuppressed)
{
    testsupport::TempDir dir;
    SQLMidiConnection connection(dir.file("user.db"), nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    dbtest::RecordingListener listener;
    // The setter returns the listener it replaces: null here, and this listener when it is taken
    // off at the end.
    EXPECT_EQ(connection.setUpdateListener(&listener), nullptr);

    connection.appendPendingSql("INSERT INTO GENRE(Name) values('Funk'); UPDATE GENRE SET Name='Soul' WHERE Name='Funk';");
    ASSERT_EQ(connection.runPendingSql(false), 0);
    // The listener stays installed and only its flag is set, so the delete must run without being
    // recorded.
    listener.suppressCallbacks = true;
    connection.appendPendingSql("DELETE FROM GENRE WHERE Name='Soul';");
    ASSERT_EQ(connection.runPendingSql(false), 0);
    // The numbers in front are SQLite's action codes, 18 for an insert and 23 for an update. The
    // row is 2 because a new file already has the genre Any as its first row. An unsuppressed
    // delete would have added a third entry with code 9.
    EXPECT_EQ(listener.changes, (std::vector<std::string> {"18 GENRE 2", "23 GENRE 2"}));
    EXPECT_EQ(connection.setUpdateListener(nullptr), &listener);
    connection.close();
}

// Starts a query in the background, waits for its rows, and then checks that the connection is
// idle again and can run a query directly.
TEST(GrooveConnection, AsyncQueryDeliversItsRowsThroughTheBatch)
{
    testsupport::TempDir dir;
    SQLMidiConnection connection(dir.file("user.db"), nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    dbtest::RecordingListener listener;
    connection.nextListener = &listener;
    // The pattern is bound to the placeholder and matches names ending in "/8", of which a new
    // file has six.
    SQLQuery query("SELECT Name FROM TIMESIGS WHERE Name LIKE ? ORDER BY ID", std::string("%/8"));
    ASSERT_TRUE(connection.executeQueryAsync(&query, nullptr));
    // Polls for up to 2000 times 10 ms, about 20 seconds, so a run that never finishes fails the
    // test and does not hang it.
    for (int i = 0; i < 2000 && !connection.resultsReady; ++i)
        sleepMs(10);
    ASSERT_TRUE(connection.resultsReady);
    // resultsReady only says that the rows are there; the query is waited for before the
    // connection is expected to be idle.
    query.waitUntilDone();
    EXPECT_FALSE(connection.isExecuting());
    EXPECT_EQ(listener.rows.size(), 6u);
    EXPECT_EQ(listener.doneCount, 1);
    // The listener serves one run only and has to be set again for the next.
    EXPECT_EQ(connection.nextListener, nullptr);
    // A value other than 0 means that no transaction was left open by the batch.
    EXPECT_NE(sqlite3_get_autocommit(connection.handle()), 0);

    // runQuery: the rows land in the connection's own buffer.
    SQLQuery genres("SELECT Name FROM GENRE");
    EXPECT_EQ(connection.runQuery(&genres), 0);
    // One row also shows that nothing of the earlier query is left in the buffer.
    ASSERT_EQ(connection.resultRows.size(), 1u);
    EXPECT_EQ(connection.resultRows[0].values[0], "Any");
    connection.close();
}

TEST(GrooveConnection, SortIndexesAreDroppedInOneSavepoint)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    // Dropping indexes that do not exist counts as success, so callers need not check first.
    EXPECT_EQ(connection.dropSortIndexes(), 0);   // none there yet

    SQLQuery first("CREATE INDEX IX_SORTINDEX0 ON MIDIENTITY(Tempo)");
    // Numbers 0 and 29 lie far apart, so a drop that stopped early would leave this one behind.
    SQLQuery last("CREATE INDEX IX_SORTINDEX29 ON MIDIENTITY(Name)");
    ASSERT_EQ(first.execute(&connection, nullptr, nullptr), 0);
    ASSERT_EQ(last.execute(&connection, nullptr, nullptr), 0);
    EXPECT_EQ(connection.dropSortIndexes(), 0);
    // Outside a transaction a savepoint opens one, so autocommit being back on shows that it was
    // released.
    EXPECT_NE(sqlite3_get_autocommit(connection.handle()), 0);
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'IX_SORTINDEX%'"), "0");

    // Creating a table that exists changes nothing and succeeds.
    EXPECT_EQ(connection.createTable("GENRE", {"Other"}, {"text"}, 1), 0);
    // Still two columns, so the column list passed for the existing table was ignored.
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM pragma_table_info('GENRE')"), "2");
    connection.close();
}

TEST(FavoritesFile, StoresEachTripleOnce)
{
    testsupport::TempDir dir;
    SQLFavoriteConnection favorites(dir.file("user.db_fav"));
    ASSERT_EQ(favorites.open(0, 0, false), 0) << favorites.lastError();
    EXPECT_TRUE(favorites.getFavorites().empty());

    // An entry is identified by path, file name and library path. The second differs from the
    // first only in its number and is dropped, the third differs in its library and stays, so four
    // entries leave three. The last one has quotes and SQL text in its fields, which must be
    // stored as plain data.
    favorites.addFavorites({
        {"Rock/Verse", "Beat 01.mid", "/libs/a", 3},
        {"Rock/Verse", "Beat 01.mid", "/libs/a", 4},   // the same triple
        {"Rock/Verse", "Beat 01.mid", "/libs/b", 0},   // another library
        {"It's/\"quoted\"", "x'); DROP TABLE FAVORITES; --.mid", "", 0},
    });
    const std::vector<FavoriteEntry> stored = favorites.getFavorites();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].libraryPath, "/libs/a");
    // The entry went in with number 3 but comes back with 0, so callers cannot rely on the file to
    // keep the number.
    EXPECT_EQ(stored[0].number, 0);
    EXPECT_EQ(stored[1].libraryPath, "/libs/b");
    EXPECT_EQ(stored[2].path, "It's/\"quoted\"");
    EXPECT_EQ(stored[2].fileName, "x'); DROP TABLE FAVORITES; --.mid");

    favorites.removeAllFavorites();
    EXPECT_TRUE(favorites.getFavorites().empty());
    favorites.close();
}

TEST(FavoritesFile, ReadOnlyOpenOfAMissingFileFails)
{
    testsupport::TempDir dir;
    SQLFavoriteConnection favorites(dir.file("none.db_fav"));
    EXPECT_EQ(favorites.open(1, 0, false), SQLITE_CANTOPEN);
    // sqlite3_open_v2 usually hands out a handle even when it fails, so null here shows that the
    // connection does not keep it.
    EXPECT_EQ(favorites.handle(), nullptr);
}
