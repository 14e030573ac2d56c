// The online catalogue database: opened, closed and reopened beside the user
// database, and refreshed on the OnlineDatabaseThread from the user database,
// the installed libraries and the catalogue's pack copies.
#include <sqlite3.h>

#include <algorithm>

#include "provider/DatabaseStatus.h"
#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "database/LibraryDatabaseCheck.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/PathUtil.h"
#include "provider/ProviderCatalogueState.h"
#include "foundation/Registry.h"
#include "database/SQLFavoriteConnection.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/ProviderConnections.h"

namespace {

thread_local const Thread* tRefreshThread = nullptr;

const MidiLibraryInfo* byPath(const std::vector<MidiLibraryInfo>& list, const std::string& path)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const MidiLibraryInfo& l) { return l.path == path; });
    return it == list.end() ? nullptr : &*it;
}

std::string slashed(std::string path)
{
    path = SQLMidiDataProvider::forwardSlashes(std::move(path));
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// A consistent copy of the database file at source (its WAL frames
// included) written to target, which must not exist.
bool copyDatabaseInto(const std::string& source, const std::string& target, SQLMidiConnectionHelper* helper)
{
    SQLMidiConnection reader(source, helper);
    if (reader.open(1, 0, true) != 0 || reader.handle() == nullptr)
        return false;
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(reader.handle(), "VACUUM INTO ?1", -1, &statement, nullptr) == SQLITE_OK;
    if (ok)
    {
        sqlite3_bind_text(statement, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        if (!ok)
            logError("Copy of %s failed: %s\n", source.c_str(), sqlite3_errmsg(reader.handle()));
    }
    sqlite3_finalize(statement);
    reader.close();
    return ok;
}

// The LIBRARY rows of the open database; -1 when they cannot be counted (a
// failed count must not pass for an empty database, which is replaced).
int64_t libraryRowCount(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    int64_t count = -1;
    if (db != nullptr && sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM LIBRARY", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

}  // namespace

void SQLMidiDataProvider::setRefreshThread(const Thread* thread)
{
    tRefreshThread = thread;
}

bool SQLMidiDataProvider::onlineRefreshStopped() const
{
    return tRefreshThread != nullptr && tRefreshThread->stopRequested();
}

int SQLMidiDataProvider::openOnlineDatabase(const std::string& path, bool skipCheck)
{
    if (connections->onlineConnection)
        return 0;
    makeDirectory(parentPath(path));
    connections->onlineConnection = std::make_unique<SQLMidiConnection>(path, bridge);
    int rc = connections->onlineConnection->open(0, 0, skipCheck);
    if (rc != 0)
    {
        connections->onlineConnection->close();
        setStatusIfClear(dbstatus::kOnlineDatabaseNotOpened);
        logError("Could not open the online catalogue database %s (%d)\n", path.c_str(), rc);
        return rc;
    }
    connections->onlineConnection->setUpdateListener(this);
    const int version = connections->onlineConnection->getSchemaVersion();
    if (version == -1)
    {
        connections->onlineConnection->close();
        setStatusIfClear(dbstatus::kOnlineDatabaseCorrupt);
        return 20;
    }
    catalogueState->onlineFavoritesConnection = std::make_unique<SQLFavoriteConnection>(path + "_fav");
    rc = catalogueState->onlineFavoritesConnection->open(0, 0, false);
    if (rc != 0)
    {
        catalogueState->onlineFavoritesConnection->close();
        setStatusIfClear(dbstatus::kOnlineDatabaseNotOpened);
        return rc;
    }
    const bool conveniences = bridge != nullptr && bridge->isConveniencesOn();
    if (!conveniences && version < SQLConnection::kSchemaVersion)
    {
        catalogueState->onlineFavoritesConnection->dropSchema(false);
        catalogueState->onlineFavoritesConnection->close();
        catalogueState->onlineFavoritesConnection->open(0, 0, false);
        saveOnlineFavorites(version);
        connections->onlineConnection->dropSchema(false);
        connections->onlineConnection->setSchemaVersion();
        reopenOnlineDatabase();
    }
    return 0;
}

void SQLMidiDataProvider::saveOnlineFavorites(int schemaVersion)
{
    if (!connections->onlineConnection || !catalogueState->onlineFavoritesConnection)
        return;
    SQLMidiConnection& online = *connections->onlineConnection;
    catalogueState->onlineFavoritesConnection->addFavorites(schemaVersion < SQLConnection::kSchemaVersion
                                                                ? online.getFavoriteFilesByLibraryName("")
                                                                : online.getFavoriteFiles(""));
}

void SQLMidiDataProvider::closeOnlineDatabases()
{
    if (connections->onlineConnection)
    {
        if (activeConnection == connections->onlineConnection.get())
            activeConnection = nullptr;
        connections->onlineConnection->close();
        connections->onlineConnection.reset();
    }
    if (catalogueState->onlineFavoritesConnection) {
        catalogueState->onlineFavoritesConnection->close();
        catalogueState->onlineFavoritesConnection.reset();
    }
}

void SQLMidiDataProvider::reopenOnlineDatabase()
{
    if (!connections->onlineConnection)
        return;
    connections->onlineConnection->abortAndWait();
    const bool userWasActive = activeConnection == userConnection.get() && activeConnection != nullptr;
    const bool onlineWasActive = activeConnection == connections->onlineConnection.get();
    const std::string path = connections->onlineConnection->getDatabasePath();
    connections->onlineConnection->close();
    auto fresh = std::make_unique<SQLMidiConnection>(path, bridge);
    const int rc = fresh->open(0, 0, true);
    if (rc != 0)
    {
        databaseFailed.store(true, std::memory_order_release);
        setStatusIfClear(dbstatus::kUserDatabaseCorrupt);
        logError("Could not reopen the online catalogue database %s (%d)\n", path.c_str(), rc);
    }
    else
    {
        fresh->setUpdateListener(this);
    }
    connections->onlineConnection = std::move(fresh);
    if (!userWasActive && (onlineWasActive || activeConnection == nullptr))
        activeConnection = connections->onlineConnection.get();
}

void SQLMidiDataProvider::refreshOnlineDatabase()
{
    if (onlineRefreshStopped() || bridge == nullptr)
        return;
    if (hasWaitedForOtherInstance())
    {
        reopenUserDatabase();
        reopenOnlineDatabase();
    }
    if (!connections->onlineConnection || !userConnection)
    {
        logError("Online refresh skipped: the databases are not open\n");
        return;
    }
    const std::optional<std::string> lastRefresh = registryRead(1, kLastOnlineScanValue);
    const bool lastRefreshFailed = lastRefresh && !lastRefresh->empty() && lastRefresh->front() == '0';
    const std::string writeable = slashed(bridge->getWriteablePath());
    const std::string userPath = writeable + "MidiDB";

    connections->onlineConnection->abortAndWait();
    // A search that ended on this connection leaves it marked cancelled for
    // the idle step, and a cancelled connection reads no rows.
    connections->onlineConnection->setCancelled(false);
    bool changed = false;
    bool indexesDropped = false;

    if (libraryRowCount(connections->onlineConnection->handle()) == 0)
    {
        // The first refresh starts from a copy of the user database; the
        // copy is read through SQLite, so frames the user database has not
        // checkpointed yet come along and a writer cannot tear it.
        const std::string path = connections->onlineConnection->getDatabasePath();
        closeOnlineDatabases();
        const std::string copy = path + ".copy";
        deleteFile(copy);
        if (copyDatabaseInto(userPath, copy, bridge))
        {
            deleteFile(path + "-wal");
            deleteFile(path + "-shm");
            if (renameFile(copy, path) != 0)
                logError("Could not replace the online catalogue database %s\n", path.c_str());
        }
        else
        {
            deleteFile(copy);
        }
        openOnlineDatabase(path, true);
        activeConnection = userConnection.get();
        if (!connections->onlineConnection || connections->onlineConnection->handle() == nullptr)
            return;
    }

    // The user database is read through a connection of the refresh's own:
    // the GUI's searches mark the shared one cancelled when they end.
    SQLMidiConnection user(userPath, bridge);
    if (user.open(1, 0, true) != 0)
    {
        logError("Online refresh skipped: the user database %s cannot be read\n", userPath.c_str());
        return;
    }
    const bool finished = refreshUserMidiFolders(user, changed) && mergeLibrariesAndPacks(user, changed, indexesDropped)
                          && removePacksGoneFromCatalogue(user, changed)
                          && (!(changed || lastRefreshFailed) || finishOnlineRefresh(user, indexesDropped));
    user.close();
    if (finished)
        writeLibraryParents();
}

bool SQLMidiDataProvider::refreshUserMidiFolders(SQLMidiConnection& user, bool& changed)
{
    SQLMidiConnection& online = *connections->onlineConnection;
    const std::vector<MidiLibraryInfo> userLibraries = user.getLibraries();
    const std::vector<MidiLibraryInfo> onlineLibraries = online.getLibraries();
    for (const MidiLibraryInfo& r : userLibraries)
    {
        if (!r.noVersion || !r.hasGrooves)
            continue;
        if (byPath(onlineLibraries, r.path) != nullptr
            && online.countEntitiesOfLibraryPath(r.path) == user.countEntitiesOfLibraryPath(r.path))
            continue;
        if (onlineRefreshStopped())
            return false;
        setOnlineStatusText("Synchronizing user MIDI...");
        online.removeLibraryByPath(r.path);
        online.copyLibraryFrom(r.path, user);
        changed = true;
    }
    for (const MidiLibraryInfo& o : onlineLibraries)
    {
        if (!o.noVersion || byPath(userLibraries, o.path) != nullptr)
            continue;
        setOnlineStatusText("Synchronizing user MIDI...");
        online.removeLibraryByPath(o.path);
        changed = true;
    }
    return true;
}

bool SQLMidiDataProvider::mergeLibrariesAndPacks(SQLMidiConnection& user, bool& changed, bool& indexesDropped)
{
    SQLMidiConnection& online = *connections->onlineConnection;
    const std::vector<MidiLibraryInfo> userLibraries = user.getLibraries();
    std::vector<MidiLibraryInfo> onlineLibraries = online.getLibraries();
    std::string shared = forwardSlashes(bridge->getWriteableComPath());
    if (shared.empty() || shared.back() != '/')
        shared += '/';
    std::string library = forwardSlashes(bridge->getMidiLibraryPath());
    if (!library.empty() && library.back() == '/')
        library.pop_back();
    const std::string packs = slashed(bridge->getWriteablePath()) + "OnlineMidi/Database";

    for (const std::string& folder : {shared + "Database", library, packs})
    {
        std::vector<std::string> names;
        DirIterator it(folder, "", 0);
        while (const char* name = it.next())
        {
            const std::string m = name;
            if (m != "." && m != ".." && m != ".svn")
                names.push_back(m);
        }
        for (const std::string& m : names)
        {
            if (onlineRefreshStopped())
                return false;
            const std::string d = folder + "/" + m + "/midiDB";
            const bool listed = catalogueState->onlineCatalogue
                                && catalogueState->onlineCatalogue->findPack(m, nullptr, nullptr, nullptr);
            const bool inUser = byPath(userLibraries, m) != nullptr;
            const bool present = byPath(onlineLibraries, m) != nullptr;
            const bool packInstalled =
                catalogueState->onlineCatalogue && catalogueState->onlineCatalogue->isPackAvailable(m);
            if (!fileExists(d) || !(inUser || listed))
                continue;

            // A file from outside: looked at hardened and bounded.
            const groovedb::LibraryDatabaseCheck look =
                groovedb::inspectLibraryDatabase(d, groovedb::kLibraryInspectSeconds);
            const std::vector<MidiLibraryInfo>& fileLibraries = look.libraries;
            const bool usable = look.fit;
            bool skipAdd = inUser && !present ? false : packInstalled;
            const MidiLibraryInfo* w = byPath(fileLibraries, m);
            const MidiLibraryInfo* v = byPath(onlineLibraries, m);
            bool updated = false;
            if (usable && v != nullptr)
            {
                skipAdd = true;
                const bool newer = w != nullptr && parseVersionNumber(w->version) > parseVersionNumber(v->version);
                if (newer || parseInt(v->version) == -1)
                {
                    if (catalogueState->onlineFavoritesConnection)
                        catalogueState->onlineFavoritesConnection->addFavorites(online.getFavoriteFiles(v->id));
                    online.dropSortIndexes();
                    indexesDropped = true;
                    setOnlineStatusText("Updating " + v->formattedName);
                    updated = true;
                }
            }
            if (!usable || !(updated || !skipAdd))
                continue;
            if (onlineRefreshStopped())
                return false;
            online.dropSortIndexes();
            indexesDropped = true;
            // The file may hold this library only, and its old copy goes in
            // the same unit: a refused or failed merge leaves it as it was.
            if (!online.replaceLibraryFromDatabase(d, m))
            {
                logError("Online catalogue: %s could not be merged\n", d.c_str());
                continue;
            }
            if (!skipAdd && w != nullptr)
                setOnlineStatusText("Adding " + w->formattedName);
            changed = true;
            onlineLibraries = online.getLibraries();
        }
    }
    return true;
}

bool SQLMidiDataProvider::removePacksGoneFromCatalogue(SQLMidiConnection& user, bool& changed)
{
    if (!catalogueState->onlineCatalogue
        || catalogueState->onlineCatalogue->getState() <= OnlineMidiManager::kRequesting)
        return true;
    SQLMidiConnection& online = *connections->onlineConnection;
    const std::vector<MidiLibraryInfo> onlineLibraries = online.getLibraries();
    if (onlineLibraries.empty())
        return true;
    const std::vector<MidiLibraryInfo> userLibraries = user.getLibraries();
    const std::string packs = slashed(bridge->getWriteablePath()) + "OnlineMidi/Database/";
    for (const MidiLibraryInfo& e : onlineLibraries)
    {
        if (e.noVersion)
            continue;
        if (onlineRefreshStopped())
            return false;
        if ((catalogueState->onlineCatalogue->findPack(e.name, nullptr, nullptr, nullptr)
             && !catalogueState->onlineCatalogue->isPackAvailable(e.name))
            || byPath(userLibraries, e.name) != nullptr)
            continue;
        online.deleteLibraryById(e.id);
        online.runPendingSql(false);
        changed = true;
        // A name from the database names a folder only when it is a valid
        // pack key: "..", or a name with a separator, never reaches a path.
        if (online::isValidPackName(e.name))
            deleteTree(packs + e.name);
    }
    return true;
}

bool SQLMidiDataProvider::finishOnlineRefresh(SQLMidiConnection& user, bool indexesDropped)
{
    SQLMidiConnection& online = *connections->onlineConnection;
    writeRegistryFlag(kLastOnlineScanValue, "0");
    online.markFavorites(user.getFavoriteFiles(""));
    if (catalogueState->onlineFavoritesConnection) {
        if (online.markFavorites(catalogueState->onlineFavoritesConnection->getFavorites()) == 0)
            catalogueState->onlineFavoritesConnection->removeAllFavorites();
        else
            logError("Online favourites could not be marked; they stay in the favourites file\n");
    }
    if (onlineRefreshStopped())
        return false;
    online.cleanupUnreferencedRows();
    if (onlineRefreshStopped())
        return false;
    setOnlineStatusText("Creating database...");
    if (indexesDropped)
        online.createSortIndexes();
    if (onlineRefreshStopped())
        return false;
    setOnlineStatusText("Optimizing...");
    online.rebuildFullText();
    if (onlineRefreshStopped())
        return false;
    setOnlineStatusText("Analyzing...");
    if (indexesDropped)
        online.analyze();
    reopenOnlineDatabase();
    writeRegistryFlag(kLastOnlineScanValue, "1");
    return true;
}

void SQLMidiDataProvider::writeLibraryParents()
{
    if (!connections->onlineConnection || !catalogueState->onlineCatalogue || onlineRefreshStopped())
        return;
    SQLMidiConnection& online = *connections->onlineConnection;
    for (const MidiLibraryInfo& entry : online.getLibraries())
        for (const std::string& parent : catalogueState->onlineCatalogue->packParents(entry.name))
            online.appendLibraryParent(entry.id, parent);
    online.runPendingSql(false);
}
