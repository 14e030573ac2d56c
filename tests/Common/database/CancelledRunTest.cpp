// A search whose listener is cancelled while rows arrive stops reading at
// once, on both roads rows take: the pending-statement run (row callback of
// sqlite3_exec) and the prepared query.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every groove with each of its tags: several rows per groove.
constexpr const char* kLongQuery =
    "select MIDIENTITY.ID, MIDIENTITY.Name, REL_ENT_TAGS.TagID from MIDIENTITY"
    " join REL_ENT_TAGS on(REL_ENT_TAGS.EntID=MIDIENTITY.ID) order by MIDIENTITY.ID;";
// Rows delivered before the listener is cancelled.
constexpr int kRowsBeforeCancel = 100;

// Counts rows; at the kRowsBeforeCancel-th it holds the worker until the
// test has cancelled, so that no row races the flag.
class HoldingListener : public SQLConnectionCallbackListener
{
public:
    explicit HoldingListener(bool hold) : hold(hold) {}
    int onRow(int, const char* const*, const char* const*) override { return row(); }
    int collectRow(void*, int, char**, char**) override { return row(); }
    int onRowChanged(int, const char*, const char*, int64_t) override { return 0; }

    void waitForRows()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return reached; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::atomic<int> delivered {0};

private:
    int row()
    {
        if (++delivered == kRowsBeforeCancel && hold)
        {
            std::unique_lock lock(mutex);
            reached = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        return 0;
    }
    bool hold;
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;
};

class CancelledRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new testsupport::TempDir;
        ASSERT_TRUE(dbtest::makeGrooveDatabase(dir->file("grooves.db"), 100000, 20, 25, 11));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        connection = std::make_unique<SQLMidiConnection>(dir->file("grooves.db"), nullptr);
        ASSERT_EQ(connection->open(0, 0, true), 0);
    }
    void TearDown() override { connection->close(); }

    // Runs the long query on a worker; cancels (cancel) once the listener
    // holds the worker. Answers the run's code, the milliseconds from the
    // cancellation to the end of the run, and the rows delivered.
    template <typename Run, typename Cancel>
    void runAndCancel(HoldingListener& listener, Run run, Cancel cancel, int& code, double& afterCancelMs)
    {
        Clock::time_point ended;
        std::thread worker([&] {
            code = run();
            ended = Clock::now();
        });
        listener.waitForRows();
        cancel();
        const Clock::time_point cancelled = Clock::now();
        listener.release();
        worker.join();
        afterCancelMs = std::chrono::duration<double, std::milli>(ended - cancelled).count();
    }

    static testsupport::TempDir* dir;
    std::unique_ptr<SQLMidiConnection> connection;
};

testsupport::TempDir* CancelledRun::dir = nullptr;

}  // namespace

TEST_F(CancelledRun, APendingRunStopsAtTheNextRowAsACancellationNotAnError)
{
    // The whole query, for scale: far longer than the bound below.
    HoldingListener all(false);
    connection->setPendingSql(kLongQuery);
    connection->nextListener = &all;
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(connection->runPendingSql(false), 0);
    const double wholeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_GT(all.delivered.load(), 200000);
    EXPECT_GT(wholeMs, 50.0);

    LogCapture log;
    HoldingListener listener(true);
    int code = -1;
    double afterCancelMs = 0.0;
    runAndCancel(
        listener,
        [&] {
            connection->setPendingSql(kLongQuery);
            connection->nextListener = &listener;
            return connection->runPendingSql(false);
        },
        [&] { listener.suppressCallbacks.store(true); }, code, afterCancelMs);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(listener.delivered.load(), kRowsBeforeCancel);
    EXPECT_LT(afterCancelMs, 50.0) << "the whole query took " << wholeMs << " ms";
    EXPECT_EQ(log.errors(), "");
}

TEST_F(CancelledRun, APreparedQueryStopsWhenItsConnectionIsCancelled)
{
    LogCapture log;
    HoldingListener listener(true);
    SQLQuery query(kLongQuery);
    int code = -1;
    double afterCancelMs = 0.0;
    runAndCancel(
        listener, [&] { return query.execute(connection.get(), nullptr, &listener); },
        [&] { connection->setCancelled(true); }, code, afterCancelMs);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(listener.delivered.load(), kRowsBeforeCancel);
    EXPECT_LT(afterCancelMs, 50.0);
    EXPECT_EQ(log.errors(), "");
}
