/*
 * Runs the database reader thread and keeps the status that the GUI polls. Unless it merely opens,
 * a reader takes the session-wide mutex through the bridge; it then empties the databases for a
 * rebuild, runs the derived class's openAndScan, gives the mutex back and builds the search
 * indexes. Flags and counts travel between threads as atomics, while the error text, the thread
 * pointers and changes of the user connection go through handOverLock_. Workers are joined outside
 * that lock, because a worker may need it to publish a text.
 */
#include "provider/SQLDataProvider.h"

#include <system_error>
#include <thread>

#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLiteLockWait.h"

int DatabaseReaderThread::run()
{
    groovedb::LockWaitScope wait(groovedb::kWorkerLockWaitMs);
    const bool holdMutex = !openOnly_ || rebuild_;
    if (holdMutex)
    {
        // A stop while waiting for another instance ends the run without work.
        if (!provider_.takeDatabaseMutex(this))
            return 1;
    }
    if (rebuild_)
    {
        provider_.rebuilding.store(true, std::memory_order_release);
        provider_.wipeDatabases(rebuildStatus_);
    }
    // A rebuild has just emptied the databases, so it scans even when the reader was created as
    // open-only.
    provider_.openAndScan(openOnly_ && !rebuild_);
    provider_.rebuilding.store(false, std::memory_order_release);
    if (holdMutex)
        provider_.releaseDatabaseMutex();
    // The mutex is already released here, so another instance does not have to wait for the index
    // builds.
    provider_.prepareSearchIndexes(*this);
    return 1;
}

void SQLDataProvider::prepareSearchIndexes(const Thread& thread)
{
    if (thread.stopRequested() || isStopRequested() || hasDatabaseFailed() || isDatabaseLoading())
        return;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(handOverLock_);
        if (!userConnection || userConnection->handle() == nullptr)
            return;
        // The path is copied under the lock, as the user connection may be replaced once the lock
        // is dropped.
        path = userConnection->filePath();
    }
    // Connections of their own: the user connection serves the browser
    // meanwhile, and a search that comes first waits for these builds
    // instead of starting its own. The hit patterns, the longer build, are
    // read on a thread beside the search index, so that a first tap search
    // waits for that build alone.
    const auto build = [&](bool patterns) {
        SQLMidiConnection reader(path, nullptr);
        if (reader.open(1, 0, true) != 0)
            return;
        if (patterns)
            reader.rhythmPatternIndex();
        else
            reader.grooveIndex();
        reader.close();
    };
    std::thread patternBuild;
    try
    {
        patternBuild = std::thread(build, true);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: one after the other, as the search wants.
    }
    // The search index is built on this thread while patternBuild reads the hit patterns. The
    // lambda refers to the local path, so that thread has to be joined before this method returns.
    build(false);
    if (patternBuild.joinable())
        patternBuild.join();
    else if (!thread.stopRequested() && !isStopRequested())
        build(true);
}

SQLDataProvider::SQLDataProvider(SQLMainPageBridge* bridge, SQLFactoryTagInterface* factoryTags)
    : TagInfoProvider(3), bridge(bridge), factoryTagInterface(factoryTags)
{
}

SQLDataProvider::~SQLDataProvider()
{
    stopReaderThreads();
}

bool SQLDataProvider::startDatabaseReader()
{
    auto reader = std::make_unique<DatabaseReaderThread>(*this, false);
    reader->setName("GrooveDbReader");
    const bool started = reader->start();
    if (!started)
        logError("Could not start the groove database reader\n");
    std::unique_ptr<Thread> previous;
    {
        // The lock covers the exchange of pointers alone. Joining the previous reader under it
        // could deadlock, because that reader may be waiting for the same lock in setErrorText.
        std::lock_guard<std::mutex> guard(handOverLock_);
        previous = std::move(databaseReaderThread);
        databaseReaderThread = std::move(reader);
    }
    stopAndDelete(previous);
    return started;
}

void SQLDataProvider::stopAndDelete(std::unique_ptr<Thread>& thread)
{
    if (!thread)
        return;
    thread->requestStop();
    thread->join();
    thread.reset();
}

void SQLDataProvider::stopReaderThreads()
{
    stopBackgroundOperation();
    std::unique_ptr<Thread> reader;
    std::unique_ptr<Thread> tags;
    {
        std::lock_guard<std::mutex> guard(handOverLock_);
        reader = std::move(databaseReaderThread);
        tags = std::move(tagReaderThread);
    }
    if (reader)
    {
        // The flag ends the reader's own steps and its wait for the mutex; the connection's abort
        // flag below is for a statement that is already running. Both are set before the join.
        stopRequested.store(true, std::memory_order_release);
        std::lock_guard<std::mutex> guard(handOverLock_);
        if (userConnection)
            userConnection->abortRequested.store(true, std::memory_order_release);
    }
    stopAndDelete(reader);
    stopAndDelete(tags);
}

std::unique_ptr<SQLMidiConnection> SQLDataProvider::replaceUserConnection(std::unique_ptr<SQLMidiConnection> next)
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    // After the swap, next holds the previous connection, so the edits move from next to
    // userConnection.
    std::swap(userConnection, next);
    // Edits the old connection kept back wait on for the same file.
    if (userConnection && next && userConnection->filePath() == next->filePath())
        userConnection->adoptWaitingEdits(*next);
    return next;
}

void SQLDataProvider::stopThreads()
{
    stopReaderThreads();
}

void SQLDataProvider::interruptQueries()
{
    if (userConnection)
        userConnection->interruptAndStopExecute();
    Thread* tags = nullptr;
    {
        std::lock_guard<std::mutex> guard(handOverLock_);
        if (ProviderWorkerSlots::isRunning(tagReaderThread))
            tags = tagReaderThread.get();
    }
    // Thread objects are deleted on this thread only: the pointer stays valid.
    if (tags != nullptr)
    {
        tags->requestStop();
        tags->join();
    }
}

void SQLDataProvider::setStatus(int code)
{
    status.store(code, std::memory_order_release);
    // Stored after the code, so that a thread which sees this failure flag can also read the code
    // that caused it.
    databaseFailed.store(code != dbstatus::kNoError, std::memory_order_release);
    if (code == dbstatus::kNoMidiLibrary)
        setErrorText(dbstatus::kNoMidiLibraryText);
}

void SQLDataProvider::setStatusIfClear(int code)
{
    // With status 0, code 11 is stored; a second code then finds 11 instead of 0 and changes
    // nothing. databaseFailed is left alone, so a caller that reports a failure sets it
    // separately.
    int expected = dbstatus::kNoError;
    status.compare_exchange_strong(expected, code, std::memory_order_acq_rel);
}

void SQLDataProvider::setErrorText(std::string text)
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    errorText = std::move(text);
}

std::string SQLDataProvider::getErrorText() const
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    return errorText;
}

bool SQLDataProvider::hasDatabaseFailed() const
{
    return databaseNewer.load(std::memory_order_acquire) || databaseFailed.load(std::memory_order_acquire);
}

bool SQLDataProvider::isDatabaseLoading() const
{
    return loadPending.load(std::memory_order_acquire) || !databaseReady.load(std::memory_order_acquire);
}

bool SQLDataProvider::isDatabaseAvailable()
{
    if (hasDatabaseFailed() || loadPending.load(std::memory_order_acquire) ||
        !databaseReady.load(std::memory_order_acquire))
        return false;
    return !isDatabaseLockedElsewhere();
}

bool SQLDataProvider::isDatabaseLockedElsewhere()
{
    bool heldHere = false;
    const bool exists = testDatabaseMutex(heldHere);
    // A mutex held by this instance, for example during its own scan, does not count as a lock
    // elsewhere.
    return exists && !heldHere;
}

bool SQLDataProvider::isDatabaseUsable()
{
    if (userDataChanged.load(std::memory_order_acquire) || hasDatabaseFailed() || isDatabaseLoading())
        return false;
    return !isDatabaseLockedElsewhere();
}

bool SQLDataProvider::canShowResults()
{
    const int code = getStatus();
    return isDatabaseUsable() || code == dbstatus::kUserDatabaseCorrupt || code == dbstatus::kOnlineDatabaseCorrupt;
}

bool SQLDataProvider::takeDatabaseMutex(const Thread* caller)
{
    waitedForOtherInstance.store(false, std::memory_order_release);
    // Without a bridge the take fails, and a reader that needs the mutex ends without opening
    // anything. The flag is cleared first so that it describes this wait and not an earlier one.
    return bridge != nullptr && bridge->takeDatabaseMutex(*this, caller);
}

void SQLDataProvider::releaseDatabaseMutex()
{
    if (bridge != nullptr)
        bridge->releaseDatabaseMutex();
}

bool SQLDataProvider::testDatabaseMutex(bool& heldHere)
{
    heldHere = false;
    return bridge != nullptr && bridge->testDatabaseMutex(heldHere);
}

void SQLDataProvider::noteDatabaseMutexWait()
{
    bool heldHere = false;
    testDatabaseMutex(heldHere);
    // openAndScan reads this flag later to decide whether the other instance's scan can stand for
    // its own.
    if (!heldHere)
        waitedForOtherInstance.store(true, std::memory_order_release);
}

bool SQLDataProvider::isTagReaderRunning() const
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    return ProviderWorkerSlots::isRunning(tagReaderThread);
}
