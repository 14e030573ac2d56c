// The library scan's entry calls and reports (ProviderLibraryScan does the
// work), and the reader's restart with rebuild.
#include "provider/ProviderLibraryScan.h"
#include "provider/ProviderScanProgress.h"
#include "provider/SQLMidiDataProvider.h"

#include <memory>
#include <utility>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "database/SQLFavoriteConnection.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderWorkerSlots.h"


// Forwards the library scan's reports to atomics in scanProgress and its work to libraryScan, and
// holds the two halves of a restart with rebuild. restartDatabaseReader stops what still uses the
// connections, resets the reported state and starts a new reader thread; wipeDatabases saves the
// favourites, drops the schemas and reopens the user database. The flags are stored with release
// and loaded with acquire, so they can be polled without a lock. The status from before the
// restart travels as an argument, because the restart resets the status itself.
bool SQLMidiDataProvider::hasLibraryChangesFound() const
{
    return scanProgress->libraryChangesFound.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isLibraryNeedingNewerProgram() const
{
    return scanProgress->libraryNeedsNewerProgram.load(std::memory_order_acquire);
}

int SQLMidiDataProvider::getLibrariesToMerge() const
{
    return scanProgress->librariesToMerge.load(std::memory_order_acquire);
}

int SQLMidiDataProvider::getLibrariesMerged() const
{
    return scanProgress->librariesMerged.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isScanningForChanges() const
{
    return scanProgress->scanningForChanges.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isOnlineRefreshAfterLoad() const
{
    return scanProgress->onlineRefreshAfterLoad.load(std::memory_order_acquire);
}

void SQLMidiDataProvider::setReopenPending(bool pending)
{
    scanProgress->reopenPending.store(pending, std::memory_order_release);
}

bool SQLMidiDataProvider::isReopenPending() const
{
    return scanProgress->reopenPending.load(std::memory_order_acquire);
}

std::string SQLMidiDataProvider::getCurrentLibraryName() const
{
    return scanProgress->getCurrentLibraryName();
}

void SQLMidiDataProvider::setCurrentLibraryName(std::string name)
{
    scanProgress->setCurrentLibraryName(std::move(name));
}

std::string SQLMidiDataProvider::findLibraryDatabaseToMerge(const std::string& name, int64_t* grooves)
{
    return libraryScan->findLibraryDatabaseToMerge(name, grooves);
}

SQLMidiDataProvider::ScanOutcome SQLMidiDataProvider::scanLibraries(bool forceRebuild)
{
    return libraryScan->scanLibraries(forceRebuild);
}

void SQLMidiDataProvider::saveFavoritesToFavoritesDatabase(int schemaVersion)
{
    libraryScan->saveFavoritesToFavoritesDatabase(schemaVersion);
}

// False means one of two things: a rebuild was refused before anything was touched, or the new
// thread did not start, by which time the old reader is gone and loadPending is set.
bool SQLMidiDataProvider::restartDatabaseReader(bool rebuild, bool openOnly)
{
    if (rebuild && !canShowResults())
        return false;
    if (bridge != nullptr)
        bridge->prepareReaderRestart();
    if (rebuild)
        scanProgress->onlineRefreshAfterLoad.store(true, std::memory_order_release);
    interruptQueries();
    // A rebuild numbers every groove anew: what waits is written now or not
    // at all.
    if (rebuild)
        finishEditRetry("the groove database is rebuilt");

    // The slot keeps the thread object, which is only joined here. Its running statement is
    // interrupted before the join, so the wait does not last as long as a slow query.
    Thread* online = workers->runningThread(&ProviderWorkerSlots::onlineDatabaseThread);
    if (online != nullptr)
    {
        if (connections->onlineConnection)
            connections->onlineConnection->interruptAndStopExecute();
        online->requestStop();
        online->join();
    }
    if (userConnection)
        userConnection->interruptAndStopExecute();
    if (connections->onlineConnection)
        connections->onlineConnection->interruptAndStopExecute();

    // The wipe of a rebuild waits for the new reader to hold the database
    // mutex: another instance may be scanning the same files now.
    const int statusAtRestart = getStatus();

    // statusAtRestart has to be read before these stores: taken later it would be kNoError, and
    // wipeDatabases would not see a corrupt database.
    databaseFailed.store(false, std::memory_order_release);
    status.store(dbstatus::kNoError, std::memory_order_release);
    setErrorText(std::string());
    setCurrentLibraryName(std::string());
    progressPhase.store(0, std::memory_order_release);
    scanProgress->librariesToMerge.store(0, std::memory_order_release);
    scanProgress->librariesMerged.store(0, std::memory_order_release);
    scanProgress->scanningForChanges.store(true, std::memory_order_release);

    // The running reader ends before the new one starts.
    std::unique_ptr<Thread> previous;
    {
        // Only the pointer is moved under the lock. Stopping the thread can take time, and whoever
        // else needs handOverLock_ should not wait for that.
        std::lock_guard<std::mutex> guard(handOverLock_);
        previous = std::move(databaseReaderThread);
    }
    if (previous)
    {
        // The class name is needed: this class has a method stopRequested() that hides the base's
        // flag.
        SQLDataProvider::stopRequested.store(true, std::memory_order_release);
        stopAndDelete(previous);
    }
    // Cleared only once the old reader has ended, or it could miss the request, and before the new
    // one starts, or that one would stop at once.
    SQLDataProvider::stopRequested.store(false, std::memory_order_release);
    if (userConnection)
        userConnection->abortRequested.store(false, std::memory_order_release);
    // Stored before start(), so they cannot overwrite what the new reader reports.
    loadPending.store(true, std::memory_order_release);
    databaseReady.store(false, std::memory_order_release);

    auto reader = std::make_unique<DatabaseReaderThread>(*this, openOnly, rebuild, statusAtRestart);
    reader->setName("GrooveDbReader");
    const bool started = reader->start();
    if (!started)
        logError("Could not start the groove database reader\n");
    // The reader is kept even when it did not start; the next restart takes it out and deletes it.
    std::lock_guard<std::mutex> guard(handOverLock_);
    databaseReaderThread = std::move(reader);
    return started;
}

void SQLMidiDataProvider::wipeDatabases(int statusAtRestart)
{
    const std::string userPath =
        (bridge != nullptr ? bridge->getWriteablePath() : std::string()) + "/MidiDB";
    if (!userConnection)
        replaceUserConnection(std::make_unique<SQLMidiConnection>(userPath, bridge));
    // A failed open is only logged, since the schema is dropped below anyway.
    if (userConnection->handle() == nullptr && userConnection->open(0, 2, true) != 0)
        logError("Rebuild: the groove database %s cannot be opened as it is\n", userPath.c_str());
    if (!favoritesConnection)
    {
        favoritesConnection = std::make_unique<SQLFavoriteConnection>(userPath + "_fav");
        if (favoritesConnection->open(0, 0, false) != 0)
        {
            logError("Rebuild: the favourites database %s_fav cannot be opened\n", userPath.c_str());
            favoritesConnection.reset();
        }
    }
    // Must come before dropSchema, while the user database still has its contents.
    saveFavoritesToFavoritesDatabase(SQLConnection::kSchemaVersion);

    logDebug("Rebuilding the groove databases (status %d)\n", statusAtRestart);
    // Each database gets its own corrupt flag: with kOnlineDatabaseCorrupt this call passes false
    // and the online one below passes true.
    userConnection->dropSchema(statusAtRestart == dbstatus::kUserDatabaseCorrupt);
    const bool onlineCorrupt = statusAtRestart == dbstatus::kOnlineDatabaseCorrupt;
    // An online database that is not open is left alone, unless it was reported corrupt; then it
    // is dropped even without a handle.
    if (connections->onlineConnection && (connections->onlineConnection->handle() != nullptr || onlineCorrupt))
        connections->onlineConnection->dropSchema(onlineCorrupt);
    scanProgress->libraryChangesFound.store(false, std::memory_order_release);
    reopenUserDatabase();
}
