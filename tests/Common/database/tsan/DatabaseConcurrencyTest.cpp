// The connection layer under ThreadSanitizer, in repeated rounds: background
// runs interrupted from another thread, aborts during a batch, a connection
// destroyed while its query runs, values rebound under a running query, a
// background groove search aborted from another thread, and the filter
// availability read on a clone while the main connection writes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"
#include "database/SQLSoundsConnection.h"
#include "foundation/Stopwatch.h"
#include "tests/support/TestSupport.h"

namespace {

// The round number also sets how long a test waits before it interrupts, so the rounds sweep
// across the run. With a step of 15 ms, round 0 strikes at once and round 11 after 165 ms.
constexpr int kRounds = 12;

// Long enough to be caught running (a few hundred milliseconds).
const char* const kSlowSelect =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<3000000) SELECT count(*) FROM c";

// A failed open is reported but does not stop the test, and the connection is returned either way.
// The database file lives in dir, so dir has to outlive the connection; the tests declare it first
// for that reason.
std::unique_ptr<SQLMidiConnection> openConnection(const testsupport::TempDir& dir)
{
    auto connection = std::make_unique<SQLMidiConnection>(dir.file("user.db"), nullptr);
    EXPECT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
    return connection;
}

// Runs on the calling thread and gives the count as text. A query that brings no row gives an
// empty string, which differs from "0", so a connection that stopped answering cannot pass for an
// empty table.
std::string pathCount(SQLMidiConnection& connection)
{
    std::vector<ResultRow> rows;
    SQLQuery count("SELECT count(*) FROM PATHS");
    count.execute(&connection, &rows, nullptr);
    return rows.empty() ? "" : rows[0].values[0];
}

// A generated groove database with its search data.
std::string makeGrooves(const testsupport::TempDir& dir, int grooves)
{
    const std::string file = dir.file("grooves.db");
    const auto made = testsupport::runCommand(std::string(testsupport::kPython) + " "
                                              + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/make_groove_db.py")
                                              + " " + testsupport::shellQuote(file) + " --grooves "
                                              + std::to_string(grooves) + " --libraries 5 --folders 8");
    EXPECT_EQ(made.exitCode, 0);
    // The search data is built through a connection of its own, closed before the path is handed
    // out, so the tests start from a finished file that nothing here still holds open.
    SQLMidiConnection connection(file, nullptr);
    EXPECT_EQ(connection.open(0, 0, true), 0);
    EXPECT_EQ(connection.rebuildFullText(), 0);
    connection.close();
    return file;
}

// Counts what reaches it; read only after the run has ended.
class CountingListener : public SQLConnectionCallbackListener
{
public:
    // The counters are plain ints, not atomics. The tests read them after the abort or stop call
    // has returned and its thread is joined; reading them during the run would itself be a data
    // race.
    int onRow(int, const char* const*, const char* const*) override
    {
        ++rows;
        return 0;
    }
    int collectRow(void*, int, char**, char**) override { return 0; }
    int onRowChanged(int, const char*, const char*, int64_t) override { return 0; }
    void onExecuteDone() override { ++done; }

    int rows = 0;
    int done = 0;
};

// Sends the log to a temporary folder for the length of a test. TearDown runs before the fixture's
// members are destroyed, so the log has let go of the folder's path by the time logs goes away.
class Quiet : public ::testing::Test
{
protected:
    void SetUp() override { setLogFolder(logs.path()); }
    void TearDown() override { setLogFolder(""); }
    testsupport::TempDir logs;
};

using DatabaseConcurrency = Quiet;

}  // namespace

TEST_F(DatabaseConcurrency, BackgroundRunInterruptedFromAnotherThreadAppliesAllOrNothing)
{
    testsupport::TempDir dir;
    auto connection = openConnection(dir);
    for (int round = 0; round < kRounds; ++round)
    {
        connection->appendPendingSql("INSERT INTO PATHS(Path) values('first');");
        // The slow statement sits between the two inserts, so an interruption most likely lands
        // after the first has run and before the second. That is where a batch applied in part
        // would show.
        connection->appendPendingSql(kSlowSelect);
        connection->appendPendingSql("INSERT INTO PATHS(Path) values('second');");
        ASSERT_EQ(connection->runPendingSql(true), 0);
        std::thread gui([&, round] {
            sleepMs(round * 15);
            connection->interruptAndStopExecute();
        });
        // The state is looked at after the join, when the interrupting call has returned. Looking
        // earlier would test a run that may still be going on.
        gui.join();

        EXPECT_FALSE(connection->isExecuting());
        EXPECT_TRUE(connection->idle.load());
        const std::string count = pathCount(*connection);
        // "0" means the batch was interrupted and its first insert taken back, "2" that it
        // finished before the interruption came. A "1" would be the first insert left without the
        // second.
        EXPECT_TRUE(count == "0" || count == "2") << "round " << round << ": " << count;
        // Empties the table for the next round. Without it a round that finished would leave 2
        // rows and the next could count 4, which the check above would take for an error. It also
        // shows that the connection still writes after an interruption.
        connection->setPendingSql("DELETE FROM PATHS;");
        EXPECT_EQ(connection->runPendingSql(false), 0);
    }
    connection->close();
}

TEST_F(DatabaseConcurrency, AbortAndWaitDuringABatchReturnsWithTheBatchEnded)
{
    testsupport::TempDir dir;
    auto connection = openConnection(dir);
    for (int round = 0; round < kRounds; ++round)
    {
        // The query is a local of the round and the worker is given its address, so the round must
        // not end while the worker can still touch it. The waitUntilDone below sees to that even
        // when the abort has already ended the batch.
        SQLQuery slow(kSlowSelect);
        ASSERT_TRUE(connection->executeQueryAsync(&slow, nullptr));
        std::thread gui([&, round] {
            sleepMs(round * 10);
            connection->abortAndWait();
        });
        gui.join();
        EXPECT_FALSE(connection->executing.load());
        slow.waitUntilDone();
        // Nothing in this test inserts a path, so the count shows that the connection answers a
        // plain query again after the abort.
        EXPECT_EQ(pathCount(*connection), "0");
    }
    connection->close();
}

TEST_F(DatabaseConcurrency, ConnectionDestroyedWhileItsQueryRuns)
{
    testsupport::TempDir dir;
    for (int round = 0; round < kRounds; ++round)
    {
        auto connection = openConnection(dir);
        auto query = std::make_unique<SQLQuery>(kSlowSelect);
        ASSERT_TRUE(connection->executeQueryAsync(query.get(), nullptr));
        sleepMs(round * 5);
        // The order matters: the connection goes first, while its worker may still be running the
        // query, and the query object is freed after that. The other way round, the worker could
        // be left with a freed query. The sleep before it grows from 0 to 55 ms.
        connection.reset();
        query.reset();
    }
}

TEST_F(DatabaseConcurrency, ValuesReboundWhileTheQueryRunsOnItsWorker)
{
    testsupport::TempDir dir;
    auto connection = openConnection(dir);
    // The bound value comes back as the first column, so the result itself tells which value the
    // execution used. Counting to 200000 keeps the worker busy while the value is replaced.
    SQLQuery select("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<200000) "
                    "SELECT ?, count(*) FROM c",
                    std::string("value 0"));
    std::string previous = "value 0";
    for (int round = 0; round < kRounds; ++round)
    {
        ASSERT_TRUE(connection->executeQueryAsync(&select, nullptr));
        const std::string next = "value " + std::to_string(round + 1);
        select.setBindValues({next});
        select.waitUntilDone();
        // The execution ran with the old value or the new one, never with a mix.
        ASSERT_EQ(connection->resultRows.size(), 1u);
        const std::string seen = connection->resultRows[0].values.at(0);
        // In round 0 the query starts with "value 0" and is rebound to "value 1", so either may be
        // seen. Round 1 then accepts "value 1" or "value 2", but no longer "value 0".
        EXPECT_TRUE(seen == previous || seen == next) << seen;
        previous = next;   // if it came too late, the next execution binds it
    }
    connection->close();
}

TEST_F(DatabaseConcurrency, BackgroundSearchAbortedFromAnotherThread)
{
    testsupport::TempDir dir;
    const std::string file = makeGrooves(dir, 6000);
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    connection.setSortOrder(6, 0);   // the join form sorts every hit before the page
    GrooveQuery filter;
    filter.tempo = "120";
    for (int round = 0; round < kRounds; ++round)
    {
        CountingListener listener;
        connection.rowLimit = 200;
        connection.rowOffset = 0;
        // The listener is a local of the round, so the connection must have dropped its pointer
        // before the round ends; the check for null at the bottom holds it to that. It is
        // therefore set again for every search.
        connection.nextListener = &listener;
        connection.searchGrooves(filter, true);
        std::thread gui([&, round] {
            sleepMs(round * 4);
            connection.abortAndWait();
        });
        gui.join();
        EXPECT_FALSE(connection.executing.load());
        EXPECT_FALSE(connection.backgroundRunning.load());
        // An aborted search still reports its end, and does so once. A listener waiting for that
        // call would hang if it were left out, and would finish twice if the worker and the
        // aborting thread both made it.
        EXPECT_EQ(listener.done, 1);
        EXPECT_LE(listener.rows, 200);   // an interrupted page may be cut short
        EXPECT_EQ(connection.nextListener, nullptr);
    }
    // The connection still searches afterwards.
    EXPECT_EQ(connection.searchGrooveRows(filter, 50).size(), 50u);
    connection.close();
}

TEST_F(DatabaseConcurrency, BackgroundSoundSearchStoppedFromAnotherThread)
{
    testsupport::TempDir dir;
    const std::string source = dir.file("source.db");
    ASSERT_EQ(testsupport::runCommand(std::string(testsupport::kPython) + " "
                                      + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/make_sounds_db.py") + " "
                                      + testsupport::shellQuote(source) + " --libraries 4 --positions 20 --drums 20")
                  .exitCode,
              0);
    SQLSoundsConnection connection(dir.file("sounds.db"));
    ASSERT_EQ(connection.open(0, 0, true), 0);
    // The generated file is merged into a new database and the text index built afterwards, so
    // that the index covers the merged rows.
    ASSERT_TRUE(connection.mergeLibraryDatabase(source, false));
    ASSERT_EQ(connection.rebuildFullTextIndex(), 0);
    connection.setSortOrder(18, 0);   // the outer form sorts every hit before the page
    for (int round = 0; round < kRounds; ++round)
    {
        CountingListener listener;
        connection.pageSize = 200;
        connection.pageOffset = 0;
        connection.nextListener = &listener;
        connection.search(SoundQuery {}, true);
        std::thread gui([&, round] {
            sleepMs(round * 3);
            connection.stopQuery();
        });
        gui.join();
        EXPECT_FALSE(connection.executing.load());
        EXPECT_FALSE(connection.backgroundRunning.load());
        EXPECT_EQ(listener.done, 1);
        EXPECT_LE(listener.rows, 200);
        EXPECT_EQ(connection.nextListener, nullptr);
        // Page size and offset apply to one search and are back at 0 after it, even when it was
        // stopped. That is why every round sets them anew, and why the last search sets its page
        // size again.
        EXPECT_EQ(connection.pageSize, 0);
        EXPECT_EQ(connection.pageOffset, 0);
    }
    connection.pageSize = 50;
    connection.search(SoundQuery {}, false);
    EXPECT_EQ(connection.resultRows.size(), 50u);
    connection.close();
}

TEST_F(DatabaseConcurrency, AvailabilityOnACloneWhileTheMainConnectionWrites)
{
    testsupport::TempDir dir;
    const std::string file = makeGrooves(dir, 1500);
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    auto clone = connection.cloneConnection(0);
    ASSERT_NE(clone, nullptr);
    GrooveQuery filter;
    filter.tagIds = {"1"};
    filter.libraryIds = {"2"};

    // The tag reader's passes on the clone while the main connection writes
    // and rebuilds: each pass reads one committed state.
    std::atomic<bool> writing {true};
    std::atomic<int> passes {0};
    std::atomic<int> incomplete {0};
    std::thread reader([&] {
        // Runs on until the writer is done, but for at least three passes, so the check means
        // something even when the writes end before the reader gets going.
        while (writing.load() || passes.load() < 3)
        {
            const FilterIdSets sets = clone->getAvailableFilterIds(filter);
            // The filter names library 2, yet all five generated libraries are expected, since the
            // library choice does not narrow its own list. Fewer, or an empty power hand list,
            // means that a pass was cut short or read a half-written state.
            if (sets.libraryIds.size() != 5 || sets.powerHandIds.empty())
                ++incomplete;
            ++passes;
        }
    });
    for (int round = 0; round < kRounds / 2; ++round)
    {
        // Each round tags another seventh of the grooves: round 3 takes IDs 3, 10, 17 and so on.
        // The six rounds use the remainders 0 to 5, so no groove gets the tag from two of them.
        connection.appendPendingSql("INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) SELECT ID, 16, 0 FROM "
                                    "MIDIENTITY WHERE ID % 7 = " + std::to_string(round % 7) + ";");
        EXPECT_EQ(connection.runPendingSql(false), 0);
        EXPECT_EQ(connection.rebuildFullText(), 0);
    }
    writing.store(false);
    reader.join();
    EXPECT_EQ(incomplete.load(), 0);

    // The passes interrupted from another thread once their batch runs: the
    // batch ends, the lists filled so far come back, the clone answers in
    // full afterwards.
    for (int round = 0; round < kRounds; ++round)
    {
        std::atomic<bool> finished {false};
        std::thread tagReader([&] {
            clone->getAvailableFilterIds(filter);
            finished.store(true);
        });
        // Waits until the batch is seen running, so the abort has something to hit. A pass can
        // also start and end between two looks; without the finished flag the loop would then spin
        // for ever.
        while (!clone->executing.load() && !finished.load())
            std::this_thread::yield();
        sleepMs(round * 2);
        clone->abortAndWait();
        tagReader.join();
        EXPECT_FALSE(clone->executing.load());
    }
    EXPECT_EQ(clone->getAvailableFilterIds(filter).libraryIds.size(), 5u);
    clone->close();
    connection.close();
}

TEST_F(DatabaseConcurrency, TapMatchOfALargeFileScoredInPartsOnTwoConnectionsAtOnce)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    // 60,000 grooves (enough to be scored in parts), eight kick patterns.
    const auto filled = testsupport::runCommand(
        "sqlite3 " + testsupport::shellQuote(file) + " "
        + testsupport::shellQuote("PRAGMA foreign_keys=OFF; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                  "FROM n WHERE i < 60000) INSERT INTO MIDIENTITY(ID, Name) SELECT i, 'g' || i FROM n;"
                                  "INSERT INTO MIDINOW_MAT(EntID, Length, LeadIx, firstCount0, firstPatt0) SELECT ID, "
                                  "32, 0, 1, 1 << (31 - (ID * 7) % 32) FROM MIDIENTITY;"));
    ASSERT_EQ(filled.exitCode, 0) << filled.output;
    ASSERT_EQ(connection.rebuildFullText(), 0);
    auto clone = connection.cloneForReading();
    ASSERT_NE(clone, nullptr);
    // 32 steps with hits at 0, 8, 16 and 24, the same length as the rows filled in above. Both
    // threads read this one object and neither changes it, while each writes its matches to a
    // vector of its own.
    const std::vector<std::vector<std::string>> query = {{"10000000100000001000000010000000"}};
    std::vector<RhythmMatch> mine, theirs;
    std::thread other([&] { clone->matchHitPatterns(32.0f, 0, 1, 0, query, 1, {}, theirs, 100); });
    connection.matchHitPatterns(32.0f, 0, 1, 0, query, 1, {}, mine, 100);
    other.join();
    ASSERT_EQ(mine.size(), 100u);
    // Equal sizes are required before the loop, which uses the index of one list on the other.
    ASSERT_EQ(theirs.size(), mine.size());
    for (size_t i = 0; i < mine.size(); ++i)
    {
        // The order has to agree too, not just the set. IDs 32 apart carry the same pattern, so
        // many grooves tie, and the parts must be put together in a fixed order whichever thread
        // finishes first.
        EXPECT_EQ(theirs[i].entityId, mine[i].entityId) << i;
        EXPECT_EQ(theirs[i].distance, mine[i].distance) << i;
    }
    clone->close();
    connection.close();
}

// One connection commits favourites and hit patterns while another brings
// the shared indexes up to date from the change log and searches with them;
// at the end both answer as a whole build of the same file does.
TEST_F(DatabaseConcurrency, IndexesRefreshedFromTheLogWhileAnotherConnectionCommits)
{
    testsupport::TempDir dir;
    const std::string file = makeGrooves(dir, 400);
    SQLMidiConnection writer(file, nullptr);
    SQLMidiConnection reader(file, nullptr);
    ASSERT_EQ(writer.open(0, 0, true), 0);
    ASSERT_EQ(reader.open(0, 0, true), 0);
    const std::vector<std::vector<std::string>> query = {{"10000000100000001000000010000000"}};
    // Flattens both searches into one list: "id:distance" for the matches, then the IDs of the
    // favourites. The limit of 400 equals the number of grooves, so nothing is cut off, and sort
    // order and offset are set on each call so that connections can be compared.
    const auto answers = [&query](SQLMidiConnection& connection) {
        std::vector<std::string> out;
        std::vector<RhythmMatch> matches;
        connection.matchHitPatterns(32.0f, 0, 1, 0, query, 1, {}, matches, 400);
        for (const RhythmMatch& match : matches)
            out.push_back(match.entityId + ":" + std::to_string(match.distance));
        GrooveQuery favourites;
        favourites.favoritesOnly = true;
        connection.setSortOrder(-1, 1);
        connection.rowOffset = 0;
        for (const MidiEntityInfo& row : connection.searchGrooveRows(favourites, 400))
            out.push_back(row.entityId);
        return out;
    };
    ASSERT_FALSE(answers(reader).empty());
    std::atomic<bool> writing {true};
    std::thread commits([&] {
        for (int i = 1; i <= 40; ++i)
        {
            // Two updates go out as one batch. For i = 1 it flips the favourite of groove 7 and
            // sets the pattern of groove 5 to 2; for i = 40 it is grooves 280 and 200 and 1 << 9 =
            // 512. The remainder by 31 keeps the shift at 30 or less, within a signed int.
            writer.setPendingSql("UPDATE MIDIENTITY SET Favorite = 1 - Favorite WHERE ID = " + std::to_string(i * 7)
                                 + "; UPDATE MIDINOW_MAT SET firstPatt0 = " + std::to_string(1 << (i % 31))
                                 + " WHERE EntID = " + std::to_string(i * 5) + ";");
            EXPECT_EQ(writer.runPendingSql(false), 0);
        }
        writing.store(false, std::memory_order_release);
    });
    while (writing.load(std::memory_order_acquire))
        EXPECT_FALSE(answers(reader).empty());
    commits.join();
    // Asked once more after the join, because the last pass of the loop may have begun before the
    // last commit.
    const std::vector<std::string> refreshed = answers(reader);
    // The copy is taken after the last commit and so holds the same rows. Its own connection
    // answers from an index built in full, which the list refreshed step by step has to equal,
    // order included.
    const std::string copy = dir.file("copy.db");
    const auto copied = testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " "
                                                + testsupport::shellQuote(".backup '" + copy + "'"));
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    SQLMidiConnection whole(copy, nullptr);
    ASSERT_EQ(whole.open(1, 0, true), 0);
    EXPECT_EQ(refreshed, answers(whole));
    whole.close();
    reader.close();
    writer.close();
}
