// The tag buttons' selection, the tag editor's edits of grooves and folders
// and the retry of edits a lock kept back, the registration of a single MIDI
// file in a groove database, and the user MIDI files' moves, renames and
// removals the editor makes on disk.
#include <algorithm>
#include <charconv>
#include <optional>

#include "kit/KitPieceProvider.h"
#include "foundation/Log.h"
#include "foundation/PortableMidiPath.h"
#include "provider/ProviderFilterModel.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "database/SQLQuery.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderEditRetry.h"
#include "provider/ProviderWorkerSlots.h"
#include "database/SQLiteLockWait.h"

namespace {

// Work of the provider's own on a connection that also runs the browser's
// searches: the search's listener does not hear of it (its end would read as
// a finished search) and a finished search's cancel flag, which holds back
// rows, does not hold back the work's lookups. Both come back afterwards.
class ForegroundWork
{
public:
    explicit ForegroundWork(SQLMidiConnection& connection)
        : connection_(connection), listener_(connection.nextListener), cancelled_(connection.isCancelled())
    {
        connection_.nextListener = nullptr;
        connection_.setCancelled(false);
    }
    ~ForegroundWork()
    {
        connection_.nextListener = listener_;
        connection_.setCancelled(cancelled_);
    }
    ForegroundWork(const ForegroundWork&) = delete;
    ForegroundWork& operator=(const ForegroundWork&) = delete;

private:
    SQLMidiConnection& connection_;
    SQLConnectionCallbackListener* listener_;
    bool cancelled_;
};

// The grooves stored for one user file into rows; the query's result (0 when it ran).
int findUserFileGrooves(SQLMidiConnection& connection, const std::string& folder, const std::string& name,
                        const std::string& libraryPath, std::vector<ResultRow>& rows)
{
    SQLQuery find("SELECT MIDIENTITY.ID from MIDIENTITY join PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                  " join FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
                  " join LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)"
                  " where PATHS.Path = ? and FILENAMES.Name = ? and LIBRARY.Path = ?",
                  {folder, name, libraryPath});
    return find.execute(&connection, &rows, nullptr);
}

// The groove of one user file; empty when none is stored.
std::string userFileGrooveId(SQLMidiConnection& connection, const std::string& folder, const std::string& name,
                             const std::string& libraryPath)
{
    std::vector<ResultRow> rows;
    if (findUserFileGrooves(connection, folder, name, libraryPath, rows) != 0 || rows.empty() ||
        rows.front().values.empty())
        return {};
    return rows.front().values.front();
}

std::vector<int64_t> grooveIdList(const std::string& id)
{
    int64_t value = 0;
    if (id.empty() || std::from_chars(id.data(), id.data() + id.size(), value).ec != std::errc())
        return {};
    return {value};
}

}  // namespace

void SQLMidiDataProvider::onTagSelected(const std::string& groupTitle, const std::string& tagName)
{
    filterModel->selectedTags.push_back({std::string(), tagName, std::string(), groupTitle});
    if (userConnection)
        userConnection->interruptAndStopExecute();
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::onTagDeselected(const std::string& groupTitle, const std::string& tagName)
{
    filterModel->selectedTags.erase(
        std::remove_if(filterModel->selectedTags.begin(), filterModel->selectedTags.end(),
                       [&](const TagSelection& tag) { return tag.tagName == tagName && tag.groupTitle == groupTitle; }),
        filterModel->selectedTags.end());
    if (userConnection)
        userConnection->interruptAndStopExecute();
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::clearSelectedTags(bool refresh)
{
    filterModel->selectedTags.clear();
    if (refresh)
    {
        startTagReader();
        refreshResults(false);
    }
}

bool SQLMidiDataProvider::startFolderTagEdit(const std::vector<std::string>& folderPaths, bool isFactory)
{
    if (!userConnection)
    {
        logError("Tag edits of folders: no user database\n");
        return false;
    }
    // Before the edit is stored: a running folder edit reads it on its thread.
    if (isJobRunning())
    {
        logError("Tag edits of folders: a background job is running already\n");
        return false;
    }
    folderTagEdit = {folderPaths, filterModel->pendingAddTagIds, filterModel->pendingRemoveTagIds, isFactory};
    if (startJob(kFolderTagEditJob) == nullptr)
        return false;
    for (const std::string& folder : folderPaths)
        pendingIndexRefresh.folderPrefixes.push_back(folder);
    return true;
}

void SQLMidiDataProvider::runJob(uint64_t argument)
{
    if (argument != kFolderTagEditJob)
    {
        TagInfoProvider::runJob(argument);
        return;
    }
    // Queued only: the job's end runs the queue in one go, unless it was
    // cancelled meanwhile.
    const FolderTagEdit& edit = folderTagEdit;
    SQLMidiConnection& connection = *jobConnection();
    if (!edit.addTagIds.empty()
        && connection.queueTagGroovesInFolders(edit.folders, edit.addTagIds, edit.isFactory) != 0)
        logError("Tagging the grooves of %zu folders: refused\n", edit.folders.size());
    if (!edit.removeTagIds.empty() && connection.queueUntagGroovesInFolders(edit.folders, edit.removeTagIds) != 0)
        logError("Untagging the grooves of %zu folders: refused\n", edit.folders.size());
}

bool SQLMidiDataProvider::hasUnwrittenEdits() const
{
    return editRetry->hasUnwrittenEdits(userConnection.get(), connections->onlineConnection.get());
}

void SQLMidiDataProvider::collectUnwrittenEdits()
{
    editRetry->collectUnwrittenEdits(userConnection.get(), connections->onlineConnection.get(), jobConnection(), folderTagEdit.folders);
}

void SQLMidiDataProvider::settleEditItems(std::vector<EditRetryItem> settled)
{
    ProviderEditRetry::settleEditItems(settled, userConnection.get(), connections->onlineConnection.get());
}

void SQLMidiDataProvider::idleEditRetry()
{
    collectUnwrittenEdits();
    settleEditItems(editRetry->step(*this, bridge));
}

void SQLMidiDataProvider::finishEditRetry(const char* why)
{
    collectUnwrittenEdits();
    settleEditItems(editRetry->finish(bridge, why));
}

void SQLMidiDataProvider::refreshIndexAfterTagEdits()
{
    if (!pendingIndexRefresh.grooveIds.empty() || !pendingIndexRefresh.folderPrefixes.empty())
        refreshSearchIndex();
    pendingIndexRefresh = {};
}

void SQLMidiDataProvider::applyTagEditsToGroove(const std::string& entityId, bool isFactory, bool execute)
{
    if (!userConnection)
    {
        logError("Tag edits of groove %s: no user database\n", entityId.c_str());
        return;
    }
    ForegroundWork work(*userConnection);
    for (const std::string& tagId : filterModel->pendingAddTagIds)
        userConnection->queueAddTagToGroove(entityId, tagId, isFactory ? "1" : "0");
    for (const std::string& tagId : filterModel->pendingRemoveTagIds)
        userConnection->queueRemoveTagFromGroove(entityId, tagId);
    if (execute)
    {
        // Refused by a lock, the edits wait on the connection for the retry.
        const int code = userConnection->runPendingSql(false);
        if (code != 0 && !groovedb::isLockRefusal(code))
            logError("Tag edits of groove %s failed (%i)\n", entityId.c_str(), code);
    }
    int64_t id = 0;
    const char* end = entityId.data() + entityId.size();
    const auto parsed = std::from_chars(entityId.data(), end, id);
    if (entityId.empty() || parsed.ec != std::errc() || parsed.ptr != end)
    {
        logError("Tag edits: '%s' is no groove id; its search document is not refreshed\n", entityId.c_str());
        return;
    }
    pendingIndexRefresh.grooveIds.push_back(id);
}

void SQLMidiDataProvider::leaveOnlineSearchMode()
{
    // The switch's own off step: catalogue work under way stops with its
    // flags and text, so nothing stays busy and no ending refresh turns the
    // online search on again.
    if (onlineSearchMode || isOnlineCatalogueBusy())
        setOnlineSearchMode(false);
}

bool SQLMidiDataProvider::registerUserMidiFile(const MidiFile& file, const std::string& filePath,
                                               const std::string& libraryPath, const std::string& header,
                                               const std::string& name, bool commit,
                                               SQLMidiConnection* connection)
{
    const bool fromWorker = connection != nullptr;
    SQLMidiConnection* database = fromWorker ? connection : userConnection.get();
    if (database == nullptr || bridge == nullptr)
    {
        logError("Cannot register %s: no groove database\n", filePath.c_str());
        return false;
    }
    // The switch to the local database is a GUI operation: a worker only
    // asks for it.
    if (fromWorker)
        workers->onlineModeOffRequested.store(true, std::memory_order_release);
    else
        leaveOnlineSearchMode();
    if (commit)
        database->abortAndWait();
    std::optional<ForegroundWork> work;
    if (!fromWorker)
        work.emplace(*database);

    const std::string slashed = forwardSlashes(filePath);
    const size_t cut = slashed.rfind('/');
    std::string folder = bridge->makePortablePath(cut == std::string::npos ? std::string() : slashed.substr(0, cut));
    if (folder != kFavouritesPlaceholder && (folder.empty() || (folder.back() != '/' && folder.back() != '\\')))
        folder += '/';
    const std::string fileName = cut == std::string::npos ? slashed : slashed.substr(cut + 1);

    if (commit)
    {
        std::vector<ResultRow> rows;
        if (findUserFileGrooves(*database, folder, fileName, libraryPath, rows) != 0)
        {
            logError("Cannot look up %s in the groove database\n", filePath.c_str());
            return false;
        }
        if (!rows.empty())
            return false;
    }

    // A user folder's library row comes with its first groove (no version:
    // a user library).
    {
        SQLQuery library("SELECT ID FROM LIBRARY WHERE Path = ?", {libraryPath});
        std::vector<ResultRow> rows;
        if (library.execute(database, &rows, nullptr) == 0 && rows.empty())
        {
            database->queueLibraryUpsert(libraryPath, std::string());
            if (database->runPendingSql(false) != 0)
            {
                logError("Cannot register %s: no library row for %s\n", filePath.c_str(), libraryPath.c_str());
                return false;
            }
            if (!fromWorker)
                database->libraries = database->getLibraries();
        }
    }

    KitPieceProvider* catalogue = bridge->getKitPieceProvider();
    const PieceVendor* mapping = catalogue != nullptr ? catalogue->getVendor(0) : nullptr;
    if (mapping == nullptr)
    {
        logError("Cannot register %s: no default MIDI layout\n", filePath.c_str());
        return false;
    }
    const std::string added = database->addUserGroove(name, folder, fileName, libraryPath, std::string(), header,
                                                      std::string(), file, *mapping, *catalogue, true, {}, {}, false,
                                                      std::string(), "0");
    if (added.empty())
    {
        logError("Could not register %s\n", filePath.c_str());
        return false;
    }
    database->addUserGrooveDocument(folder, fileName, libraryPath);
    if (commit)
    {
        database->registerEntityFilterDocument(fileName, folder, libraryPath);
        work.reset();   // the new search sets its own listener and flag
        if (!fromWorker)
            resetResultsAndRequery(false);
    }
    return true;
}

bool SQLMidiDataProvider::userFilesWritable(const char* what)
{
    if (isUserDatabaseReady())
        return true;
    logError("User MIDI: %s is not stored while the user database is busy or closed\n", what);
    return false;
}

bool SQLMidiDataProvider::moveUserMidiFile(const std::string& oldFolder, const std::string& newFolder,
                                           const std::string& oldName, const std::string& newName,
                                           const std::string& libraryPath, const std::string& header)
{
    if (!userFilesWritable("a file's move"))
        return false;
    userConnection->abortAndWait();
    ForegroundWork work(*userConnection);
    const std::string id = userFileGrooveId(*userConnection, oldFolder, oldName, libraryPath);
    if (id.empty() || !userConnection->moveGrooveFile(oldFolder, newFolder, oldName, newName, libraryPath, header))
        return false;
    // The document carries the groove's name and folder.
    if (userConnection->refreshFullText({grooveIdList(id), {}}) != 0)
        logError("User MIDI: the search data of %s%s were not refreshed\n", newFolder.c_str(), newName.c_str());
    return true;
}

bool SQLMidiDataProvider::removeUserMidiFile(const std::string& folder, const std::string& name,
                                             const std::string& libraryPath)
{
    if (!userFilesWritable("a file's removal"))
        return false;
    userConnection->abortAndWait();
    ForegroundWork work(*userConnection);
    const std::string id = userFileGrooveId(*userConnection, folder, name, libraryPath);
    if (id.empty() || userConnection->deleteGrooveByFile(folder, name, libraryPath) != 0)
        return false;
    // A groove that is gone loses its document; the filter data are counted again.
    if (userConnection->refreshFullText({grooveIdList(id), {}}) != 0)
        logError("User MIDI: the search data were not refreshed after removing %s%s\n", folder.c_str(), name.c_str());
    return true;
}

bool SQLMidiDataProvider::moveUserMidiFolder(const std::string& oldFolder, const std::string& newFolder)
{
    if (!userFilesWritable("a folder's new name"))
        return false;
    userConnection->abortAndWait();
    ForegroundWork work(*userConnection);
    if (!userConnection->moveFolder(oldFolder, newFolder))
        return false;
    if (userConnection->refreshFullText({{}, {newFolder}}) != 0)
        logError("User MIDI: the search data below %s were not refreshed\n", newFolder.c_str());
    return true;
}

int SQLMidiDataProvider::runUserMidiStatement(const std::string& sql, const std::vector<std::string>& values)
{
    if (!userFilesWritable("a change of the user MIDI rows"))
        return 1;
    userConnection->abortAndWait();
    ForegroundWork work(*userConnection);
    SQLQuery statement(sql, values);
    const int code = statement.execute(userConnection.get(), nullptr, nullptr);
    if (code != 0)
    {
        logError("User MIDI: a statement on the user database failed (%i)\n", code);
        return code;
    }
    // Removed grooves took their documents along (the delete trigger); the
    // filter documents and value ranges are derived again.
    if (userConnection->refreshFullText({}) != 0)
        logError("User MIDI: the search data were not refreshed\n");
    return 0;
}
