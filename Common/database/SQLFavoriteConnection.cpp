#include "database/SQLFavoriteConnection.h"

#include <sqlite3.h>

#include "database/GrooveSchema.h"
#include "foundation/Log.h"
#include "database/SQLQuery.h"
#include "database/SQLiteLockWait.h"
#include "database/SQLiteSafety.h"

SQLFavoriteConnection::SQLFavoriteConnection(std::string databasePath) : SQLConnection(std::move(databasePath), nullptr)
{
}

SQLFavoriteConnection::~SQLFavoriteConnection()
{
    // The worker calls the virtual executePendingSql, so it has to end while this class's part of
    // the object still exists.
    finishExecuteThread();
}

int SQLFavoriteConnection::open(int readOnly, int, bool skipIntegrityCheck)
{
    if (handle() != nullptr)
        close();
    sqlite3* h = nullptr;
    if (readOnly == 1)
    {
        const int code = groovedb::openHandle(path, true, true, &h, &interruptionsUnderWay);
        // Stored before the code is looked at: SQLite can hand out a handle even when opening
        // fails, and close() has to find it.
        db.store(h, std::memory_order_release);
        if (code == SQLITE_OK)
            registerOwnFunctions(h);
        loadDefaultIds(false);
        if (code != SQLITE_OK)
        {
            close();
            setOpenError(code, "");
        }
        return code;
    }

    int code = groovedb::openHandle(path, false, true, &h, &interruptionsUnderWay);
    db.store(h, std::memory_order_release);
    if (code != SQLITE_OK)
    {
        setOpenError(code, "");
        close();
        return code;
    }
    registerOwnFunctions(h);
    // A failed check ends the open before anything is written to the file.
    if (!skipIntegrityCheck && !quickCheck())
    {
        close();
        return SQLITE_CORRUPT;
    }
    code = createSchema();
    if (code != SQLITE_OK)
    {
        setOpenError(code, "");
        close();
        return code;
    }
    upgradeSchema();
    insertDefaultRows();
    createTriggers();
    loadDefaultIds(false);
    std::string message;
    for (const char* pragma : {"PRAGMA foreign_keys=ON", "PRAGMA temp_store=MEMORY"})
    {
        if (exec(pragma, &message) != SQLITE_OK)
            logError("Database %s: %s failed: %s\n", path.c_str(), pragma, message.c_str());
    }
    return 0;
}

int SQLFavoriteConnection::createSchema()
{
    const auto& table = grooveschema::favoritesTable();
    const int code = createTable(table.name, table.names, table.types, static_cast<int>(table.names.size()));
    // Corruption alone ends the open; any other code from createTable is passed on as 0.
    return code == SQLITE_CORRUPT ? code : 0;
}

int SQLFavoriteConnection::executePendingSql()
{
    executing.store(true, std::memory_order_release);
    clearResultRows();
    beginBatch();
    std::vector<PendingStatement> statements = pendingSql.take();
    const RunOutcome outcome = runStatements(statements, runListener(), false, false);
    endBatch();
    // Called while executing is still set; the mark is taken back only afterwards.
    onExecuteDone();
    executing.store(false, std::memory_order_release);
    return outcome.code;
}

std::vector<FavoriteEntry> SQLFavoriteConnection::getFavorites()
{
    std::vector<ResultRow> rows;
    SQLQuery query("SELECT Path, Filename, LibraryPath from FAVORITES");
    query.execute(this, &rows, nullptr);
    std::vector<FavoriteEntry> entries;
    entries.reserve(rows.size());
    for (ResultRow& row : rows)
    {
        // Guards the three accesses below, which need one value per selected column.
        if (row.values.size() < 3)
            continue;
        entries.push_back({std::move(row.values[0]), std::move(row.values[1]), std::move(row.values[2]), 0});
    }
    return entries;
}

int SQLFavoriteConnection::addFavorites(std::vector<FavoriteEntry> entries)
{
    if (entries.empty())
        return SQLITE_OK;
    // The favourites kept here are the only copy while their grooves are
    // replaced: stored whole, or the caller hears that they were not.
    groovedb::LockWaitBudget wait;
    // Each attempt is a transaction of its own that leaves nothing behind when it fails, so a
    // repeat starts again from the first entry. An error other than a lock refusal ends the loop
    // at once.
    int code = insertFavorites(entries);
    while (groovedb::isLockRefusal(code) && wait.retryAfterRefusal())
        code = insertFavorites(entries);
    if (code != SQLITE_OK)
        logError("Favourites file %s: %zu favourites could not be stored (%i): %s\n", path.c_str(), entries.size(),
                 code, lastError().c_str());
    return code;
}

int SQLFavoriteConnection::insertFavorites(const std::vector<FavoriteEntry>& entries)
{
    sqlite3* h = handle();
    if (h == nullptr)
        return SQLITE_MISUSE;
    // The write lock first: SQLite waits for it, where a transaction that
    // read first would be refused at once when another connection writes.
    int code = beginWriting();
    if (code != SQLITE_OK)
        return code;
    SQLQuery insert("INSERT INTO FAVORITES(Path, Filename, LibraryPath) values(?,?,?);");
    for (const FavoriteEntry& entry : entries)
    {
        insert.setBindValues({entry.path, entry.fileName, entry.libraryPath});
        code = insert.execute(this, nullptr, nullptr);
        if (code != SQLITE_OK)
            break;
    }
    if (code == SQLITE_OK)
        return commitWriting();
    // After some errors, such as a full disk, SQLite has already rolled back by itself, and a
    // second ROLLBACK would fail. The autocommit state tells whether a transaction is still open.
    if (sqlite3_get_autocommit(h) == 0)
        exec("ROLLBACK");
    // The code of the failed insert, not that of the rollback, so that addFavorites can tell a
    // lock refusal from other errors.
    return code;
}

// A single DELETE outside a transaction is one of its own: either every row goes or none does.
int SQLFavoriteConnection::removeAllFavorites()
{
    SQLQuery query("DELETE FROM FAVORITES");
    const int code = query.execute(this, nullptr, nullptr);
    if (code != SQLITE_OK)
        logError("Favourites file %s: the marked favourites stay stored (%i): %s\n", path.c_str(), code,
                 lastError().c_str());
    return code;
}
