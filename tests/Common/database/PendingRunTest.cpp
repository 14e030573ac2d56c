// Pending statements: runs in the foreground and in the background, the
// refusal while a background run is active, row limits, and runs that apply
// completely or not at all.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include <sqlite3.h>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "foundation/FileSystem.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"
#include "foundation/Stopwatch.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// SQL function gate(): blocks the statement that calls it until the test
// opens the gate, so a background run is known to be in progress.
class Gate
{
public:
    // The Gate itself is handed to SQLite as the function's user data and no destructor is
    // registered, so the object must stay alive for as long as a statement may call gate().
    void install(sqlite3* db)
    {
        sqlite3_create_function_v2(db, "gate", 0, SQLITE_UTF8, this, &Gate::call, nullptr, nullptr, nullptr);
    }
    bool waitEntered()
    {
        std::unique_lock lock(lock_);
        // The predicate tests entered_, so a statement that reached the gate before this call is
        // noticed too. The result is false when none arrives within 20 seconds.
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return entered_; });
    }
    void open()
    {
        std::lock_guard lock(lock_);
        // The flag is never reset: a gate() call that comes after open() passes straight through,
        // and an open() that comes first is not lost.
        open_ = true;
        changed_.notify_all();
    }

private:
    static void call(sqlite3_context* context, int, sqlite3_value**)
    {
        auto* gate = static_cast<Gate*>(sqlite3_user_data(context));
        std::unique_lock lock(gate->lock_);
        gate->entered_ = true;
        gate->changed_.notify_all();
        // Waiting releases lock_, which waitEntered() and open() need from the test's thread.
        // There is no time limit here, so the statement ends only once the test calls open().
        gate->changed_.wait(lock, [gate] { return gate->open_; });
        sqlite3_result_int(context, 1);
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// Polls up to 2000 times with 10 ms between, about 20 seconds. The condition is evaluated once
// more for the result, even after it has held, so it must be repeatable without side effects.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        sleepMs(10);
    return done();
}

class PendingRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.file("user.db");
        connection = std::make_unique<SQLMidiConnection>(file, nullptr);
        // A fatal failure here keeps the test body from running, so the tests can use the
        // connection without checking it again.
        ASSERT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
    }
    void TearDown() override
    {
        if (connection)
            connection->close();
    }
    // Reads the file through sqliteValue instead of the fixture's connection, so rows of an
    // uncommitted transaction do not count. The condition is pasted in as SQL text, its default
    // "1" matches every row, and the count comes back as text.
    std::string count(const std::string& table, const std::string& where = "1")
    {
        return sqliteValue(file, "SELECT count(*) FROM " + table + " WHERE " + where);
    }

    // Declared before the connection and therefore destroyed after it.
    testsupport::TempDir dir;
    std::string file;
    std::unique_ptr<SQLMidiConnection> connection;
};

}  // namespace

TEST_F(PendingRunTest, WritesQueuedDuringABackgroundRunWaitForTheNextRun)
{
    Gate gate;
    gate.install(connection->handle());
    // The run stays inside this one statement until the gate opens, which makes the refusals below
    // independent of timing.
    connection->setPendingSql("SELECT gate();");
    ASSERT_EQ(connection->runPendingSql(true), 0);
    ASSERT_TRUE(gate.waitEntered());
    EXPECT_TRUE(connection->isExecuting());

    connection->appendPendingStatement("INSERT INTO GENRE(Name) values(?);", {"Jazz"});
    // Foreground and background runs are both refused while the first is active, and a refusal
    // leaves the queued INSERT where it is.
    EXPECT_EQ(connection->runPendingSql(false), SQLConnection::kRefusedBusy);
    EXPECT_EQ(connection->runPendingSql(true), SQLConnection::kRefusedBusy);
    EXPECT_EQ(connection->pendingStatementCount(), 1u);

    gate.open();
    ASSERT_TRUE(waitFor([&] { return connection->resultsReady.load(); }));
    EXPECT_FALSE(connection->isExecuting());
    // The single row is that of SELECT gate(). The INSERT appended meanwhile did not join the run,
    // so it is still pending and the table lacks it until the next run.
    EXPECT_EQ(connection->resultRows.size(), 1u);
    EXPECT_EQ(connection->pendingStatementCount(), 1u);
    EXPECT_EQ(count("GENRE", "Name='Jazz'"), "0");

    EXPECT_EQ(connection->runPendingSql(false), 0);
    EXPECT_EQ(count("GENRE", "Name='Jazz'"), "1");
    EXPECT_EQ(connection->pendingStatementCount(), 0u);
}

TEST_F(PendingRunTest, RowLimitKeepsExactlyThatManyRows)
{
    // Thirty rows against a limit of 10, so that the limit really cuts the result short.
    for (int i = 0; i < 30; ++i)
        connection->appendPendingStatement("INSERT INTO HEADER(Name) values(?);", {"Header " + std::to_string(i)});
    ASSERT_EQ(connection->runPendingSql(false), 0);

    for (bool bound : {false, true})
    {
        SCOPED_TRACE(bound ? "bound statement" : "text");
        LogCapture log;
        // Set anew in each pass, because the run before has put it back to 0.
        connection->rowLimit = 10;
        if (bound)
            connection->appendPendingStatement("SELECT Name FROM HEADER WHERE Name LIKE ?;", {"Header%"});
        else
            connection->setPendingSql("SELECT Name FROM HEADER;");
        EXPECT_EQ(connection->runPendingSql(false), 0);
        EXPECT_EQ(connection->resultRows.size(), 10u);
        EXPECT_EQ(connection->rowLimit, 0);   // the limit held for one run
        EXPECT_EQ(log.errors(), "");
    }
}

TEST_F(PendingRunTest, FailingStatementRollsBackTheWholeRun)
{
    LogCapture log;
    connection->appendPendingSql("INSERT INTO PATHS(Path) values('Rock/Verse');");
    // The failing statement stands in the middle: the insert before it has to be undone, and the
    // one after it must not be stored either.
    connection->appendPendingSql("INSERT INTO MIDIENTITY(Name, PathID) values('orphan', 999);");   // no such path
    connection->appendPendingSql("INSERT INTO PATHS(Path) values('Rock/Chorus');");
    EXPECT_EQ(connection->runPendingSql(false), SQLITE_CONSTRAINT);
    EXPECT_EQ(count("PATHS"), "0");
    EXPECT_EQ(count("MIDIENTITY"), "0");
    EXPECT_EQ(log.errors(), "");
    // Nonzero means autocommit is on, so the failed run left no transaction open.
    EXPECT_NE(sqlite3_get_autocommit(connection->handle()), 0);
    EXPECT_EQ(connection->pendingStatementCount(), 0u);
}

TEST_F(PendingRunTest, FailingUnitRollsBackAloneAndIsCounted)
{
    for (const char* folder : {"A", "B", "C"})
    {
        // Each folder is a unit of two inserts. In B the path goes in first and the orphan then
        // breaks the foreign key, so B's path must vanish again while A and C keep both their
        // rows.
        connection->beginPendingUnit();
        connection->appendPendingStatement("INSERT INTO PATHS(Path) values(?);", {folder});
        const bool broken = std::string(folder) == "B";
        connection->appendPendingSql(broken ? "INSERT INTO MIDIENTITY(Name, PathID) values('orphan', 999);"
                                            : "INSERT INTO HEADER(Name) values('" + std::string(folder) + "');");
        connection->endPendingUnit();
    }
    // The run reports the failed unit's code although the other two units were committed.
    EXPECT_EQ(connection->runPendingSql(false), SQLITE_CONSTRAINT);
    EXPECT_EQ(connection->lastFailedUnitCount(), 1);
    EXPECT_EQ(sqliteCli(file, "SELECT Path FROM PATHS ORDER BY Path"), "A\nC\n");
    EXPECT_EQ(sqliteCli(file, "SELECT Name FROM HEADER ORDER BY Name"), "A\nC\n");
    EXPECT_NE(sqlite3_get_autocommit(connection->handle()), 0);
}

TEST_F(PendingRunTest, BoundValuesNeverBecomeStatementText)
{
    LogCapture log;
    // Pasted into a quoted literal, this text would close the literal and empty the table. Bound,
    // it has to come back unchanged as a name.
    const std::string hostile = "x'); DELETE FROM LIBRARY; --";
    connection->appendPendingStatement("INSERT INTO LIBRARY(Name, FormattedName, Version, Path) values(?,?,?,?);",
                                       {hostile, hostile, "1.0", "/libs/a"});
    ASSERT_EQ(connection->runPendingSql(false), 0);
    const std::string id = sqliteValue(file, "SELECT ID FROM LIBRARY");
    connection->appendLibraryParent(id, hostile);
    // The refusal queues nothing that fails: the run below still returns 0, the library row stays,
    // and the log holds the one message.
    connection->appendDeleteById("LIBRARY", "1 OR 1=1");   // refused: not a row id
    ASSERT_EQ(connection->runPendingSql(false), 0);

    EXPECT_EQ(sqliteCli(file, "SELECT Name FROM LIBRARY"), hostile + "\n");
    EXPECT_EQ(sqliteCli(file, "SELECT LibraryID, ParentKey FROM LIBRARY_PARENTS"), id + "|" + hostile + "\n");
    EXPECT_EQ(log.errors(), "Not a row id of LIBRARY: '1 OR 1=1'\n");
}

TEST_F(PendingRunTest, ExecuteQueueAppliesAllOrNothingAndClosesItsSavepoint)
{
    // Counts the evaluations of tick(), which shows whether the third query ran at all; its
    // missing row alone could also be the work of a rollback.
    int ticks = 0;
    sqlite3_create_function_v2(
        connection->handle(), "tick", 0, SQLITE_UTF8, &ticks,
        [](sqlite3_context* context, int, sqlite3_value**) {
            ++*static_cast<int*>(sqlite3_user_data(context));
            sqlite3_result_int(context, 1);
        },
        nullptr, nullptr, nullptr);

    EXPECT_EQ(connection->executeQueue(), 0);   // empty queue
    EXPECT_NE(sqlite3_get_autocommit(connection->handle()), 0);

    connection->queueQuery(std::make_unique<SQLQuery>("INSERT INTO PATHS(Path) values(?)", std::string("first")));
    // There is no such table, so the queue stops here. The first path is rolled back, the third
    // query is never run, and the queue is left empty.
    connection->queueQuery(std::make_unique<SQLQuery>("INSERT INTO NOWHERE values(1)"));
    connection->queueQuery(std::make_unique<SQLQuery>("INSERT INTO PATHS(Path) SELECT 'third' WHERE tick()"));
    EXPECT_EQ(connection->executeQueue(), SQLITE_ERROR);
    EXPECT_EQ(connection->queuedQueryCount(), 0u);
    EXPECT_EQ(ticks, 0);
    EXPECT_NE(sqlite3_get_autocommit(connection->handle()), 0);
    EXPECT_EQ(count("PATHS"), "0");

    // A later run commits on its own: nothing of the failed queue rides along.
    connection->appendPendingSql("INSERT INTO PATHS(Path) values('later');");
    EXPECT_EQ(connection->runPendingSql(false), 0);
    EXPECT_EQ(sqliteCli(file, "SELECT Path FROM PATHS"), "later\n");
}

TEST(PendingRunJournal, FailedReleaseLeavesNoTransactionOpen)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("library.db");
    dbtest::sqliteCli(file, "CREATE TABLE t(x); INSERT INTO t VALUES(0);");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 1, true), 0);   // read-only flow: rollback journal
    connection.logErrors = false;

    // A reader's shared lock stops the commit that RELEASE would make.
    {
        dbtest::SharedReader reader(file);
        ASSERT_TRUE(reader.reading());
        LogCapture log;
        // Outside a transaction a savepoint opens one, so releasing it is a commit. The INSERT can
        // still run beside the reader, as a rollback journal lets a writer prepare its changes
        // under a shared lock; only the commit needs the reader gone.
        ASSERT_EQ(connection.savepoint("Work"), 0);
        SQLQuery insert("INSERT INTO t VALUES(1)");
        ASSERT_EQ(insert.execute(&connection, nullptr, nullptr), 0);
        EXPECT_EQ(connection.release("Work"), SQLITE_BUSY);
        // SQLite itself keeps the transaction open when such a RELEASE is busy, so release() has
        // to roll back. Otherwise the later insert would join the old transaction.
        EXPECT_NE(sqlite3_get_autocommit(connection.handle()), 0);
        EXPECT_NE(log.errors().find("RELEASE Work"), std::string::npos);
    }

    SQLQuery later("INSERT INTO t VALUES(2)");
    EXPECT_EQ(later.execute(&connection, nullptr, nullptr), 0);
    connection.close();
    // Value 1 went with the failed release; 2 was committed by itself.
    EXPECT_EQ(dbtest::sqliteCli(file, "SELECT x FROM t"), "0\n2\n");
}

TEST_F(PendingRunTest, DropSchemaWithoutRecreationLeavesAnEmptyConsistentFile)
{
    connection->appendPendingSql("INSERT INTO PATHS(Path) values('Rock');");
    ASSERT_EQ(connection->runPendingSql(false), 0);
    EXPECT_EQ(connection->dropSchema(false), 0);
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM sqlite_master"), "0");
    EXPECT_EQ(sqliteValue(file, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqliteValue(file, "PRAGMA foreign_keys"), "0");   // the program's own connection
    // The connection still answers version 4 although the file has no tables left.
    EXPECT_EQ(connection->getSchemaVersion(), 4);

    ASSERT_EQ(connection->open(0, 0, true), 0);   // the provider reopens: schema back, old rows gone
    EXPECT_EQ(count("PATHS"), "0");
    EXPECT_EQ(count("TAGS"), "12");
}

TEST_F(PendingRunTest, RecreatedFileNeverReplaysTheOldWriteAheadLog)
{
    for (int i = 0; i < 50; ++i)
        connection->appendPendingStatement("INSERT INTO GENRE(Name) values(?);", {"Old " + std::to_string(i)});
    ASSERT_EQ(connection->runPendingSql(false), 0);
    // A second reader keeps the log from being checkpointed and removed at close.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &reader), SQLITE_OK);
    // Opening alone does not touch the file; this query makes the reader really use the database
    // and its log.
    ASSERT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM GENRE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(fileExists(file + "-wal"));
    // The test proves something only if the old rows are in a log that could be replayed.
    ASSERT_NE(testsupport::readFile(file + "-wal").size(), 0u);

    EXPECT_EQ(connection->dropSchema(true), 0);
    // Closed before the reader on purpose: the last connection to close would checkpoint the log
    // and remove it.
    connection->close();
    sqlite3_close(reader);

    EXPECT_EQ(sqliteValue(file, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(count("GENRE", "Name LIKE 'Old%'"), "0");
    // The one genre left is the row that the recreated schema brings along.
    EXPECT_EQ(sqliteCli(file, "SELECT Name FROM GENRE"), "Any\n");
    EXPECT_EQ(sqliteValue(file, "PRAGMA user_version"), "4");
}
