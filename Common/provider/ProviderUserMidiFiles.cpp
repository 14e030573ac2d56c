// The user-MIDI files part: a single file's registration, and the editor's
// moves, renames and removals of user MIDI files followed in the database.
#include "provider/ProviderUserMidiFiles.h"

#include <optional>
#include <utility>

#include "database/FullTextRefresh.h"
#include "database/QueryOnce.h"
#include "database/GrooveMaintenance.h"
#include "database/UserGrooveFiles.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PortableMidiPath.h"
#include "kit/KitPieceProvider.h"
#include "provider/ForegroundWork.h"
#include "provider/SQLMainPageBridge.h"

class MidiFile;
class PieceVendor;
class SQLConnection;

namespace {

// The grooves stored for one user file into rows; the query's result (0 when it ran).
int findUserFileGrooves(SQLConnection& connection, const std::string& folder, const std::string& name,
                        const std::string& libraryPath, std::vector<ResultRow>& rows)
{
    // Folder, file name and library path identify a file only together, and each is compared as a
    // whole string. The values are bound in the order of the question marks.
    return groovedb::queryOnce(connection,
                               "SELECT MIDIENTITY.ID from MIDIENTITY join PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                               " join FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
                               " join LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)"
                               " where PATHS.Path = ? and FILENAMES.Name = ? and LIBRARY.Path = ?",
                               {folder, name, libraryPath}, &rows);
}

// The groove of one user file; empty when none is stored.
std::string userFileGrooveId(SQLConnection& connection, const std::string& folder, const std::string& name,
                             const std::string& libraryPath)
{
    // A failed query and a file that is not stored both give an empty id, so callers stop in
    // either case. If several rows match, the first is taken.
    std::vector<ResultRow> rows;
    if (findUserFileGrooves(connection, folder, name, libraryPath, rows) != 0 || rows.empty() ||
        rows.front().values.empty())
        return {};
    return rows.front().values.front();
}

// The refresh of one groove's document; nothing for an id that is no groove id.
FullTextRefresh grooveRefresh(const std::string& id)
{
    FullTextRefresh refresh;
    refresh.addGroove(id);
    return refresh;
}

}  // namespace

ProviderUserMidiFiles::ProviderUserMidiFiles(SQLMainPageBridge* bridge, std::atomic<bool>& onlineModeOffRequested,
                                             Hooks hooks)
    : bridge_(bridge), onlineModeOffRequested_(onlineModeOffRequested), hooks_(std::move(hooks))
{
}

// Returns true only when the groove was added. With commit the file is registered on its own:
// other work is aborted first, a duplicate is refused and the filter document is added. Without
// commit these steps are left out. A null connection means a call from the GUI side; a worker
// passes its own.
bool ProviderUserMidiFiles::registerUserMidiFile(const MidiFile& file, const std::string& filePath,
                                               const std::string& libraryPath, const std::string& header,
                                               const std::string& name, bool commit,
                                               SQLMidiConnection* connection)
{
    const bool fromWorker = connection != nullptr;
    const std::optional<UserGrooveDatabase> database = hooks_.databaseOf(connection);
    if (!database || bridge_ == nullptr)
    {
        logError("Cannot register %s: no groove database\n", filePath.c_str());
        return false;
    }
    // The switch to the local database is a GUI operation: a worker only
    // asks for it.
    if (fromWorker)
        onlineModeOffRequested_.store(true, std::memory_order_release);
    else
        hooks_.leaveOnlineSearchMode();
    if (commit)
        database->files.abortAndWait();
    // Held in an optional so that it can be ended by hand before the new search; a worker has
    // none.
    std::optional<ForegroundWork> work;
    if (!fromWorker)
        work.emplace(database->connection);

    // The path is split at its last slash: "/Midi/Rock/Beat.mid" has it at index 10, which gives
    // the folder "/Midi/Rock" and the name "Beat.mid". Without a slash the whole text is the name
    // and the folder part is empty.
    const std::string slashed = nativePath(filePath);
    const size_t cut = slashed.rfind('/');
    std::string folder = bridge_->makePortablePath(cut == std::string::npos ? std::string() : slashed.substr(0, cut));
    // The closing slash is part of the stored folder, because lookups match it exactly: "Rock"
    // becomes "Rock/", "Rock/" stays, and an empty path becomes "/". The favourites placeholder is
    // kept as it is.
    if (folder != kFavouritesPlaceholder && (folder.empty() || (folder.back() != '/' && folder.back() != '\\')))
        folder += '/';
    const std::string fileName = cut == std::string::npos ? slashed : slashed.substr(cut + 1);

    if (commit)
    {
        std::vector<ResultRow> rows;
        if (findUserFileGrooves(database->connection, folder, fileName, libraryPath, rows) != 0)
        {
            logError("Cannot look up %s in the groove database\n", filePath.c_str());
            return false;
        }
        // A file that is already stored is refused without a log line, and its groove stays as it
        // is.
        if (!rows.empty())
            return false;
    }

    // A user folder's library row comes with its first groove (no version:
    // a user library).
    {
        std::vector<ResultRow> rows;
        if (groovedb::queryOnce(database->connection, "SELECT ID FROM LIBRARY WHERE Path = ?", {libraryPath},
                                &rows) == 0
            && rows.empty())
        {
            database->files.queueLibraryUpsert(libraryPath, std::string());
            // Run at once rather than left queued, so that the library row exists when the groove
            // is added below.
            if (database->files.runPendingSql(false) != 0)
            {
                logError("Cannot register %s: no library row for %s\n", filePath.c_str(), libraryPath.c_str());
                return false;
            }
            if (!fromWorker)
                hooks_.reloadUserLibraries();
        }
    }

    KitPieceProvider* catalogue = bridge_->getKitPieceProvider();
    const PieceVendor* mapping = catalogue != nullptr ? catalogue->getVendor(0) : nullptr;
    // Both the layout and the catalogue are dereferenced below, so registration cannot go on
    // without them.
    if (mapping == nullptr)
    {
        logError("Cannot register %s: no default MIDI layout\n", filePath.c_str());
        return false;
    }
    const std::string added = database->files.addUserGroove(name, folder, fileName, libraryPath, std::string(),
                                                            header, std::string(), file, *mapping, *catalogue, true,
                                                            {}, {}, false, std::string(), "0");
    if (added.empty())
    {
        logError("Could not register %s\n", filePath.c_str());
        return false;
    }
    database->files.addUserGrooveDocument(folder, fileName, libraryPath);
    if (commit)
    {
        // Only for a file registered on its own; in a folder import this would start a new search
        // after each file.
        database->files.registerEntityFilterDocument(fileName, folder, libraryPath);
        work.reset();   // the new search sets its own listener and flag
        if (!fromWorker)
            hooks_.requery();
    }
    return true;
}

bool ProviderUserMidiFiles::registerFolderFile(const MidiFile& file, const std::string& filePath,
                                               const std::string& libraryPath, const std::string& header,
                                               const std::string& name, SQLMidiConnection* connection)
{
    if (!registerUserMidiFile(file, filePath, libraryPath, header, name, false, connection))
        return false;
    // A worker's queued statements are run after each file. The result of databaseOf can be
    // dereferenced because the registration has just found the same database.
    if (connection != nullptr)
        hooks_.databaseOf(connection)->files.runPendingSql(false);
    return true;
}

// The text in what is the subject of the log sentence: "a file's move" gives "User MIDI: a file's
// move is not stored while ...". The methods below call this first, because they dereference
// databaseOf(nullptr) without a test.
bool ProviderUserMidiFiles::userFilesWritable(const char* what)
{
    if (hooks_.userDatabaseReady())
        return true;
    logError("User MIDI: %s is not stored while the user database is busy or closed\n", what);
    return false;
}

bool ProviderUserMidiFiles::moveUserMidiFile(const std::string& oldFolder, const std::string& newFolder,
                                           const std::string& oldName, const std::string& newName,
                                           const std::string& libraryPath, const std::string& header)
{
    if (!userFilesWritable("a file's move"))
        return false;
    const UserGrooveDatabase user = *hooks_.databaseOf(nullptr);
    user.files.abortAndWait();
    // Lasts until the return, so it covers the lookup, the move and the refresh of the search
    // data.
    ForegroundWork work(user.connection);
    // Read before the move, because afterwards the old folder and name no longer find the groove.
    // When A.mid goes from Rock/ to Jazz/, the lookup uses Rock/ and the refresh then reaches the
    // groove by its id.
    const std::string id = userFileGrooveId(user.connection, oldFolder, oldName, libraryPath);
    if (id.empty()
        || !GrooveMaintenance(user.connection).moveGrooveFile(oldFolder, newFolder, oldName, newName, libraryPath,
                                                               header))
        return false;
    // The document carries the groove's name and folder.
    if (user.files.refreshFullText(grooveRefresh(id)) != 0)
        logError("User MIDI: the search data of %s%s were not refreshed\n", newFolder.c_str(), newName.c_str());
    // The move is stored by now, so a failed refresh is logged but still counts as success.
    return true;
}

bool ProviderUserMidiFiles::removeUserMidiFile(const std::string& folder, const std::string& name,
                                             const std::string& libraryPath)
{
    if (!userFilesWritable("a file's removal"))
        return false;
    const UserGrooveDatabase user = *hooks_.databaseOf(nullptr);
    user.files.abortAndWait();
    ForegroundWork work(user.connection);
    // Read before the delete, since the row that gives the id is gone afterwards and the refresh
    // still needs it.
    const std::string id = userFileGrooveId(user.connection, folder, name, libraryPath);
    if (id.empty() || GrooveMaintenance(user.connection).deleteGrooveByFile(folder, name, libraryPath) != 0)
        return false;
    // A groove that is gone loses its document; the filter data are counted again.
    if (user.files.refreshFullText(grooveRefresh(id)) != 0)
        logError("User MIDI: the search data were not refreshed after removing %s%s\n", folder.c_str(), name.c_str());
    return true;
}

bool ProviderUserMidiFiles::moveUserMidiFolder(const std::string& oldFolder, const std::string& newFolder)
{
    if (!userFilesWritable("a folder's new name"))
        return false;
    const UserGrooveDatabase user = *hooks_.databaseOf(nullptr);
    user.files.abortAndWait();
    ForegroundWork work(user.connection);
    // No ids are collected beforehand as for a single file: the refresh names the folder instead,
    // by its new name, because the rows have moved by then.
    if (!GrooveMaintenance(user.connection).moveFolder(oldFolder, newFolder))
        return false;
    if (user.files.refreshFullText({{}, {newFolder}}) != 0)
        logError("User MIDI: the search data below %s were not refreshed\n", newFolder.c_str());
    return true;
}

// Returns 0 on success, unlike the bool methods above: 1 when the user database is not ready,
// otherwise the failed statement's code. The values fill the question marks of sql in order.
int ProviderUserMidiFiles::runUserMidiStatement(const std::string& sql, const std::vector<std::string>& values)
{
    if (!userFilesWritable("a change of the user MIDI rows"))
        return 1;
    const UserGrooveDatabase user = *hooks_.databaseOf(nullptr);
    user.files.abortAndWait();
    ForegroundWork work(user.connection);
    // The statement is the caller's, so nothing here tells which grooves it changed; the refresh
    // below is therefore given neither ids nor folders.
    const int code = groovedb::queryOnce(user.connection, sql, values);
    if (code != 0)
    {
        logError("User MIDI: a statement on the user database failed (%i)\n", code);
        return code;
    }
    // Removed grooves took their documents along (the delete trigger); the
    // filter documents and value ranges are derived again.
    if (user.files.refreshFullText({}) != 0)
        logError("User MIDI: the search data were not refreshed\n");
    return 0;
}
