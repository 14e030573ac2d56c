// The user-MIDI jobs: the add, sync and removal jobs' bodies, the job
// connection and the removal of the ticked folders' grooves.
#include "provider/ProviderUserMidiJobs.h"

#include <utility>

#include "database/SQLFavoriteConnection.h"
#include "database/GrooveMaintenance.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "provider/ProviderImportWalk.h"
#include "provider/ProviderScanProgress.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/SQLMainPageBridge.h"

namespace
{

// Taken only while a USER_ADD savepoint is open. SQLite savepoints nest, so releasing this inner
// one stores nothing for good: its rows last once USER_ADD is released and go when that is rolled
// back.
constexpr const char* kAddPreparedSavepoint = "AddMidiPrepared";
constexpr const char* kRemoveFoldersSavepoint = "REMOVE_FOLDERS";

}   // namespace

// Keeps a reference to the owner's unique_ptr, not the connection itself, so a user database
// opened or closed later is seen here, and each method tests it anew. Everything in References
// must outlive this object.
ProviderUserMidiJobs::ProviderUserMidiJobs(const References& references, Hooks hooks)
    : userConnection_(references.userConnection), bridge_(references.bridge), importWalk_(references.importWalk),
      scanProgress_(references.scanProgress), importedFileCount_(references.importedFileCount),
      countedFileCount_(references.countedFileCount), userDataChanged_(references.userDataChanged),
      workers_(references.workers), progressPhase_(references.progressPhase), searchFlag_(references.searchFlag),
      hooks_(std::move(hooks))
{
}

// unique_ptr calls its deleter only for a non-null pointer, so no test is needed here.
void JobConnectionClose::operator()(SQLMidiConnection* connection) const
{
    connection->close();
    delete connection;
}

JobConnection ProviderUserMidiJobs::openJobConnection()
{
    if (!userConnection_)
        return nullptr;
    // A job never shares the GUI's connection: its statements and rows
    // would mix with a search's or a tag edit's.
    auto copy = std::make_unique<SQLMidiConnection>(userConnection_->filePath(), bridge_);
    if (copy->open(0, 0, true) != 0)
    {
        logError("User MIDI: cannot open a connection to %s\n", userConnection_->filePath().c_str());
        return nullptr;
    }
    // The plain unique_ptr converts to JobConnection here; from now on letting it go closes the
    // connection before deleting it.
    return copy;
}

// Stores the given name as both Name and FormattedName, and the path in its native form, the same
// form the jobs use to find and remove the library. On false the callers leave their job at once,
// with USER_ADD still open for the rollback.
bool ProviderUserMidiJobs::insertUserLibrary(SQLMidiConnection& connection, const std::string& name,
                                            const std::string& path)
{
    // The name is kept as the user wrote it.
    connection.queueQuery(std::make_unique<SQLQuery>("INSERT INTO LIBRARY(Name, FormattedName, Path) values(?,?,?)",
                                                     std::vector<std::string> {name, name, nativePath(path)}));
    connection.savepoint(kAddPreparedSavepoint);
    const int result = connection.executeQueue();
    connection.release(kAddPreparedSavepoint);
    if (result != 0)
        logError("User MIDI: cannot add the library %s\n", path.c_str());
    return result == 0;
}

// Replaces whatever the database holds for the folder with a fresh scan. A false return after
// beginUserMidiAdd leaves USER_ADD open, so it must be followed by rollbackUserMidiAdd on the same
// connection.
bool ProviderUserMidiJobs::importUserMidiFolderJob(const std::string& folder, const std::string& libraryName,
                                                  SQLMidiConnection* connection)
{
    SQLMidiConnection* c = connection != nullptr ? connection : userConnection_.get();
    if (c == nullptr)
        return false;
    beginUserMidiAdd(*c);

    importWalk_.countMidiFiles(folder, nullptr);
    if (hooks_.operationCancelled())
        return false;
    hooks_.setProgressPhase(1);
    // The folder's favourite marks stay with the job: the shared favourites
    // file may hold marks a failed scan left there for restoring.
    const std::vector<FavoriteEntry> marks = c->getFavoriteFilesWithParents();

    // The library may be stored under the native spelling or the one passed in, so both are
    // removed; the second removal is skipped when the two are equal.
    const std::string slashed = nativePath(folder);
    c->removeLibraryByPath(slashed);
    if (folder != slashed)
        c->removeLibraryByPath(folder);
    if (hooks_.operationCancelled() || !insertUserLibrary(*c, libraryName, folder))
        return false;

    // The marks were read before the old library was removed and are set again only after the
    // walk, when the folder's grooves are back in the database.
    c->savepoint(kAddPreparedSavepoint);
    importWalk_.importUserMidiFolder(folder, slashed, libraryName, c);
    if (!marks.empty())
        c->markFavorites(marks);
    c->release(kAddPreparedSavepoint);

    return finishUserMidiAdd(*c, nullptr);
}

void ProviderUserMidiJobs::beginUserMidiAdd(SQLMidiConnection& c)
{
    // The savepoint comes first, so that every later write of the job falls inside it.
    c.savepoint(kUserAddSavepoint);
    hooks_.setOperationRunning(true);
    hooks_.setProgressPhase(0);
    importedFileCount_.store(0, std::memory_order_release);
    countedFileCount_.store(0, std::memory_order_release);
}

// The cancel test comes before the phase is set, so a cancelled job stays at its last phase and
// its caller returns without doing that phase's work.
bool ProviderUserMidiJobs::enterPhaseUnlessCancelled(int phase)
{
    if (hooks_.operationCancelled())
        return false;
    hooks_.setProgressPhase(phase);
    return true;
}

// Runs after all rows are written, since the search index and the value ranges are rebuilt from
// them. Phase 3 has no work of its own here. Once phase 5 is entered there is no further cancel
// test and prepareUserMidiStop no longer interrupts, so the release runs undisturbed.
bool ProviderUserMidiJobs::finishUserMidiAdd(SQLMidiConnection& c, const std::vector<MountInfo>* allMounts)
{
    if (!enterPhaseUnlessCancelled(2))
        return false;
    c.rebuildRelFts();
    if (!enterPhaseUnlessCancelled(3) || !enterPhaseUnlessCancelled(4))
        return false;
    c.refreshValueRanges();
    if (!enterPhaseUnlessCancelled(5))
        return false;
    c.release(kUserAddSavepoint);
    // Set after the release, so whoever sees the flag finds the job's savepoint already closed.
    userDataChanged_.store(true, std::memory_order_release);
    if (allMounts != nullptr && bridge_ != nullptr)
        bridge_->applyUserMidiMounts(*allMounts);
    return true;
}

// Brings the stored libraries in line with the mounts. Only libraries with noVersion set take
// part; the others are neither removed nor matched. The caller's mounts list is cut down to the
// folders that are new, while allMounts stays complete for the bridge.
bool ProviderUserMidiJobs::syncUserMidiFoldersJob(std::vector<MountInfo>& mounts,
                                                 const std::vector<MountInfo>& allMounts,
                                                 SQLMidiConnection* connection)
{
    SQLMidiConnection* c = connection != nullptr ? connection : userConnection_.get();
    if (c == nullptr)
        return false;
    const std::vector<MidiLibraryInfo> libraries = c->getLibraries();
    std::vector<std::string> vanished;
    for (const MidiLibraryInfo& library : libraries)
    {
        if (!library.noVersion)
            continue;
        bool listed = false;
        for (const MountInfo& mount : mounts)
            listed = listed || mount.path == library.path;
        if (!listed)
            vanished.push_back(library.path);
    }
    // Must follow the search for vanished libraries, which needs the full list. With mounts A and
    // B and stored libraries B and C, C has vanished and mounts shrinks to A. Done the other way
    // round, B would be dropped from mounts first and then be taken for vanished and removed.
    std::erase_if(mounts, [&](const MountInfo& mount) {
        for (const MidiLibraryInfo& library : libraries)
            if (library.noVersion && library.path == mount.path)
                return true;
        return false;
    });

    beginUserMidiAdd(*c);
    // All new folders are counted before the first is imported, so the total is known when phase 1
    // begins.
    for (const MountInfo& mount : mounts)
    {
        importWalk_.countMidiFiles(mount.path, nullptr);
        if (hooks_.operationCancelled())
            return false;
    }
    hooks_.setProgressPhase(1);

    for (const std::string& path : vanished)
    {
        // The flag is up only around the removal itself and is down again before the cancel test,
        // so a cancelled job does not leave it set.
        workers_.removingFolders.store(true, std::memory_order_release);
        c->removeLibraryByPath(path);
        workers_.removingFolders.store(false, std::memory_order_release);
        if (hooks_.operationCancelled())
            return false;
    }
    for (const MountInfo& mount : mounts)
    {
        const std::string slashed = nativePath(mount.path);
        c->removeLibraryByPath(slashed);
        if (!insertUserLibrary(*c, mount.name, mount.path))
            return false;
        c->savepoint(kAddPreparedSavepoint);
        importWalk_.importUserMidiFolder(mount.path, slashed, mount.name, c);
        c->release(kAddPreparedSavepoint);
        if (hooks_.operationCancelled())
            return false;
    }
    if (!mounts.empty() || !vanished.empty())
        return finishUserMidiAdd(*c, &allMounts);

    // Nothing was new or gone, so the index and range rebuilds are skipped and the database is not
    // marked changed; the mounts are still handed on.
    c->release(kUserAddSavepoint);
    if (bridge_ != nullptr)
        bridge_->applyUserMidiMounts(allMounts);
    return true;
}

// Removes the library, then the rows nothing refers to any more, then rebuilds the index and
// ranges from what is left. On a false return after the savepoint is taken, rollbackUserMidiRemove
// has to undo the work.
bool ProviderUserMidiJobs::removeUserMidiFolderJob(const std::string& folder, SQLMidiConnection* connection)
{
    SQLMidiConnection* c = connection != nullptr ? connection : userConnection_.get();
    if (c == nullptr)
        return false;
    hooks_.setOperationRunning(true);
    hooks_.setProgressPhase(0);
    c->savepoint(kRemoveUserSavepoint);
    c->removeLibraryByPath(folder);
    if (!enterPhaseUnlessCancelled(1))
        return false;
    GrooveMaintenance(*c).cleanupUnreferencedRows();
    if (hooks_.operationCancelled())
        return false;
    c->rebuildRelFts();
    if (!enterPhaseUnlessCancelled(2) || !enterPhaseUnlessCancelled(3))
        return false;
    c->refreshValueRanges();
    if (!enterPhaseUnlessCancelled(4))
        return false;
    c->release(kRemoveUserSavepoint);
    if (bridge_ != nullptr)
        bridge_->onUserMidiFolderRemoved(folder);
    userDataChanged_.store(true, std::memory_order_release);
    return true;
}

// Works on the user connection itself, with searchFlag_ raised for the whole removal and lowered
// on success and failure alike. Entries that resolve to nothing or have no stored form are skipped
// without failing the rest; a failed statement ends the loop and undoes everything.
bool ProviderUserMidiJobs::removeFoldersFromDatabase()
{
    if (!userConnection_ || bridge_ == nullptr)
        return false;
    searchFlag_.store(true, std::memory_order_release);
    std::vector<std::string> ticked;
    bridge_->getSelectedMidiFolders(ticked);
    SQLMidiConnection& c = *userConnection_;
    // One unit: the groove removals and both clean-ups land together or not at all.
    c.savepoint(kRemoveFoldersSavepoint);
    bool ok = true;
    for (const std::string& entry : ticked)
    {
        const std::string resolved = scanProgress_.resolveLibraryFolderEntry(entry);
        if (resolved.empty())
            continue;
        // A leading & is not part of the path: &D:/Grooves becomes D:/Grooves.
        const std::string plain = resolved.front() == '&' ? resolved.substr(1) : resolved;
        std::string portable = bridge_->makePortablePath(plain);
        if (portable.empty() || portable == plain)
        {
            logError("Folder removal: %s has no stored form; skipped\n", entry.c_str());
            continue;
        }
        c.queueRemovePathsLike(portable);
        if (c.executeQueue() != 0)
        {
            ok = false;
            break;
        }
    }
    if (ok)
    {
        // The outer join leaves MIDIENTITY.filenameid NULL for names no groove uses. With names 1,
        // 2 and 3 and grooves on 1 and 3, only 2 is deleted. It has to follow the groove removals,
        // which create such leftovers.
        SQLQuery names(std::string("delete from FILENAMES where id in(") + " select FILENAMES.id" + " from FILENAMES " +
                       " left outer join MIDIENTITY on (MIDIENTITY.filenameid=FILENAMES.id)" +
                       " where MIDIENTITY.filenameid is NULL" + " );");
        SQLQuery libraries(std::string("delete from LIBRARY where id in(") + " select LIBRARY.id" + " from LIBRARY " +
                           " left outer join MIDIENTITY on (MIDIENTITY.LibraryID=LIBRARY.id)" +
                           " where MIDIENTITY.LibraryID is NULL" + " );");
        // The library clean-up does not run once the first one fails.
        ok = names.execute(&c, nullptr, nullptr) == 0 && libraries.execute(&c, nullptr, nullptr) == 0;
    }
    if (ok)
        c.release(kRemoveFoldersSavepoint);
    else
    {
        logError("Folder removal failed; nothing removed\n");
        c.rollbackTo(kRemoveFoldersSavepoint);
        c.release(kRemoveFoldersSavepoint);
    }
    searchFlag_.store(false, std::memory_order_release);
    return ok;
}


void ProviderUserMidiJobs::prepareUserMidiStop()
{
    // Phase 4 is still interrupted, phase 5 is not, as the job is then about to release its
    // savepoint.
    if (progressPhase_.load(std::memory_order_acquire) < kFirstUninterruptibleImportPhase)
        interruptUserMidiConnection();
}

bool ProviderUserMidiJobs::interruptUserMidiConnection()
{
    // The operation is cleared before the interrupt, so a job whose statement breaks off already
    // finds itself cancelled at its next test. The lock held here keeps the connection published
    // meanwhile.
    return workers_.withJobConnection(ProviderWorkerSlots::Job::kAdd, [this](SQLMidiConnection& connection) {
        hooks_.setOperationRunning(false);
        connection.interruptAndStopExecute();
    });
}

void ProviderUserMidiJobs::prepareUserMidiRemoveStop()
{
    if (progressPhase_.load(std::memory_order_acquire) > kLastInterruptibleRemovePhase)
        return;
    // Cleared outside the lookup, so the removal is cancelled even while no connection is
    // published.
    hooks_.setOperationRunning(false);
    workers_.withJobConnection(ProviderWorkerSlots::Job::kRemove,
                               [](SQLMidiConnection& connection) { connection.interruptAndStopExecute(); });
}

void ProviderUserMidiJobs::cancelUserMidiImport()
{
    if (workers_.exists(&ProviderWorkerSlots::userMidiThread))
        prepareUserMidiStop();
}

void ProviderUserMidiJobs::rollbackUserMidiAdd(SQLMidiConnection& connection)
{
    // ROLLBACK TO undoes the work but keeps the savepoint open in SQLite; the release that follows
    // closes it.
    connection.rollbackTo(kUserAddSavepoint);
    connection.release(kUserAddSavepoint);
    userDataChanged_.store(true, std::memory_order_release);
    hooks_.setOperationRunning(true);
}

void ProviderUserMidiJobs::rollbackUserMidiRemove(SQLMidiConnection* connection)
{
    SQLMidiConnection* c = connection != nullptr ? connection : userConnection_.get();
    if (c != nullptr)
    {
        c->rollbackTo(kRemoveUserSavepoint);
        c->release(kRemoveUserSavepoint);
    }
    hooks_.setOperationRunning(true);
    userDataChanged_.store(true, std::memory_order_release);
}
