// The online catalogue database part: opened, closed and reopened beside the
// user database, and seeded from it for the refresh, whose steps are
// ProviderOnlineRefresh's.
#include "provider/ProviderOnlineDatabase.h"

#include <sqlite3.h>

#include <utility>

#include "database/SQLFavoriteConnection.h"
#include "database/SQLMidiConnection.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/Registry.h"
#include "provider/DatabaseStatus.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderOnlineRefresh.h"
#include "provider/ProviderPaths.h"
#include "provider/SQLMainPageBridge.h"

namespace {

// A consistent copy of the database file at source (its WAL frames
// included) written to target, which must not exist.
bool copyDatabaseInto(const std::string& source, const std::string& target, SQLMidiConnectionHelper* helper)
{
    // The copy reads through a connection of its own, closed again before the function returns.
    SQLMidiConnection reader(source, helper);
    if (reader.open(1, 0, true) != 0 || reader.handle() == nullptr)
        return false;
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(reader.handle(), "VACUUM INTO ?1", -1, &statement, nullptr) == SQLITE_OK;
    if (ok)
    {
        // Binding the path as a parameter means that quotes in a folder name need no escaping.
        sqlite3_bind_text(statement, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        // VACUUM INTO yields no rows, so a first step that ends in SQLITE_DONE is the success
        // case.
        ok = sqlite3_step(statement) == SQLITE_DONE;
        if (!ok)
            logError("Copy of %s failed: %s\n", source.c_str(), sqlite3_errmsg(reader.handle()));
    }
    // Finalized before the close, since an open statement would keep the SQLite handle busy. After
    // a failed prepare the statement is null, which sqlite3_finalize accepts.
    sqlite3_finalize(statement);
    reader.close();
    return ok;
}

// The LIBRARY rows of the open database; -1 when they cannot be counted (a
// failed count must not pass for an empty database, which is replaced).
int64_t libraryRowCount(sqlite3* db)
{
    // The count starts at -1 and changes only when a row was really read, so a null handle, a
    // failed prepare (no LIBRARY table, say) and a failed step all return -1.
    sqlite3_stmt* statement = nullptr;
    int64_t count = -1;
    if (db != nullptr && sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM LIBRARY", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

}  // namespace

ProviderOnlineDatabase::ProviderOnlineDatabase(const References& references, Hooks hooks)
    : connections_(references.connections), catalogue_(references.catalogue), refresh_(references.refresh),
      bridge_(references.bridge), activeConnection_(references.activeConnection),
      userConnection_(references.userConnection), updateListener_(references.updateListener),
      databaseFailed_(references.databaseFailed), waitedForOtherInstance_(references.waitedForOtherInstance),
      hooks_(std::move(hooks))
{
}

// Opens the catalogue first, then its favourites file, and returns 0 or a non-zero code. With
// conveniences off, a catalogue of an older schema is emptied here and only its favourites are
// kept.
int ProviderOnlineDatabase::openOnlineDatabase(const std::string& path, bool skipCheck)
{
    // An existing connection object ends the call with 0; its path is not compared with the one
    // passed in.
    if (connections_.onlineConnection)
        return 0;
    // SQLite creates a missing database file but not a missing folder.
    makeDirectory(parentPath(path));
    connections_.onlineConnection = std::make_unique<SQLMidiConnection>(path, bridge_);
    int rc = connections_.onlineConnection->open(0, 0, skipCheck);
    if (rc != 0)
    {
        connections_.onlineConnection->close();
        hooks_.setStatusIfClear(dbstatus::kOnlineDatabaseNotOpened);
        logError("Could not open the online catalogue database %s (%d)\n", path.c_str(), rc);
        return rc;
    }
    connections_.onlineConnection->setUpdateListener(updateListener_);
    const int version = connections_.onlineConnection->getSchemaVersion();
    // Must be handled before the schema comparison below: -1 is also less than kSchemaVersion and
    // would have an unreadable database treated as an old one.
    if (version == -1)
    {
        connections_.onlineConnection->close();
        hooks_.setStatusIfClear(dbstatus::kOnlineDatabaseCorrupt);
        return 20;
    }
    catalogue_.onlineFavoritesConnection = std::make_unique<SQLFavoriteConnection>(path + "_fav");
    rc = catalogue_.onlineFavoritesConnection->open(0, 0, false);
    if (rc != 0)
    {
        catalogue_.onlineFavoritesConnection->close();
        hooks_.setStatusIfClear(dbstatus::kOnlineDatabaseNotOpened);
        return rc;
    }
    const bool conveniences = bridge_ != nullptr && bridge_->isConveniencesOn();
    // A null bridge counts as conveniences off. A catalogue already at kSchemaVersion, or at a
    // higher one, is left alone.
    if (!conveniences && version < SQLConnection::kSchemaVersion)
    {
        catalogue_.onlineFavoritesConnection->dropSchema(false);
        catalogue_.onlineFavoritesConnection->close();
        catalogue_.onlineFavoritesConnection->open(0, 0, false);
        // The marks are saved before the catalogue's schema is dropped, because they are read from
        // its tables. The version passed is the one read on opening, not the one written below.
        saveOnlineFavorites(version);
        connections_.onlineConnection->dropSchema(false);
        connections_.onlineConnection->setSchemaVersion();
        reopenOnlineDatabase();
    }
    return 0;
}

// The schema number chooses the query: marks of an older catalogue are fetched by library name. It
// must therefore describe the catalogue as it is now, before any new version is written.
void ProviderOnlineDatabase::saveOnlineFavorites(int schemaVersion)
{
    if (!connections_.onlineConnection || !catalogue_.onlineFavoritesConnection)
        return;
    SQLMidiConnection& online = *connections_.onlineConnection;
    catalogue_.onlineFavoritesConnection->addFavorites(schemaVersion < SQLConnection::kSchemaVersion
                                                                ? online.getFavoriteFilesByLibraryName("")
                                                                : online.getFavoriteFiles(""));
}

void ProviderOnlineDatabase::closeOnlineDatabases()
{
    if (connections_.onlineConnection)
    {
        // The active pointer does not own the connection, so it is cleared before the object it
        // points to is destroyed.
        if (activeConnection_ == connections_.onlineConnection.get())
            activeConnection_ = nullptr;
        connections_.onlineConnection->close();
        connections_.onlineConnection.reset();
    }
    if (catalogue_.onlineFavoritesConnection) {
        catalogue_.onlineFavoritesConnection->close();
        catalogue_.onlineFavoritesConnection.reset();
    }
}

// Replaces the connection object by a new one on the same path. Pointers to the old object kept
// elsewhere are invalid afterwards; only the active connection is carried over here.
void ProviderOnlineDatabase::reopenOnlineDatabase()
{
    if (!connections_.onlineConnection)
        return;
    connections_.onlineConnection->abortAndWait();
    // Both comparisons need the old object, so they are made before the swap destroys it.
    const bool userWasActive = activeConnection_ == userConnection_.get() && activeConnection_ != nullptr;
    const bool onlineWasActive = activeConnection_ == connections_.onlineConnection.get();
    const std::string path = connections_.onlineConnection->getDatabasePath();
    connections_.onlineConnection->close();
    auto fresh = std::make_unique<SQLMidiConnection>(path, bridge_);
    const int rc = fresh->open(0, 0, true);
    if (rc != 0)
    {
        databaseFailed_.store(true, std::memory_order_release);
        hooks_.setStatusIfClear(dbstatus::kUserDatabaseCorrupt);
        logError("Could not reopen the online catalogue database %s (%d)\n", path.c_str(), rc);
    }
    else
    {
        fresh->setUpdateListener(updateListener_);
    }
    // The new object takes the place of the old one even when its open failed; the failure is
    // reported through databaseFailed_ and the status.
    connections_.onlineConnection = std::move(fresh);
    // An active user connection stays active. The new connection becomes active if the old one
    // was, or if none was; any other active connection is left as it is.
    if (!userWasActive && (onlineWasActive || activeConnection_ == nullptr))
        activeConnection_ = connections_.onlineConnection.get();
}

// Seeds an empty catalogue from the user database, then hands a private reader of that database to
// the refresh steps. It returns early when the refresh is stopped or a database it needs is not
// open.
void ProviderOnlineDatabase::refreshOnlineDatabase()
{
    if (refresh_.onlineRefreshStopped() || bridge_ == nullptr)
        return;
    if (waitedForOtherInstance_.load(std::memory_order_acquire))
    {
        hooks_.reopenUserDatabase();
        reopenOnlineDatabase();
    }
    if (!connections_.onlineConnection || !userConnection_)
    {
        logError("Online refresh skipped: the databases are not open\n");
        return;
    }
    const std::optional<std::string> lastRefresh =
        registryRead(providerpaths::kUserScope, ProviderOnlineRefresh::kLastOnlineScanValue);
    // Only a value starting with '0' counts as a failed refresh: "0" gives true, while "1", an
    // empty value and a missing one give false.
    const bool lastRefreshFailed = lastRefresh && !lastRefresh->empty() && lastRefresh->front() == '0';
    const std::string writeable = providerpaths::withTrailingSlash(bridge_->getWriteablePath());
    const std::string userPath = writeable + "MidiDB";

    connections_.onlineConnection->abortAndWait();
    // A search that ended on this connection leaves it marked cancelled for
    // the idle step, and a cancelled connection reads no rows.
    connections_.onlineConnection->setCancelled(false);

    // Only an exact 0 leads to the replacement; a count of -1 keeps the existing file and goes on
    // to the refresh.
    if (libraryRowCount(connections_.onlineConnection->handle()) == 0)
    {
        // The first refresh starts from a copy of the user database; the
        // copy is read through SQLite, so frames the user database has not
        // checkpointed yet come along and a writer cannot tear it.
        const std::string path = connections_.onlineConnection->getDatabasePath();
        // The files must be closed before they are deleted and renamed below. The path was copied
        // first because this call destroys the connection that holds it.
        closeOnlineDatabases();
        const std::string copy = path + ".copy";
        // A copy left by an interrupted run would make VACUUM INTO fail, as it refuses a target
        // that already has content.
        deleteFile(copy);
        if (copyDatabaseInto(userPath, copy, bridge_))
        {
            // These two files belong to the old database. Beside the new one, SQLite could take
            // the old WAL frames for its own, so they go before the rename.
            deleteFile(path + "-wal");
            deleteFile(path + "-shm");
            if (renameFile(copy, path) != 0)
                logError("Could not replace the online catalogue database %s\n", path.c_str());
        }
        else
        {
            // Only the partial copy is removed; the old catalogue is still in place and is opened
            // again below.
            deleteFile(copy);
        }
        // Needed whether or not the copy worked, since both online connections were closed above.
        hooks_.openOnlineDatabase(path, true);
        // Closing may have cleared the active pointer, so the user connection is active from here
        // on, whichever was before.
        activeConnection_ = userConnection_.get();
        // The pointer alone does not prove success: openOnlineDatabase keeps the connection object
        // after a failed open.
        if (!connections_.onlineConnection || connections_.onlineConnection->handle() == nullptr)
            return;
    }

    // The user database is read through a connection of the refresh's own:
    // the GUI's searches mark the shared one cancelled when they end.
    SQLMidiConnection user(userPath, bridge_);
    if (user.open(1, 0, true) != 0)
    {
        logError("Online refresh skipped: the user database %s cannot be read\n", userPath.c_str());
        return;
    }
    const bool finished = refresh_.runSteps(user, lastRefreshFailed);
    user.close();
    // The parents are written only after steps that ran to their end, and the private reader is
    // closed by then in either case.
    if (finished)
        refresh_.writeLibraryParents();
}

