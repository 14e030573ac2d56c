// The connection layer under ThreadSanitizer, in repeated rounds: background
// runs interrupted from another thread, aborts during a batch, a connection
// destroyed while its query runs, and values rebound under a running query.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "Log.h"
#include "SQLMidiConnection.h"
#include "SQLQuery.h"
#include "Stopwatch.h"
#include "TestSupport.h"

namespace {

constexpr int kRounds = 12;

// Long enough to be caught running (a few hundred milliseconds).
const char* const kSlowSelect =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<3000000) SELECT count(*) FROM c";

std::unique_ptr<SQLMidiConnection> openConnection(const testsupport::TempDir& dir)
{
    auto connection = std::make_unique<SQLMidiConnection>(dir.file("user.db"), nullptr);
    EXPECT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
    return connection;
}

std::string pathCount(SQLMidiConnection& connection)
{
    std::vector<ResultRow> rows;
    SQLQuery count("SELECT count(*) FROM PATHS");
    count.execute(&connection, &rows, nullptr);
    return rows.empty() ? "" : rows[0].values[0];
}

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
        connection->appendPendingSql(kSlowSelect);
        connection->appendPendingSql("INSERT INTO PATHS(Path) values('second');");
        ASSERT_EQ(connection->runPendingSql(true), 0);
        std::thread gui([&, round] {
            sleepMs(round * 15);
            connection->interruptAndStopExecute();
        });
        gui.join();

        EXPECT_FALSE(connection->isExecuting());
        EXPECT_TRUE(connection->idle.load());
        const std::string count = pathCount(*connection);
        EXPECT_TRUE(count == "0" || count == "2") << "round " << round << ": " << count;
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
        SQLQuery slow(kSlowSelect);
        ASSERT_TRUE(connection->executeQueryAsync(&slow, nullptr));
        std::thread gui([&, round] {
            sleepMs(round * 10);
            connection->abortAndWait();
        });
        gui.join();
        EXPECT_FALSE(connection->executing.load());
        slow.waitUntilDone();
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
        connection.reset();
        query.reset();
    }
}

TEST_F(DatabaseConcurrency, ValuesReboundWhileTheQueryRunsOnItsWorker)
{
    testsupport::TempDir dir;
    auto connection = openConnection(dir);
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
        EXPECT_TRUE(seen == previous || seen == next) << seen;
        previous = next;   // if it came too late, the next execution binds it
    }
    connection->close();
}
