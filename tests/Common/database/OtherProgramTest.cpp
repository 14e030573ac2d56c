// A groove database open in this process while another program (the sqlite3
// program, a process of the test's own; another instance of ours in real
// use) opens, reads, writes and locks the same file: every write of ours
// must survive, whatever else this process did with the file meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <sqlite3.h>

#include "tests/Common/database/DatabaseTestSupport.h"
#include "tests/Common/database/OtherProcess.h"
#include "foundation/FileSystem.h"
#include "database/GrooveEditWriting.h"
#include "database/SQLFavoriteConnection.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLiteLockWait.h"

namespace {

// One write through the connection's pending run; its result code.
int addGenre(SQLConnection& connection, const std::string& name)
{
    connection.setPendingStatement("INSERT INTO GENRE(Name) VALUES(?)", {name});
    return connection.executePendingSql();
}

std::string genres(const std::string& file)
{
    return dbtest::sqliteValue(file, "SELECT group_concat(Name, ',') FROM (SELECT Name FROM GENRE WHERE Name LIKE "
                                     "'w%' ORDER BY Name)");
}

// A user's edit (a groove's favourite mark) and, in the same run, a statement
// that is none; the run's code.
int markFavourite(SQLMidiConnection& connection, const std::string& id, const std::string& genre)
{
    connection.buildUpdateStatement("MIDIENTITY", "Favorite", "1", "ID", id, true);
    connection.appendPendingStatement("INSERT INTO GENRE(Name) VALUES(?)", {genre});
    return connection.executePendingSql();
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A user database with grooves 1 to 20 and no favourite.
std::string grooveFile(const testsupport::TempDir& dir)
{
    const std::string file = dir.file("user.db");
    EXPECT_TRUE(dbtest::makeGrooveDatabase(file, 20, 1, 2, 7));
    dbtest::sqliteValue(file, "UPDATE MIDIENTITY SET Favorite = 0");
    return file;
}

}  // namespace

TEST(OtherProgram, ReadingBesideOurConnectionsLosesNoWrite)
{
    // What this process does with the file between its first write and the
    // other program's read.
    struct Case
    {
        const char* name;
        bool keepsSecond;
        std::function<std::unique_ptr<SQLMidiConnection>(SQLMidiConnection&)> meanwhile;
    };
    const Case cases[] = {
        {"nothing", false, [](SQLMidiConnection&) { return nullptr; }},
        {"a second connection opened and kept", true,
         [](SQLMidiConnection& first) { return first.cloneConnection(0); }},
        {"a read-only connection opened and closed", false,
         [](SQLMidiConnection& first) {
             SQLMidiConnection reader(first.filePath(), nullptr);
             EXPECT_EQ(reader.open(1, 1, true), 0);
             reader.close();
             return nullptr;
         }},
        {"the file's existence checked", false,
         [](SQLMidiConnection& first) {
             EXPECT_TRUE(fileExists(first.filePath()));
             return nullptr;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string file = dir.file("user.db");
        {
            SQLMidiConnection connection(file, nullptr);
            ASSERT_EQ(connection.open(0, 0, true), 0);
            ASSERT_EQ(addGenre(connection, "w1"), 0);
            std::unique_ptr<SQLMidiConnection> second = c.meanwhile(connection);
            EXPECT_EQ(genres(file), "w1");
            ASSERT_EQ(addGenre(connection, "w2"), 0);
            if (second)
            {
                ASSERT_EQ(addGenre(*second, "w3"), 0);
                second->close();
            }
            EXPECT_EQ(genres(file), c.keepsSecond ? "w1,w2,w3" : "w1,w2");
            // The other program writes too, as a second instance of ours would.
            dbtest::sqliteCli(file, "INSERT INTO GENRE(Name) VALUES('w5')");
            ASSERT_EQ(addGenre(connection, "w4"), 0);
            connection.close();
        }
        EXPECT_EQ(genres(file), c.keepsSecond ? "w1,w2,w3,w4,w5" : "w1,w2,w4,w5");
        SQLMidiConnection fresh(file, nullptr);
        ASSERT_EQ(fresh.open(0, 0, true), 0);
        EXPECT_EQ(fresh.getSchemaVersion(), SQLConnection::kSchemaVersion);
        fresh.close();
        EXPECT_EQ(dbtest::sqliteValue(file, "PRAGMA integrity_check"), "ok");
    }
}

TEST(OtherProgram, AWriteWaitsForAnotherProgramsLockAsLongAsItsThreadMay)
{
    // The other program holds the write lock for holdMs. On the editor's
    // thread a write waits a quarter of a second, then its edit is kept
    // (and the statement that is none is dropped with the run); a worker
    // waits the hold out.
    struct Case
    {
        const char* name;
        int holdMs;
        int threadWaitMs;
        bool written;
        double leastMs, mostMs;
    };
    const Case cases[] = {
        {"a short hold on the editor's thread", 150, groovedb::kInteractiveLockWaitMs, true, 0, 2000},
        {"a long hold on the editor's thread", 2000, groovedb::kInteractiveLockWaitMs, false,
         groovedb::kInteractiveLockWaitMs - 20, 1500},
        {"a long hold on a worker", 1500, groovedb::kWorkerLockWaitMs, true, 1000, 4500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string file = grooveFile(dir);
        SQLMidiConnection connection(file, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        dbtest::OtherProcess other([&](const auto& ready) { return dbtest::holdWriteLock(file, c.holdMs, ready); });
        other.go();
        ASSERT_TRUE(other.waitReady(std::chrono::seconds(10)));

        groovedb::LockWaitScope wait(c.threadWaitMs);
        const auto start = std::chrono::steady_clock::now();
        const int code = markFavourite(connection, "3", "w1");
        const double took = millisecondsSince(start);
        EXPECT_GE(took, c.leastMs);
        EXPECT_LT(took, c.mostMs);
        EXPECT_EQ(other.wait(std::chrono::seconds(20)), 0);
        EXPECT_EQ(code, c.written ? SQLITE_OK : SQLITE_BUSY);
        EXPECT_EQ(dbtest::sqliteValue(file, "SELECT Favorite FROM MIDIENTITY WHERE ID = 3"), c.written ? "1" : "0");
        EXPECT_EQ(genres(file), c.written ? "w1" : "");
        const std::vector<SQLConnection::UnwrittenEdit> kept = connection.takeUnwrittenEdits();
        ASSERT_EQ(kept.size(), c.written ? 0u : 1u);
        if (!c.written)
        {
            ASSERT_EQ(kept[0].statements.size(), 1u);
            EXPECT_EQ(kept[0].statements[0].values, (std::vector<std::string> {"1", "3"}));
        }
        connection.close();
    }
}

TEST(OtherProgram, EditsALockKeptBackStayAheadOfTheUsersLaterEdits)
{
    testsupport::TempDir dir;
    const std::string file = grooveFile(dir);
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    {
        dbtest::OtherProcess other([&](const auto& ready) { return dbtest::holdWriteLock(file, 600, ready); });
        other.go();
        ASSERT_TRUE(other.waitReady(std::chrono::seconds(10)));
        ASSERT_EQ(connection.setFavorite("4", "1"), SQLITE_BUSY);
        ASSERT_EQ(other.wait(std::chrono::seconds(20)), 0);
    }
    // The lock is gone, but the star taken off again waits behind the one
    // put on, which is not written yet; a statement that is no edit runs.
    EXPECT_EQ(connection.setFavorite("4", "0"), SQLITE_BUSY);
    connection.setPendingStatement("INSERT INTO GENRE(Name) VALUES('w9')", {});
    EXPECT_EQ(connection.executePendingSql(), SQLITE_OK);
    EXPECT_EQ(genres(file), "w9");
    EXPECT_EQ(dbtest::sqliteValue(file, "SELECT Favorite FROM MIDIENTITY WHERE ID = 4"), "0");
    EXPECT_EQ(connection.waitingEditCount(), 2u);

    // The owner writes them in order on a connection of its own, and
    // settles them: edits are written at once again.
    std::vector<SQLConnection::UnwrittenEdit> kept = connection.takeUnwrittenEdits();
    ASSERT_EQ(kept.size(), 2u);
    int opened = -1;
    const std::unique_ptr<GrooveEditWriting> writer = openGrooveEditWriting(file, nullptr, opened);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(opened, SQLITE_OK);
    for (SQLConnection::UnwrittenEdit& run : kept)
    {
        writer->appendPendingStatements(std::move(run.statements));
        EXPECT_EQ(writer->executePendingSql(), SQLITE_OK);
    }
    writer->close();
    connection.settleEdits(kept.size());
    EXPECT_EQ(dbtest::sqliteValue(file, "SELECT Favorite FROM MIDIENTITY WHERE ID = 4"), "0");
    EXPECT_EQ(connection.setFavorite("5", "1"), SQLITE_OK);
    EXPECT_EQ(dbtest::sqliteValue(file, "SELECT Favorite FROM MIDIENTITY WHERE ID = 5"), "1");
    connection.close();
}

TEST(OtherProgram, AFileThatCannotBeOpenedGivesTheEditWritingNoConnection)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("gone/user.db");
    int opened = 0;
    EXPECT_EQ(openGrooveEditWriting(file, nullptr, opened), nullptr);
    EXPECT_EQ(opened, SQLITE_CANTOPEN);
    EXPECT_FALSE(fileExists(file));
}

TEST(OtherProgram, AnAbortEndsAWorkersWaitForALock)
{
    testsupport::TempDir dir;
    const std::string file = grooveFile(dir);
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    dbtest::OtherProcess other([&](const auto& ready) { return dbtest::holdWriteLock(file, 4000, ready); });
    other.go();
    ASSERT_TRUE(other.waitReady(std::chrono::seconds(10)));
    connection.buildUpdateStatement("MIDIENTITY", "Favorite", "1", "ID", "6", true);
    ASSERT_EQ(connection.runPendingSql(true), 0);   // a worker, which may wait five seconds
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    connection.abortAndWait();
    EXPECT_LT(millisecondsSince(start), 2000.0);
    EXPECT_EQ(connection.takeUnwrittenEdits().size(), 1u);
    connection.close();
}

TEST(OtherProgram, TwoProgramsStoringFavouritesInOneFavouritesFileLoseNone)
{
    // Each stores 300 favourites in batches of 10, while a third reads the
    // file for a while (a rollback journal: commits wait for it).
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db_fav");
    {
        SQLFavoriteConnection create(file);
        ASSERT_EQ(create.open(0, 0, false), 0);
        create.close();
    }
    const auto store = [&](const std::string& who) {
        // As the provider's worker, which opens the files and writes them.
        groovedb::LockWaitScope wait(groovedb::kWorkerLockWaitMs);
        SQLFavoriteConnection favourites(file);
        if (favourites.open(0, 0, false) != 0)
            return 30;
        for (int batch = 0; batch < 30; ++batch)
        {
            std::vector<FavoriteEntry> entries;
            for (int i = 0; i < 10; ++i)
                entries.push_back({who + "/", std::to_string(batch * 10 + i) + ".mid", "_MRV2MIDI_1", 0});
            if (favourites.addFavorites(std::move(entries)) != 0)
                return 31;
        }
        favourites.close();
        return 0;
    };
    dbtest::OtherProcess first([&](const auto&) { return store("first"); });
    dbtest::OtherProcess second([&](const auto&) { return store("second"); });
    dbtest::OtherProcess reader([&](const auto& ready) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return dbtest::holdReadLock(file, 400, ready);
    });
    first.go();
    second.go();
    reader.go();
    EXPECT_EQ(reader.wait(std::chrono::seconds(30)), 0);
    EXPECT_EQ(first.wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(second.wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(dbtest::sqliteValue(file, "SELECT count(*) FROM FAVORITES"), "600");
    EXPECT_EQ(dbtest::sqliteValue(file, "PRAGMA integrity_check"), "ok");
    // The file keeps the journal its peers and older versions read.
    EXPECT_EQ(dbtest::sqliteValue(file, "PRAGMA journal_mode"), "delete");

    // A lock that outlasts the wait: nothing of the list is stored, and the
    // caller hears it.
    dbtest::OtherProcess other([&](const auto& ready) { return dbtest::holdWriteLock(file, 1500, ready); });
    other.go();
    ASSERT_TRUE(other.waitReady(std::chrono::seconds(10)));
    SQLFavoriteConnection favourites(file);
    ASSERT_EQ(favourites.open(0, 0, true), 0);
    std::vector<FavoriteEntry> late;
    for (int i = 0; i < 5; ++i)
        late.push_back({"late/", std::to_string(i) + ".mid", "_MRV2MIDI_1", 0});
    EXPECT_EQ(favourites.addFavorites(late), SQLITE_BUSY);
    EXPECT_EQ(other.wait(std::chrono::seconds(20)), 0);
    EXPECT_EQ(dbtest::sqliteValue(file, "SELECT count(*) FROM FAVORITES WHERE Path = 'late/'"), "0");
    EXPECT_EQ(favourites.addFavorites(late), SQLITE_OK);
    EXPECT_EQ(dbtest::sqliteValue(file, "SELECT count(*) FROM FAVORITES WHERE Path = 'late/'"), "5");
    favourites.close();

    // An integrity check that a lock keeps out for longer than the wait says
    // nothing of the file: the open is refused as busy, never as damaged.
    dbtest::OtherProcess exclusive([&](const auto& ready) { return dbtest::holdLock(file, "BEGIN EXCLUSIVE", 1500, ready); });
    exclusive.go();
    ASSERT_TRUE(exclusive.waitReady(std::chrono::seconds(10)));
    SQLFavoriteConnection checked(file);
    EXPECT_EQ(checked.open(0, 0, false), SQLITE_BUSY);
    EXPECT_TRUE(checked.checkMetLock());
    EXPECT_EQ(exclusive.wait(std::chrono::seconds(20)), 0);
    EXPECT_EQ(checked.open(0, 0, false), 0);
    EXPECT_FALSE(checked.checkMetLock());
    checked.close();
}
