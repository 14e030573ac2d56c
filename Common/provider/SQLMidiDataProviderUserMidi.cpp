// The user's own MIDI folders in the groove database: the add and sync jobs,
// the removal job, their starters and cancels, and the editor's two removal
// commands (ticked folders, selected grooves).
#include "provider/SQLMidiDataProvider.h"

#include <memory>

#include "database/GrooveIds.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "provider/ProviderThreads.h"
#include "database/SQLFavoriteConnection.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SQLiteMidiBrowser.h"
#include "database/SQLQuery.h"
#include "foundation/StringUtil.h"
#include "provider/ProviderWorkerSlots.h"

namespace
{

constexpr const char* kAddPreparedSavepoint = "AddMidiPrepared";
constexpr const char* kRemoveFoldersSavepoint = "REMOVE_FOLDERS";

}   // namespace

void SQLMidiDataProvider::setProgressPhase(int phase)
{
    progressPhase.store(phase, std::memory_order_release);
}

std::unique_ptr<SQLMidiConnection> SQLMidiDataProvider::openJobConnection()
{
    if (!userConnection)
        return nullptr;
    // A job never shares the GUI's connection: its statements and rows
    // would mix with a search's or a tag edit's.
    auto copy = std::make_unique<SQLMidiConnection>(userConnection->filePath(), bridge);
    if (copy->open(0, 0, true) != 0)
    {
        logError("User MIDI: cannot open a connection to %s\n", userConnection->filePath().c_str());
        return nullptr;
    }
    return copy;
}

void SQLMidiDataProvider::startUserMidiThread(std::unique_ptr<Thread> thread)
{
    if (bridge != nullptr)
        bridge->showDatabaseDialog(1, true);
    std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::userMidiThread);
    previous.reset();   // waits for it
    progressPhase.store(0, std::memory_order_release);
    if (!workers->installAndStart(&ProviderWorkerSlots::userMidiThread, std::move(thread), "UserMIDI"))
        logError("Could not start the user MIDI import\n");
}

void SQLMidiDataProvider::addUserMidiFolder(const std::string& folder, const std::string& libraryName)
{
    if (!isDatabaseUsable())
        return;
    auto connection = openJobConnection();
    if (!connection)
        return;
    startUserMidiThread(std::make_unique<UserMIDIThread>(*this, std::move(connection), folder, libraryName));
}

void SQLMidiDataProvider::addDefaultUserMidiFolder()
{
    if (bridge != nullptr)
        addUserMidiFolder(bridge->getUserMidiPath(), "User MIDI");
}

void SQLMidiDataProvider::syncUserMidiFolders(std::vector<MountInfo> mounts, std::vector<MountInfo> allMounts)
{
    if (!isDatabaseUsable())
        return;
    // Also while the catalogue connects or updates: its refresh would copy
    // the user database the sync is changing.
    leaveOnlineSearchMode();
    if (browser != nullptr)
        browser->updateOnlineButton(isOnlineSearchActive());
    auto connection = openJobConnection();
    if (!connection)
        return;
    startUserMidiThread(
        std::make_unique<UserMIDIThread>(*this, std::move(connection), std::move(mounts), std::move(allMounts)));
}

bool SQLMidiDataProvider::insertUserLibrary(SQLMidiConnection& connection, const std::string& name,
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

bool SQLMidiDataProvider::importUserMidiFolderJob(const std::string& folder, const std::string& libraryName,
                                                  SQLMidiConnection* connection)
{
    SQLMidiConnection* c = connection != nullptr ? connection : userConnection.get();
    if (c == nullptr)
        return false;
    c->savepoint(kUserAddSavepoint);
    setOperationRunning(true);
    setProgressPhase(0);
    importedFileCount.store(0, std::memory_order_release);
    countedFileCount.store(0, std::memory_order_release);

    countMidiFiles(folder, nullptr);
    if (isOperationCancelled())
        return false;
    setProgressPhase(1);
    // The folder's favourite marks stay with the job: the shared favourites
    // file may hold marks a failed scan left there for restoring.
    const std::vector<FavoriteEntry> marks = c->getFavoriteFilesWithParents();

    const std::string slashed = nativePath(folder);
    c->removeLibraryByPath(slashed);
    if (folder != slashed)
        c->removeLibraryByPath(folder);
    if (isOperationCancelled() || !insertUserLibrary(*c, libraryName, folder))
        return false;

    c->savepoint(kAddPreparedSavepoint);
    importUserMidiFolder(folder, slashed, libraryName, c);
    if (!marks.empty())
        c->markFavorites(marks);
    c->release(kAddPreparedSavepoint);

    return finishUserMidiAdd(*c, nullptr);
}

bool SQLMidiDataProvider::enterPhaseUnlessCancelled(int phase)
{
    if (isOperationCancelled())
        return false;
    setProgressPhase(phase);
    return true;
}

bool SQLMidiDataProvider::finishUserMidiAdd(SQLMidiConnection& c, const std::vector<MountInfo>* allMounts)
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
    userDataChanged.store(true, std::memory_order_release);
    if (allMounts != nullptr && bridge != nullptr)
        bridge->applyUserMidiMounts(*allMounts);
    return true;
}

bool SQLMidiDataProvider::syncUserMidiFoldersJob(std::vector<MountInfo>& mounts,
                                                 const std::vector<MountInfo>& allMounts,
                                                 SQLMidiConnection* connection)
{
    SQLMidiConnection* c = connection != nullptr ? connection : userConnection.get();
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
    std::erase_if(mounts, [&](const MountInfo& mount) {
        for (const MidiLibraryInfo& library : libraries)
            if (library.noVersion && library.path == mount.path)
                return true;
        return false;
    });

    c->savepoint(kUserAddSavepoint);
    setOperationRunning(true);
    setProgressPhase(0);
    importedFileCount.store(0, std::memory_order_release);
    countedFileCount.store(0, std::memory_order_release);
    for (const MountInfo& mount : mounts)
    {
        countMidiFiles(mount.path, nullptr);
        if (isOperationCancelled())
            return false;
    }
    setProgressPhase(1);

    for (const std::string& path : vanished)
    {
        workers->removingFolders.store(true, std::memory_order_release);
        c->removeLibraryByPath(path);
        workers->removingFolders.store(false, std::memory_order_release);
        if (isOperationCancelled())
            return false;
    }
    for (const MountInfo& mount : mounts)
    {
        const std::string slashed = nativePath(mount.path);
        c->removeLibraryByPath(slashed);
        if (!insertUserLibrary(*c, mount.name, mount.path))
            return false;
        c->savepoint(kAddPreparedSavepoint);
        importUserMidiFolder(mount.path, slashed, mount.name, c);
        c->release(kAddPreparedSavepoint);
        if (isOperationCancelled())
            return false;
    }
    if (!mounts.empty() || !vanished.empty())
        return finishUserMidiAdd(*c, &allMounts);

    c->release(kUserAddSavepoint);
    if (bridge != nullptr)
        bridge->applyUserMidiMounts(allMounts);
    return true;
}

void SQLMidiDataProvider::removeUserMidiFolder(const std::string& folder)
{
    auto connection = openJobConnection();
    if (!connection)
        return;
    std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::userMidiRemoveThread);
    previous.reset();
    progressPhase.store(0, std::memory_order_release);
    if (!workers->installAndStart(&ProviderWorkerSlots::userMidiRemoveThread,
                                  std::make_unique<UserMIDIRemoveThread>(*this, std::move(connection), folder),
                                  "UserMIDIRemove"))
        logError("Could not start the user MIDI removal\n");
    if (bridge != nullptr)
        bridge->showDatabaseDialog(2, true);
}

bool SQLMidiDataProvider::removeUserMidiFolderJob(const std::string& folder, SQLMidiConnection* connection)
{
    SQLMidiConnection* c = connection != nullptr ? connection : userConnection.get();
    if (c == nullptr)
        return false;
    setOperationRunning(true);
    setProgressPhase(0);
    c->savepoint(kRemoveUserSavepoint);
    c->removeLibraryByPath(folder);
    if (!enterPhaseUnlessCancelled(1))
        return false;
    c->cleanupUnreferencedRows();
    if (isOperationCancelled())
        return false;
    c->rebuildRelFts();
    if (!enterPhaseUnlessCancelled(2) || !enterPhaseUnlessCancelled(3))
        return false;
    c->refreshValueRanges();
    if (!enterPhaseUnlessCancelled(4))
        return false;
    c->release(kRemoveUserSavepoint);
    if (bridge != nullptr)
        bridge->onUserMidiFolderRemoved(folder);
    userDataChanged.store(true, std::memory_order_release);
    return true;
}

void SQLMidiDataProvider::cancelUserMidiRemove()
{
    if (workers->exists(&ProviderWorkerSlots::userMidiRemoveThread))
        prepareUserMidiRemoveStop();
}

bool SQLMidiDataProvider::removeFoldersFromDatabase()
{
    if (!userConnection || bridge == nullptr)
        return false;
    searchFlag.store(true, std::memory_order_release);
    std::vector<std::string> ticked;
    bridge->getMidiLibraryFolders(ticked);
    SQLMidiConnection& c = *userConnection;
    // One unit: the groove removals and both clean-ups land together or not at all.
    c.savepoint(kRemoveFoldersSavepoint);
    bool ok = true;
    for (const std::string& entry : ticked)
    {
        const std::string resolved = resolveLibraryFolderEntry(entry);
        if (resolved.empty())
            continue;
        const std::string plain = resolved.front() == '&' ? resolved.substr(1) : resolved;
        std::string portable = bridge->makePortablePath(plain);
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
        SQLQuery names(std::string("delete from FILENAMES where id in(") + " select FILENAMES.id" + " from FILENAMES " +
                       " left outer join MIDIENTITY on (MIDIENTITY.filenameid=FILENAMES.id)" +
                       " where MIDIENTITY.filenameid is NULL" + " );");
        SQLQuery libraries(std::string("delete from LIBRARY where id in(") + " select LIBRARY.id" + " from LIBRARY " +
                           " left outer join MIDIENTITY on (MIDIENTITY.LibraryID=LIBRARY.id)" +
                           " where MIDIENTITY.LibraryID is NULL" + " );");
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
    searchFlag.store(false, std::memory_order_release);
    return ok;
}

void SQLMidiDataProvider::removeGroovesFromDatabase(const std::vector<std::string>& ids)
{
    if (!userConnection)
        return;
    pendingIndexRefresh = {};
    for (const std::string& id : ids)
    {
        if (!groovedb::isDecimalId(id))
        {
            logError("Groove removal: '%s' is no groove id\n", id.c_str());
            continue;
        }
        userConnection->appendDeleteById("MIDIENTITY", id);
        userConnection->runPendingSql(false);
        pendingIndexRefresh.grooveIds.push_back(std::stoll(id));
    }
    if (!pendingIndexRefresh.grooveIds.empty())
        refreshSearchIndex();
    pendingIndexRefresh = {};
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::removeGrooveFromDatabase(const std::string& id)
{
    removeGroovesFromDatabase({id});
}

bool SQLMidiDataProvider::isRemovingFolders() const
{
    return workers->removingFolders.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isOnlineModeOffRequested() const
{
    return workers->onlineModeOffRequested.load(std::memory_order_acquire);
}
