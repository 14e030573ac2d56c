// The provider's worker threads around their jobs: which hold the database
// mutex, what a failed job undoes, stops while waiting for another holder;
// and the background library import with its queued statements.
#include <thread>

#include <gtest/gtest.h>

#include "foundation/NamedMutex.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderThreads.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/SQLMidiDataProvider.h"

using namespace providertest;

namespace {

// A provider whose job bodies write one kit piece inside the job's savepoint
// and answer a scripted result.
class ScriptedProvider : public SQLMidiDataProvider
{
public:
    using SQLMidiDataProvider::SQLMidiDataProvider;

    bool importUserMidiFolderJob(const std::string& folder, const std::string& name,
                                 SQLMidiConnection* connection) override
    {
        note("import " + folder + " " + name);
        return writeInSavepoint(*connection, kUserAddSavepoint);
    }
    bool syncUserMidiFoldersJob(std::vector<MountInfo>& mounts, const std::vector<MountInfo>& allMounts,
                                SQLMidiConnection* connection) override
    {
        // Notes the sizes of both lists, so swapped arguments would show: 2 mounts out of 3 give
        // "sync 2 3".
        note("sync " + std::to_string(mounts.size()) + " " + std::to_string(allMounts.size()));
        return writeInSavepoint(*connection, kUserAddSavepoint);
    }
    bool removeUserMidiFolderJob(const std::string& folder, SQLMidiConnection* connection) override
    {
        note("remove " + folder);
        // Removal has a savepoint name of its own, while import and sync share one. Undoing a
        // failed job has to name the savepoint that the job opened.
        return writeInSavepoint(*connection, kRemoveUserSavepoint);
    }
    void refreshOnlineDatabase() override { note("refresh"); }
    // Notes a null connection differently, so a reader started without one fails the comparison of
    // notes.
    void readTags(SQLMidiConnection* connection) override { note(connection != nullptr ? "readTags" : "readTags null"); }
    void rankKnockseekPattern(SQLMidiConnection* userCopy, SQLMidiConnection* onlineCopy, bool rankOnUser) override
    {
        // Encodes the arguments in the note: a user copy, no online copy and ranking on the user
        // database give "rank u- user".
        note(std::string("rank ") + (userCopy != nullptr ? "u" : "-") + (onlineCopy != nullptr ? "o" : "-") +
             (rankOnUser ? " user" : " online"));
    }
    // The library walk queues a piece, waits until the test lets it end,
    // then plays the scripted ending (kWalkCancelled: the real folder walk
    // under a cancelled job).
    enum class WalkEnd { kNormal, kCancelled, kEndedEarly, kUntilAborted, kWalkCancelled };
    void importLibraryMidiFolders() override
    {
        // The piece is only queued here. Whether it reaches the file depends on what the provider
        // does with the queue after the walk, which is what the tests count.
        jobConnection()->queueInsertKitPiece("WalkPiece");
        // The abort flag also ends this wait, so stopThreads cannot hang on a walk that the test
        // has not let go.
        while (!walkMayEnd.load() && !walkAborted.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (walkEnd == WalkEnd::kCancelled)
            setOperationRunning(false);
        else if (walkEnd == WalkEnd::kEndedEarly)
            endBackgroundOperation();
        else if (walkEnd == WalkEnd::kUntilAborted)
        {
            while (!walkAborted.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        else if (walkEnd == WalkEnd::kWalkCancelled)
        {
            // Disables the job first, so that the provider's own folder walk meets a cancelled job
            // at once. The note reads "job stopped" only if that walk set both the abort request
            // of the job's connection and walkAborted.
            setJobEnabled(false);
            importMidiFolder("Library", std::string(), nullptr);
            note(jobConnection()->abortRequested.load() && walkAborted.load() ? "job stopped" : "job went on");
        }
        note("walk");
    }

    void setThread(std::unique_ptr<Thread>& field, std::unique_ptr<Thread> thread)
    {
        // Stored before it is started, so the provider can find the thread in its usual field and
        // stop it from the first moment on.
        field = std::move(thread);
        ASSERT_TRUE(field->start());
    }
    // Runs the thread in the field the provider keeps it in, to its end.
    void runToEnd(std::unique_ptr<Thread> thread, std::unique_ptr<Thread>& field)
    {
        setThread(field, std::move(thread));
        // Joins but leaves the object in its field, so the tests see the provider as it is after a
        // worker has ended and before stopThreads.
        field->join();
    }
    std::vector<std::string> notes() const
    {
        // Workers add notes from their own threads, so the list is copied under the lock.
        std::lock_guard<std::mutex> guard(noteLock_);
        return notes_;
    }
    std::unique_ptr<SQLMidiConnection> copyOfUserDatabase()
    {
        // A separate connection to the same file, which the worker then owns; the provider's own
        // connection stays untouched by the job.
        auto copy = std::make_unique<SQLMidiConnection>(userConnection->filePath(), bridge);
        EXPECT_EQ(copy->open(0, 0, true), 0);
        return copy;
    }

    // This and walkEnd are plain values, so set them before the thread starts. walkMayEnd is
    // atomic because a test changes it while the walk is polling it.
    bool jobResult = true;
    WalkEnd walkEnd = WalkEnd::kNormal;
    std::atomic<bool> walkMayEnd {true};
    using SQLMidiDataProvider::connections;
    using SQLMidiDataProvider::databaseReaderThread;
    using SQLMidiDataProvider::tagReaderThread;
    using SQLMidiDataProvider::workers;

private:
    // Success releases the savepoint and keeps the piece. Failure returns with the savepoint still
    // open, so undoing the write is left to the worker that called the job.
    bool writeInSavepoint(SQLMidiConnection& connection, const char* savepoint)
    {
        connection.savepoint(savepoint);
        connection.queueInsertKitPiece("JobPiece");
        // Runs the insert now, so that it falls inside the savepoint; left in the queue it could
        // run after the savepoint is gone, and a rollback would not undo it.
        connection.runPendingSql(false);
        if (jobResult)
            connection.release(savepoint);
        return jobResult;
    }
    void note(std::string text)
    {
        std::lock_guard<std::mutex> guard(noteLock_);
        notes_.push_back(std::move(text));
    }
    mutable std::mutex noteLock_;
    std::vector<std::string> notes_;
};

// Builds numbered entries: mounts(2) gives "Folder 0" at /music/0 and "Folder 1" at /music/1.
std::vector<MountInfo> mounts(int count)
{
    std::vector<MountInfo> list;
    for (int i = 0; i < count; ++i)
        list.emplace_back("Folder " + std::to_string(i), "/music/" + std::to_string(i));
    return list;
}

class ProviderWorkers : public ProviderFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since opening the databases needs what it sets up.
        ProviderFixture::SetUp();
        ASSERT_EQ(provider.openDatabases(bridge.userDatabasePath(), true), 0);
    }
    std::string kitPieceCount(const std::string& name)
    {
        // Reads the file from outside the provider, so it sees what was committed and not what is
        // pending in a connection. The count comes back as text, and the name goes into the SQL
        // unescaped, so it must not contain a quote.
        return sqliteValue(bridge.userDatabasePath(), "SELECT count(*) FROM KITPIECES WHERE Name='" + name + "';");
    }
    // A member of the derived fixture, so it is destroyed before the bridge in the base.
    ScriptedProvider provider {&bridge, nullptr};
};

using ThreadMaker = std::function<std::unique_ptr<Thread>(ScriptedProvider&)>;
// The field the provider keeps the worker in.
using ThreadField = std::unique_ptr<Thread>& (*)(ScriptedProvider&);
// Taking the slot as a template argument makes each instance a plain function, which fits the
// ThreadField pointer without a capture.
template <std::unique_ptr<Thread> ProviderWorkerSlots::*slot>
std::unique_ptr<Thread>& workerField(ScriptedProvider& p)
{
    return (*p.workers).*slot;
}
// The tag reader lives in the provider itself and not in the worker slots, so it needs its own
// accessor.
std::unique_ptr<Thread>& tagReaderField(ScriptedProvider& p)
{
    return p.tagReaderThread;
}

// Describes one kind of worker: how to make it, where the provider keeps it, and what a run must
// leave behind.
struct WorkerCase
{
    const char* name;
    // A factory and not a thread, because each test has its own provider and the worker needs that
    // one.
    ThreadMaker make;
    ThreadField field;
    bool holdsMutex;
    const char* job;   // what the job body saw; empty when it must not run
};

// The order matters: workers that take the mutex come first, because the writer suite below takes
// the first five rows. A new writer belongs before tag_reader, and that count must grow with it.
// The row without a name shows that an import may take the mutex and still run no job.
const WorkerCase kWorkers[] = {
    {"import_folder",
     [](ScriptedProvider& p) {
         return std::make_unique<UserMIDIThread>(p, p.copyOfUserDatabase(), "/music/Funk", "Funk");
     },
     workerField<&ProviderWorkerSlots::userMidiThread>, true, "import /music/Funk Funk"},
    {"import_without_name",
     [](ScriptedProvider& p) { return std::make_unique<UserMIDIThread>(p, p.copyOfUserDatabase(), "/music/Funk", ""); },
     workerField<&ProviderWorkerSlots::userMidiThread>, true, ""},
    {"sync_lists",
     [](ScriptedProvider& p) { return std::make_unique<UserMIDIThread>(p, p.copyOfUserDatabase(), mounts(2), mounts(3)); },
     workerField<&ProviderWorkerSlots::userMidiThread>, true, "sync 2 3"},
    {"remove_folder", [](ScriptedProvider& p) { return std::make_unique<UserMIDIRemoveThread>(p, p.copyOfUserDatabase(), "/music/Funk"); },
     workerField<&ProviderWorkerSlots::userMidiRemoveThread>, true, "remove /music/Funk"},
    {"online_refresh", [](ScriptedProvider& p) { return std::make_unique<OnlineDatabaseThread>(p); },
     workerField<&ProviderWorkerSlots::onlineDatabaseThread>, true, "refresh"},
    {"tag_reader",
     [](ScriptedProvider& p) {
         // The two readers use connections that the provider holds, aimed at its user database,
         // while the import, sync and removal workers get a fresh copy.
         return std::make_unique<TagReaderThread>(p, p.connections->tagReaderOnUser.aimAt(*p.getUserConnection()));
     },
     tagReaderField, false, "readTags"},
    {"rhythm_ranking",
     [](ScriptedProvider& p) {
         return std::make_unique<MidiNowExportThread>(p, p.connections->rankingOnUser.aimAt(*p.getUserConnection()),
                                                      nullptr, true);
     },
     workerField<&ProviderWorkerSlots::knockseekExportThread>, false, "rank u- user"},
};

class ProviderWorkerKinds : public ProviderWorkers, public ::testing::WithParamInterface<WorkerCase>
{
};

// The worker has been joined before the checks, so its calls and notes are complete.
TEST_P(ProviderWorkerKinds, WritersRunTheirJobInsideTheMutexReadersWithout)
{
    const WorkerCase& c = GetParam();
    provider.runToEnd(c.make(provider), c.field(provider));
    EXPECT_EQ(bridge.called("takeDatabaseMutex"), c.holdsMutex);
    EXPECT_EQ(bridge.called("releaseDatabaseMutex"), c.holdsMutex);
    bool heldHere = true;
    // After the run the mutex must no longer test as held, also for the workers that took it.
    EXPECT_FALSE(bridge.mutex.test(heldHere));
    // An empty job text means no notes at all, so it becomes an empty list and not a list with one
    // empty string.
    const std::vector<std::string> expected = *c.job ? std::vector<std::string> {c.job} : std::vector<std::string> {};
    EXPECT_EQ(provider.notes(), expected);
    // Of these workers, the online refresh alone marks the catalogue as ready.
    EXPECT_EQ(provider.isCatalogueReady(), std::string(c.name) == "online_refresh");
    EXPECT_FALSE(provider.isUserDataChanged());
}

using ProviderWriterKinds = ProviderWorkerKinds;

// The alias gives the same fixture a second suite name, so this test can be instantiated with the
// writers alone; the readers never wait for the mutex.
TEST_P(ProviderWriterKinds, AStopWhileAnotherInstanceHoldsTheMutexEndsWithoutWork)
{
    const WorkerCase& c = GetParam();
    NamedMutex other;
    other.setName(bridge.mutexName, false);
    // Holds the mutex under the bridge's name until the test ends, as a second running instance
    // would.
    ASSERT_TRUE(other.tryCreate());
    // Started without a join, since the worker cannot get the mutex and a join here would not
    // return.
    provider.setThread(c.field(provider), c.make(provider));
    // Makes sure that the stop meets the worker in its wait and not before it got there.
    ASSERT_TRUE(waitFor([&] { return provider.hasWaitedForOtherInstance(); }));
    const auto before = std::chrono::steady_clock::now();
    provider.stopThreads();
    // The other holder never lets go during the test, so a quick return proves that the stop
    // itself ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_TRUE(provider.notes().empty());
    EXPECT_FALSE(provider.isCatalogueReady());
    // The mutex was never obtained, so releasing it would be wrong.
    EXPECT_FALSE(bridge.called("releaseDatabaseMutex"));
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Kinds, ProviderWorkerKinds, ::testing::ValuesIn(kWorkers), kCaseName);
// The first five hold the database mutex.
INSTANTIATE_TEST_SUITE_P(Kinds, ProviderWriterKinds, ::testing::ValuesIn(kWorkers, kWorkers + 5), kCaseName);

TEST_F(ProviderWorkers, AFailedUserMidiJobRollsBackItsSavepointAndMarksTheDatabaseChanged)
{
    struct Case
    {
        const char* name;
        bool removal;
        bool jobResult;
    };
    // Each case opens a provider of its own; the sqlite3 program edits the
    // file between cases, when no connection is open.
    provider.closeDatabases();
    for (const Case c : {Case {"add fails", false, false}, Case {"add succeeds", false, true},
                         Case {"removal fails", true, false}, Case {"removal succeeds", true, true}})
    {
        SCOPED_TRACE(c.name);
        ScriptedProvider job(&bridge, nullptr);
        ASSERT_EQ(job.openDatabases(bridge.userDatabasePath(), true), 0);
        job.jobResult = c.jobResult;
        job.setOperationRunning(false);   // a cancel that failed the job
        if (c.removal)
            job.runToEnd(std::make_unique<UserMIDIRemoveThread>(job, job.copyOfUserDatabase(), "/music/Funk"),
                         job.workers->userMidiRemoveThread);
        else
            job.runToEnd(std::make_unique<UserMIDIThread>(job, job.copyOfUserDatabase(), "/music/Funk", "Funk"),
                         job.workers->userMidiThread);
        // The mark is set by the failed jobs, whose writes were rolled back, and stays clear after
        // a success.
        EXPECT_EQ(job.isUserDataChanged(), !c.jobResult);
        EXPECT_EQ(job.isOperationCancelled(), c.jobResult);   // a rollback clears the cancel
        // Holds after both outcomes: the worker has ended but is still in its slot.
        EXPECT_FALSE(job.isDatabaseUsable());
        job.stopThreads();
        job.closeDatabases();
        EXPECT_EQ(kitPieceCount("JobPiece"), c.jobResult ? "1" : "0");
        // Each case must start without the piece. Left in place after "add succeeds", it would
        // make "removal fails" count 1 where 0 is expected.
        sqliteValue(bridge.userDatabasePath(), "DELETE FROM KITPIECES WHERE Name='JobPiece';");
    }
}

TEST_F(ProviderWorkers, BackgroundImportRunsItsQueuedStatementsOnlyWhenNotCancelled)
{
    using WalkEnd = ScriptedProvider::WalkEnd;
    struct Case
    {
        const char* name;
        WalkEnd end;
        const char* stored;
    };
    for (const Case c : {Case {"normal", WalkEnd::kNormal, "1"}, Case {"cancelled", WalkEnd::kCancelled, "0"},
                         Case {"ended early", WalkEnd::kEndedEarly, "0"}})
    {
        SCOPED_TRACE(c.name);
        ScriptedProvider walker(&bridge, nullptr);
        ASSERT_EQ(walker.openDatabases(bridge.userDatabasePath(), true), 0);
        walker.walkEnd = c.end;
        // Starting a new operation must clear this old cancel; otherwise the normal case would
        // store 0 pieces instead of 1.
        walker.setOperationRunning(false);   // left cancelled by an earlier operation
        // Keeps the first walk waiting, so that the second start below surely meets a running
        // operation.
        walker.walkMayEnd = false;
        ASSERT_TRUE(walker.startBackgroundOperation());
        EXPECT_FALSE(walker.startBackgroundOperation()) << "a second operation started beside the first";
        walker.walkMayEnd = true;
        // Waits for both the end of the walk and the end of the queued statements, since the file
        // is judged by what those statements did.
        ASSERT_TRUE(waitFor([&] { return !walker.isBackgroundOperationRunning() && walker.isExecuteFinished(); }));
        EXPECT_EQ(walker.notes(), std::vector<std::string> {"walk"});
        // The marker and the cleared cancel flag are expected after all three endings, so neither
        // tells whether the pieces were stored; the count in the file does.
        EXPECT_TRUE(walker.isEndMarkerSet());
        EXPECT_FALSE(walker.isOperationCancelled());
        walker.stopThreads();
        walker.closeDatabases();
        EXPECT_EQ(kitPieceCount("WalkPiece"), c.stored);
        sqliteValue(bridge.userDatabasePath(), "DELETE FROM KITPIECES WHERE Name='WalkPiece';");
    }
}

// The piece is queued before the job is cancelled, so the final count of 0 shows that statements
// already waiting are dropped too.
TEST_F(ProviderWorkers, ACancelledFolderWalkStopsTheJobConnectionsStatements)
{
    provider.walkEnd = ScriptedProvider::WalkEnd::kWalkCancelled;
    ASSERT_TRUE(provider.startBackgroundOperation());
    ASSERT_TRUE(waitFor([&] { return !provider.isBackgroundOperationRunning() && provider.isExecuteFinished(); }));
    EXPECT_EQ(provider.notes(), (std::vector<std::string> {"job stopped", "walk"}));
    // The abort request must stay on the job's own connection; set on the user connection, it
    // would stop statements that do not belong to the import.
    EXPECT_EQ(provider.getUserConnection()->abortRequested.load(), false) << "the GUI's connection was stopped";
    provider.stopThreads();
    provider.closeDatabases();
    EXPECT_EQ(kitPieceCount("WalkPiece"), "0");
}

// This walk ends on walkAborted and nothing else, so the return of stopThreads shows that it
// raised the flag.
TEST_F(ProviderWorkers, StopThreadsAbortsARunningLibraryWalk)
{
    provider.walkEnd = ScriptedProvider::WalkEnd::kUntilAborted;
    ASSERT_TRUE(provider.startBackgroundOperation());
    // Gives the walk time to get going. It cannot end by itself, so the check below does not
    // depend on the exact delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(provider.isBackgroundOperationRunning());
    const auto before = std::chrono::steady_clock::now();
    provider.stopThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_FALSE(provider.isBackgroundOperationRunning());
    provider.closeDatabases();
    // An aborted walk counts like a cancelled one: its queued piece never reaches the file.
    EXPECT_EQ(kitPieceCount("WalkPiece"), "0");
}

} // namespace
