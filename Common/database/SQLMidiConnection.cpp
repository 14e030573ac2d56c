#include "SQLMidiConnection.h"
#include "GrooveAddQueries.h"

#include <sqlite3.h>

#include "GrooveSchema.h"
#include "Log.h"
#include "SQLCallbacks.h"
#include "SQLQuery.h"
#include "SQLiteSafety.h"
#include "Stopwatch.h"

namespace {

// Poll interval of abortAndWait (milliseconds).
constexpr int kPollMs = 10;

// Savepoint of a pending run: opens the transaction, or nests inside one a
// caller has open.
constexpr const char* kRunSavepoint = "PendingRun";

}  // namespace

SQLMidiConnection::SQLMidiConnection(std::string databasePath, SQLMidiConnectionHelper* helperServices)
    : SQLConnection(std::move(databasePath), nullptr), services(helperServices)
{
}

SQLMidiConnection::~SQLMidiConnection()
{
    abortAndWait();
    // The worker calls this class's executePendingSql: it must end while the
    // whole object still exists.
    finishExecuteThread();
    deleteCachedQueries();
    queryQueue.clear();
    if (handle() != nullptr)
        closeHandle();
}

int SQLMidiConnection::open(int readOnly, int kind, bool skipIntegrityCheck)
{
    // With the standard query syntax "NOT" and the parentheses of a MATCH text
    // mean something else, and every search would be silently wrong. (FTS4
    // comes with either full-text option.)
    const bool fullText =
        sqlite3_compileoption_used("ENABLE_FTS3") != 0 || sqlite3_compileoption_used("ENABLE_FTS4") != 0;
    if (!fullText || sqlite3_compileoption_used("ENABLE_FTS3_PARENTHESIS") == 0)
    {
        if (handle() != nullptr)
            close();
        const std::string reason = "SQLite " + std::string(sqlite3_libversion())
                                   + " lacks FTS4 with the enhanced query syntax; groove database " + path
                                   + " is not opened";
        logError("%s\n", reason.c_str());
        setLastError(reason);
        return SQLITE_ERROR;
    }
    // Before the open flow, whose default ids may fill the filter values anew.
    allFilterIdsStamped_ = false;
    const int code = SQLConnection::open(readOnly, kind, skipIntegrityCheck);
    if (code == SQLITE_OK && registerWordDistinct(handle()) != SQLITE_OK)
        logError("Cannot register the function wdistinct on %s\n", path.c_str());
    return code;
}

void SQLMidiConnection::deleteCachedQueries()
{
    searchQuery.reset();
    filterAvailabilityQuery.reset();
    entityIdByFileQuery.reset();
    tagIdsByFileQuery.reset();
    addQueries.reset();
}

int SQLMidiConnection::close()
{
    abortAndWait();
    deleteCachedQueries();
    queryQueue.clear();
    return SQLConnection::close();
}

std::unique_ptr<SQLMidiConnection> SQLMidiConnection::cloneConnection(int kind)
{
    auto copy = std::make_unique<SQLMidiConnection>(path, services);
    const int code = copy->open(0, kind, true);
    if (code != 0)
    {
        logError("Cannot open a second connection to %s (%i)\n", path.c_str(), code);
        return nullptr;
    }
    copy->copyStateFrom(*this);
    return copy;
}

std::unique_ptr<SQLConnection> SQLMidiConnection::clone(int kind)
{
    return cloneConnection(kind);
}

void SQLMidiConnection::copyStateFrom(const SQLMidiConnection& source)
{
    if (&source != this)
    {
        anyGenreId = source.anyGenreId;
        beatTagId = source.beatTagId;
        fillTagId = source.fillTagId;
        endingTagId = source.endingTagId;
        straightTagId = source.straightTagId;
        swingTagId = source.swingTagId;
        halfTimeTagId = source.halfTimeTagId;
        normalTimeTagId = source.normalTimeTagId;
        doubleTimeTagId = source.doubleTimeTagId;
        softHitsTagId = source.softHitsTagId;
        mediumHitsTagId = source.mediumHitsTagId;
        hardHitsTagId = source.hardHitsTagId;
        shuffleTagId = source.shuffleTagId;
        nextListener = source.nextListener;
        libraries = source.libraries;
        allFilterIds = source.allFilterIds;
        defaultGroove = source.defaultGroove;
        sortColumn = source.sortColumn;
        sortDescending = source.sortDescending;
        timeSigIdByName = source.timeSigIdByName;
        resolutionIdByName = source.resolutionIdByName;
        kitPieceCache = source.kitPieceCache;
        // Taken before the source is asked, so that a commit in between shows
        // up as a change on this handle.
        const ChangeStamp mine = changeStamp();
        allFilterIdsStamped_ = source.allFilterIdsCurrent();
        allFilterIdsStamp_ = mine;
    }
    setUpdateListener(this);
}

SQLMidiConnection::ChangeStamp SQLMidiConnection::changeStamp() const
{
    ChangeStamp stamp;
    sqlite3* h = handle();
    if (h == nullptr)
        return stamp;
    stamp.handle = h;
    stamp.ownChanges = sqlite3_total_changes64(h);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        stamp.dataVersion = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return stamp;
}

bool SQLMidiConnection::allFilterIdsCurrent() const
{
    return allFilterIdsStamped_ && allFilterIdsStamp_.handle != nullptr && changeStamp() == allFilterIdsStamp_;
}

void SQLMidiConnection::markAllFilterIdsCurrent()
{
    allFilterIdsStamp_ = changeStamp();
    allFilterIdsStamped_ = true;
}

void SQLMidiConnection::finishExecution()
{
    insertedEntities.store(0, std::memory_order_release);
    addedGrooveCount.store(0, std::memory_order_release);
    rowLimit = 0;
    rowOffset = 0;
    suppressCallbacks.store(false, std::memory_order_release);
    SQLConnectionCallbackListener* done = nextListener != nullptr ? nextListener : this;
    done->onExecuteDone();
    nextListener = nullptr;
    if (backgroundRunning.load(std::memory_order_acquire))
    {
        resultsReady.store(true, std::memory_order_release);
        idle.store(true, std::memory_order_release);
        backgroundRunning.store(false, std::memory_order_release);
    }
    executing.store(false, std::memory_order_release);
}

int SQLMidiConnection::executePendingSql()
{
    executing.store(true, std::memory_order_release);
    clearResultRows();
    std::vector<PendingStatement> statements = pendingSql.take();

    RunOutcome outcome;
    if (handle() == nullptr)
    {
        outcome = runStatements(statements, runListener(), true, true);
    }
    else
    {
        outcome.code = savepoint(kRunSavepoint);
        outcome.wholeRunFailed = outcome.code != 0;
        if (outcome.code == 0)
            outcome = runStatements(statements, runListener(), true, true);
        if (outcome.wholeRunFailed)
        {
            // Nothing of a failed run stays: no groove without its tags, no
            // half of a merge.
            abandonSavepoint(kRunSavepoint);
        }
        else
        {
            const int committed = release(kRunSavepoint);
            if (committed != 0)
            {
                outcome.code = committed;
                outcome.failedUnits = 0;
            }
        }
    }
    failedUnits.store(outcome.failedUnits, std::memory_order_release);
    finishExecution();
    return outcome.code;
}

int SQLMidiConnection::beginBatch()
{
    executing.store(true, std::memory_order_release);
    abortRequested.store(false, std::memory_order_release);
    clearResultRows();
    sqlite3* h = handle();
    batchOpenedTransaction_ = false;
    if (h == nullptr)
        return SQLITE_MISUSE;
    if (sqlite3_get_autocommit(h) == 0)
        return 0;   // inside a caller's transaction: its commit decides
    const int code = exec("BEGIN TRANSACTION;");
    batchOpenedTransaction_ = code == 0;
    return code;
}

void SQLMidiConnection::endBatch()
{
    if (batchOpenedTransaction_)
    {
        batchOpenedTransaction_ = false;
        sqlite3* h = handle();
        char* error = nullptr;
        const int code = sqlite3_exec(h, "COMMIT TRANSACTION;", execRowCallback, runListener(), &error);
        if (code != 0)
        {
            logError("COMMIT on %s failed (%i): %s\n", path.c_str(), code, error != nullptr ? error : "");
            if (sqlite3_get_autocommit(h) == 0)
                exec("ROLLBACK");
        }
        sqlite3_free(error);
    }
    abortRequested.store(false, std::memory_order_release);
    finishExecution();
}

int SQLMidiConnection::abortAndWait()
{
    sqlite3* h = handle();
    if (h == nullptr)
        return 0;
    sqlite3_interrupt(h);
    while (executing.load(std::memory_order_acquire))
    {
        abortRequested.store(true, std::memory_order_release);
        sqlite3_interrupt(h);
        sleepMs(kPollMs);
    }
    if (searchQuery)
        searchQuery->waitUntilDone();
    stopExecute();
    clearResultRows();
    insertedEntities.store(0, std::memory_order_release);
    addedGrooveCount.store(0, std::memory_order_release);
    rowLimit = 0;
    rowOffset = 0;
    const size_t dropped = pendingSql.size();
    pendingSql.clear();
    if (dropped > 0)
        logError("Database %s: abort dropped %zu queued statements\n", path.c_str(), dropped);
    nextListener = nullptr;
    suppressCallbacks.store(false, std::memory_order_release);
    return 0;
}

const std::vector<ResultRow>& SQLMidiConnection::rowsAfter(int code) const
{
    // The background run owns resultRows while it is active.
    static const std::vector<ResultRow> kNoRows;
    return code == kRefusedBusy ? kNoRows : resultRows;
}

int SQLMidiConnection::runForeground(const std::string& sql)
{
    // A statement queued while a background run is active would run later,
    // inside someone else's run.
    if (!idle.load(std::memory_order_acquire))
        return kRefusedBusy;
    setPendingSql(sql);
    return runPendingSql(false);
}

int SQLMidiConnection::runForeground(const std::string& sql, std::vector<std::string> values, uint64_t integerValues)
{
    if (!idle.load(std::memory_order_acquire))
        return kRefusedBusy;
    setPendingStatement(sql, std::move(values), integerValues);
    return runPendingSql(false);
}

int SQLMidiConnection::createSchema()
{
    const auto& tables = grooveschema::grooveTables();
    for (size_t i = 0; i < tables.size(); ++i)
    {
        const auto& table = tables[i];
        const int code = createTable(table.name, table.names, table.types, static_cast<int>(table.names.size()));
        if (code == SQLITE_CORRUPT || (i == 0 && code == SQLITE_NOTADB))
            return code;
    }
    for (const char* fullText : grooveschema::kFullTextTables)
    {
        int code = runForeground(std::string("select DISTINCT tbl_name from sqlite_master where tbl_name = '")
                                 + fullText + "';");
        if (code == SQLITE_CORRUPT)
            return code;
        if (resultRows.empty())
        {
            code = runForeground(std::string("create virtual table ") + fullText + " using fts4();");
            if (code == SQLITE_CORRUPT)
                return code;
        }
    }
    return 0;
}

int SQLMidiConnection::insertDefaultRows()
{
    int code = 0;
    for (const std::string& run : grooveschema::defaultRowRuns())
        code = runForeground(run);
    return code;
}

int SQLMidiConnection::createTriggers()
{
    return runForeground(grooveschema::deleteTriggerSql());
}
