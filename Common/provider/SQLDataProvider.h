// The groove browser's model on the groove databases: status codes and
// flags, the session-wide database mutex, the database reader thread and the
// status tests the GUI polls. Worker threads publish through atomics; texts
// and thread objects sit behind one small lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "provider/DatabaseStatus.h"
#include "database/SQLFavoriteConnection.h"
#include "provider/TagInfoProvider.h"
#include "foundation/Thread.h"

class SQLMainPageBridge;
class SQLFactoryTagInterface;
class SQLDataProvider;

// Opens, checks, scans and merges the groove databases; holds the database
// mutex for its run unless openOnly. A rebuild first empties the databases,
// under the mutex (taken also when openOnly), so that no other instance is
// scanning the same files meanwhile.
class DatabaseReaderThread : public Thread
{
public:
    // rebuildStatus: the provider's status when the rebuild was asked for.
    DatabaseReaderThread(SQLDataProvider& provider, bool openOnly, bool rebuild = false, int rebuildStatus = 0)
        : provider_(provider), openOnly_(openOnly), rebuild_(rebuild), rebuildStatus_(rebuildStatus)
    {
    }
    ~DatabaseReaderThread() override { stopAndJoin(); }

protected:
    int run() override;

private:
    SQLDataProvider& provider_;
    bool openOnly_;
    bool rebuild_;
    int rebuildStatus_;
};

class SQLDataProvider : public TagInfoProvider
{
public:
    SQLDataProvider(SQLMainPageBridge* bridge, SQLFactoryTagInterface* factoryTags);
    ~SQLDataProvider() override;
    SQLDataProvider(const SQLDataProvider&) = delete;
    SQLDataProvider& operator=(const SQLDataProvider&) = delete;

    // Connection callbacks: the base collects nothing.
    int collectRow(void*, int, char**, char**) override { return 0; }
    int onRowChanged(int, const char*, const char*, int64_t) override { return 0; }

    // Body of the tag reader on its own connection; the base reads nothing.
    virtual void readTags(SQLMidiConnection* connection) { (void)connection; }

    virtual int openDatabases(const std::string& path, bool skipCheck) = 0;
    virtual void closeDatabases() = 0;
    // Body of the database reader.
    virtual void openAndScan(bool openOnly) = 0;
    // Body of a rebuild, run by the reader under the database mutex before
    // openAndScan; the base has nothing to empty.
    virtual void wipeDatabases(int statusAtRestart) { (void)statusAtRestart; }
    // Whether the running reader rebuilds: its scan then runs even after
    // waiting for another instance.
    bool isRebuilding() const { return rebuilding.load(std::memory_order_acquire); }

    // Creates and starts a reader (openOnly false); whether it started.
    bool startDatabaseReader();
    // Stops and deletes the worker threads; returns at once when none ran.
    virtual void stopThreads();
    // Interrupts running statements and stops running workers, keeping the
    // thread objects.
    virtual void interruptQueries();

    // status = code; databaseFailed = code != 0; code 11 also sets its text.
    void setStatus(int code);
    int getStatus() const { return status.load(std::memory_order_acquire); }
    std::string getErrorText() const;

    bool hasDatabaseFailed() const;
    bool isDatabaseLoading() const;
    bool isDatabaseAvailable();
    bool isDatabaseLockedElsewhere();
    virtual bool isDatabaseUsable();
    virtual bool canShowResults();

    // Clears waitedForOtherInstance, then the bridge's take (cancellable by
    // the caller's stop flag and stopRequested).
    virtual bool takeDatabaseMutex(const Thread* caller);
    virtual void releaseDatabaseMutex();
    virtual bool testDatabaseMutex(bool& heldHere);
    // Called by the bridge while a take waits.
    void noteDatabaseMutexWait();

    bool isStopRequested() const { return stopRequested.load(std::memory_order_acquire); }
    bool isDatabaseReady() const { return databaseReady.load(std::memory_order_acquire); }
    bool isDatabaseNewer() const { return databaseNewer.load(std::memory_order_acquire); }
    bool isDatabaseFailed() const { return databaseFailed.load(std::memory_order_acquire); }
    bool hasWaitedForOtherInstance() const { return waitedForOtherInstance.load(std::memory_order_acquire); }
    int getCountedFileCount() const { return countedFileCount.load(std::memory_order_acquire); }
    int getImportedFileCount() const { return importedFileCount.load(std::memory_order_acquire); }
    // The tag reader runs now (any thread).
    bool isTagReaderRunning() const;

protected:
    friend class DatabaseReaderThread;
    // Builds the user database's in-memory search and hit-pattern indexes
    // (shared by every connection on the file) on the calling thread, after
    // the database is ready, so that the first search does not wait for
    // them. Nothing when the thread or the provider is asked to stop.
    void prepareSearchIndexes(const Thread& thread);
    // Sets the code only while no failure was recorded (the first is kept).
    void setStatusIfClear(int code);
    void setErrorText(std::string text);
    // Sets the stop flag of the thread, joins and deletes it.
    static void stopAndDelete(std::unique_ptr<Thread>& thread);
    // Stops the background operation, the reader (with stopRequested) and the
    // tag reader.
    void stopReaderThreads();
    // userConnection changes only under the hand-over lock, so that a stop on
    // the GUI thread can reach the connection a worker is opening. Answers
    // the previous connection, which the caller closes and deletes.
    std::unique_ptr<SQLMidiConnection> replaceUserConnection(std::unique_ptr<SQLMidiConnection> next);

    SQLMainPageBridge* bridge;
    SQLFactoryTagInterface* factoryTagInterface;
    std::unique_ptr<SQLFavoriteConnection> favoritesConnection;
    SQLMidiConnection* activeConnection = nullptr;

    std::atomic<int> status {0};
    std::atomic<bool> searchFlag {false};
    std::atomic<bool> databaseFailed {false};
    std::atomic<bool> databaseNewer {false};
    std::atomic<bool> loadPending {true};
    std::atomic<bool> databaseReady {false};
    std::atomic<bool> stopRequested {false};
    std::atomic<bool> reopening {false};
    std::atomic<bool> userDataChanged {false};
    std::atomic<bool> waitedForOtherInstance {false};
    std::atomic<bool> rebuilding {false};
    std::atomic<int> progressPhase {0};
    std::atomic<int> countedFileCount {0};
    std::atomic<int> importedFileCount {0};
    std::atomic<int> savedSortColumn {-1};
    std::atomic<int> savedSortDescending {1};
    int selectedRow = -1;
    std::string selectedEntityId;

    // Thread objects are created and deleted on the GUI thread only; the lock
    // keeps a reader of the pointers (a status test) from seeing one half-set.
    mutable std::mutex handOverLock_;
    std::unique_ptr<Thread> databaseReaderThread;
    std::unique_ptr<Thread> tagReaderThread;

private:
    std::string errorText;   // guarded by handOverLock_
};
