/*
 * Runs SQL on one SQLite handle. Statements collect in pendingSql; a run takes them all, wraps
 * them in a savepoint and passes rows to the listener, on the caller's thread or on ExecuteThread.
 * Numbered units inside a run have their own savepoints, so one can fail while the rest is
 * committed. A run refused for a lock is retried, and after that its edits are kept for later. The
 * flags idle, backgroundRunning, executing and resultsReady tell other threads how far a run is,
 * and aborting relies on them. Opening does the schema work in one savepoint before switching to a
 * write-ahead log.
 */
#include "database/SQLConnection.h"

#include <sqlite3.h>

#include "foundation/FileSystem.h"
#include "database/GrooveIds.h"
#include "database/GrooveSchema.h"
#include "foundation/Log.h"
#include "foundation/Registry.h"
#include "database/SQLCallbacks.h"
#include "database/SQLErrorLog.h"
#include "database/SQLQuery.h"
#include "database/SQLiteLockWait.h"
#include "foundation/Stopwatch.h"
#include "foundation/Thread.h"

namespace {

// Lookaside allocator of every handle: 500 slots of 1000 bytes.
constexpr int kLookasideSlotBytes = 1000;
// Makes 500,000 bytes for each handle, which SQLite allocates itself because the open passes a
// null buffer.
constexpr int kLookasideSlots = 500;

// Poll interval of abortAndWait (milliseconds).
constexpr int kAbortPollMs = 10;

// Savepoint of a pending run: opens the transaction, or nests inside one a
// caller has open.
constexpr const char* kRunSavepoint = "PendingRun";
// The schema work of a writable open.
constexpr const char* kOpenSchemaSavepoint = "OpenSchema";

// Savepoint of each unit of a pending run.
constexpr const char* kUnitSavepoint = "PendingUnit";

// Failures that end a whole run even inside a unit: they say nothing about
// the unit's statements, and SQLite may have rolled the transaction back.
bool endsWholeRun(int code)
{
    // A constraint failure falls to the default, so runStatements undoes only its unit and goes on
    // with the next one.
    switch (code)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// Counts an interruption of the connection's work while it is under way:
// meanwhile a statement waiting for another connection's lock gives up.
class InterruptionUnderWay
{
public:
    // A count and not a flag, because interruptions overlap: interruptAndWait holds one and calls
    // interruptAndStopExecute, which adds another, so the count goes 1, 2, 1, 0. With a flag the
    // inner one would end the outer one's effect too early.
    explicit InterruptionUnderWay(std::atomic<int>& count) : count_(count)
    {
        count_.fetch_add(1, std::memory_order_acq_rel);
    }
    ~InterruptionUnderWay() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    InterruptionUnderWay(const InterruptionUnderWay&) = delete;
    InterruptionUnderWay& operator=(const InterruptionUnderWay&) = delete;

private:
    std::atomic<int>& count_;
};

// Doubles quotes inside the name, so a"b becomes "a""b" and stays one identifier. dropAllObjects
// needs this because it takes the names from the database file.
std::string quoteIdentifier(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
    {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

// The sort indexes of a groove database: number, table, column. Number 12
// is not used, nor are the numbers of indexes that only repeated a key the
// tables have anyway (SQLConnection::kRedundantSortIndexes).
struct SortIndex
{
    // Becomes the end of the index name, as in IX_SORTINDEX24. dropSortIndexes goes through 0 to
    // 29, so a number from 30 up would need its limit raised too, or the index would survive the
    // drop.
    int number;
    const char* table;
    const char* column;
};
constexpr SortIndex kSortIndexes[] = {
    {0, "MIDIENTITY", "Prio"},          {1, "MIDIENTITY", "Name"},        {2, "LIBRARY", "Name"},
    {3, "RESOLUTION", "Name"},          {4, "MIDIENTITY", "Tempo"},       {5, "MIDIENTITY", "Intensity"},
    {6, "MIDIENTITY", "Intensity2"},    {7, "KITPIECES", "Name"},         {8, "TIMESIGS", "Name"},
    {9, "MIDIENTITY", "Length"},        {11, "MIDIENTITY", "ExtraInfo"},  {14, "KITCOUNT", "KitCount"},
    {16, "MIDIENTITY", "PathID"},       {17, "MIDIENTITY", "LibraryID"},  {18, "MIDIENTITY", "HeaderID"},
    {19, "MIDIENTITY", "PowerHandID"},  {20, "MIDIENTITY", "TimeSigID"},  {21, "MIDIENTITY", "ResolutionID"},
    {22, "MIDIENTITY", "Favorite"},     {23, "MIDIENTITY", "GenreID"},    {24, "MIDINOW_MAT", "Length"},
    {25, "REL_ENT_KITS", "KitID"},      {27, "REL_ENT_TAGS", "TagID"},    {29, "GENRE", "Name"},
};

// A name of the program's own: letters, digits and "_", not starting with a digit.
bool isPlainIdentifier(const std::string& name)
{
    // Table and column names cannot be bound as parameters, so buildUpdateStatement puts them into
    // the SQL text and admits only names that pass here. "KitCount" passes; an empty name, "2nd"
    // and "a b" do not.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name)
    {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

}  // namespace

// Runs the connection's executePendingSql. The stop request is not looked at:
// a join waits until the run ends (interrupt the connection to end it sooner).
class SQLConnection::ExecuteThread : public Thread
{
public:
    explicit ExecuteThread(SQLConnection& connection) : connection_(connection) { setName("sql execute"); }
    // Joined in this destructor because run() still uses connection_; by the time a base class
    // destructor ran, this part of the object would be gone.
    ~ExecuteThread() override { stopAndJoin(); }

protected:
    int run() override
    {
        // Nobody waits on a background run; a stop or an abort ends its wait.
        groovedb::LockWaitScope wait(groovedb::kWorkerLockWaitMs);
        connection_.executePendingSql();
        return 1;
    }

private:
    SQLConnection& connection_;
};

// Without a listener of its own the connection listens to itself and gathers the rows in
// resultRows.
SQLConnection::SQLConnection(std::string databasePath, SQLConnectionCallbackListener* rowListener)
    : listener(rowListener != nullptr ? rowListener : this), path(std::move(databasePath))
{
}

SQLConnection::~SQLConnection()
{
    // The order matters. The background run uses the handle, so it is joined first. The queued
    // queries go next, since a statement they still held prepared would make sqlite3_close answer
    // SQLITE_BUSY.
    finishExecuteThread();
    queryQueue.clear();
    if (handle() != nullptr)
        closeHandle();
}

void SQLConnection::finishExecuteThread()
{
    // The lock is held through the join, so code running on the thread must not take threadLock_,
    // or each would wait for the other. The stop request does not shorten the run; the join lasts
    // until its statements are through or have been interrupted.
    std::lock_guard lock(threadLock_);
    if (executeThread)
    {
        executeThread->requestStop();
        executeThread->join();
        executeThread.reset();
    }
}

// Listener operations ---------------------------------------------------------

int SQLConnection::onRow(int columnCount, const char* const* values, const char* const* names)
{
    // SQL NULL and an empty text both become an empty string, so readers of resultRows cannot tell
    // them apart. Unlike collectRow, this takes no notice of rowLimit or collectColumnNames.
    ResultRow row;
    row.columnCount = columnCount;
    for (int i = 0; i < columnCount; ++i)
    {
        row.values.emplace_back(values[i] != nullptr ? values[i] : "");
        row.names.emplace_back(names[i] != nullptr ? names[i] : "");
    }
    resultRows.push_back(std::move(row));
    return 0;
}

int SQLConnection::collectRow(void*, int columnCount, char** values, char** names)
{
    // With rowLimit 2, the third row finds two stored, sets rowLimitReached_ and stops the
    // statement with a nonzero answer; runPlain and runBound then treat the stop as success. A
    // limit of 0 means none. The count covers the whole run, since resultRows is not cleared
    // between its statements.
    if (rowLimit > 0 && resultRows.size() >= static_cast<size_t>(rowLimit))
    {
        rowLimitReached_ = true;
        return -1;
    }
    ResultRow row;
    row.columnCount = columnCount;
    for (int i = 0; i < columnCount; ++i)
    {
        row.values.emplace_back(values[i] != nullptr ? values[i] : "");
        // An empty name is stored when names are not wanted, so that names stays as long as values
        // and one index fits both.
        row.names.emplace_back(collectColumnNames && names[i] != nullptr ? names[i] : "");
    }
    resultRows.push_back(std::move(row));
    return 0;
}

int SQLConnection::onRowChanged(int, const char*, const char*, int64_t)
{
    return 0;
}

// Virtual operations with empty base behaviour ------------------------------

std::unique_ptr<SQLConnection> SQLConnection::clone(int)
{
    return nullptr;
}

void SQLConnection::loadDefaultIds(bool) {}

// executePendingSql answers SQLITE_BUSY when it has put edits aside; this keeps the named constant
// equal to that answer.
static_assert(SQLConnection::kEditsKept == SQLITE_BUSY);

int SQLConnection::executePendingSql()
{
    // Set before the queue is taken and cleared last in finishExecution, so that abortAndWait sees
    // the run for as long as it touches shared state.
    executing.store(true, std::memory_order_release);
    clearResultRows();
    std::vector<PendingStatement> statements = pendingSql.take();

    // Edits queue behind the user's earlier edits that a lock kept back:
    // written out of turn, a tag taken off after it was put on would come
    // back with the earlier edit.
    const bool deferred = waitingEdits_.load(std::memory_order_acquire) > 0 && deferEdits(statements);
    // When edits were put aside and nothing else is left, no run takes place. When reads are left,
    // they run now without the edits. An undeferred run goes ahead even if it is empty, so it
    // still passes through the savepoint.
    RunOutcome outcome;
    if (!deferred || !statements.empty())
        outcome = runKeepingEdits(statements);
    // Only a success is replaced. If the remaining statements failed, their own code is the one
    // the caller gets.
    if (deferred && outcome.code == SQLITE_OK)
        outcome.code = SQLITE_BUSY;   // not written yet
    // Stored before finishExecution, which calls onExecuteDone, so that a listener asking there
    // sees the count of this run.
    failedUnits.store(outcome.failedUnits, std::memory_order_release);
    finishExecution();
    return outcome.code;
}

SQLConnection::RunOutcome SQLConnection::runKeepingEdits(std::vector<PendingStatement>& statements)
{
    // A run SQLite refused for a lock it would not wait for is tried again
    // within the thread's wait: it left nothing behind. Only a run that
    // began the transaction (a caller's open transaction keeps its old
    // view) and whose rows stay here (an outside listener would hear them
    // twice) can run again.
    groovedb::LockWaitBudget wait;
    sqlite3* h = handle();
    // Decided before the first attempt: with autocommit on, the run's savepoint will begin the
    // transaction itself. Once the attempt has started, autocommit no longer tells who began it.
    const bool mayRunAgain = h != nullptr && sqlite3_get_autocommit(h) != 0 && runListener() == this;
    RunOutcome outcome = runOnce(statements);
    while (outcome.wholeRunFailed && groovedb::isLockRefusal(outcome.code) && mayRunAgain
           && interruptionsUnderWay.load(std::memory_order_acquire) == 0 && wait.retryAfterRefusal())
    {
        // The refused attempt may have gathered rows already, and they would show up twice. The
        // statements can be used again because a run only reads them and moves none away.
        clearResultRows();
        outcome = runOnce(statements);
    }
    // The wait is used up or was interrupted. The edits move to the waiting list, the other
    // statements of the run are dropped with it, and the outcome keeps the refusal's code.
    if (outcome.wholeRunFailed && groovedb::isLockRefusal(outcome.code))
        deferEdits(statements);
    return outcome;
}

SQLConnection::RunOutcome SQLConnection::runOnce(std::vector<PendingStatement>& statements)
{
    RunOutcome outcome;
    // Without a handle no savepoint can be opened; runStatements reports the misuse and returns it
    // as a failure of the whole run.
    if (handle() == nullptr)
        return runStatements(statements, runListener(), true, true);
    outcome.code = savepoint(kRunSavepoint);
    outcome.wholeRunFailed = outcome.code != 0;
    if (outcome.code == 0)
        outcome = runStatements(statements, runListener(), true, true);
    if (outcome.wholeRunFailed)
    {
        // Nothing of a failed run stays: no row without its links, no
        // half of a merge.
        abandonSavepoint(kRunSavepoint);
        return outcome;
    }
    // For a run that began the transaction, this release is the commit. It can still be refused
    // for a lock after each statement has succeeded, so its code decides the outcome.
    const int committed = release(kRunSavepoint);
    if (committed != 0)
    {
        // The release rolled the run's transaction back.
        outcome.code = committed;
        // Nothing of the run was kept, so counting single failed units would suggest that the
        // others were written.
        outcome.failedUnits = 0;
        outcome.wholeRunFailed = true;
    }
    return outcome;
}

// Splits a run by the edit mark and keeps the order on both sides: edit A, a select and edit B
// leave the select in statements and put A and B aside as one entry. Answers whether anything was
// put aside. waitingEdits_ counts such entries, not statements.
bool SQLConnection::deferEdits(std::vector<PendingStatement>& statements)
{
    UnwrittenEdit kept;
    std::vector<PendingStatement> rest;
    for (PendingStatement& statement : statements)
    {
        if (statement.edit)
            kept.statements.push_back(std::move(statement));
        else
            rest.push_back(std::move(statement));
    }
    statements = std::move(rest);
    if (kept.statements.empty())
        return false;
    logDebug("Database %s: %zu edits wait for another connection's lock to be written\n", path.c_str(),
             kept.statements.size());
    std::lock_guard lock(unwrittenLock_);
    unwrittenEdits_.push_back(std::move(kept));
    waitingEdits_.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

// Empties the list but leaves waitingEdits_ as it is. Until settleEdits lowers the count,
// executePendingSql still sees edits waiting and queues newer ones behind those being written.
std::vector<SQLConnection::UnwrittenEdit> SQLConnection::takeUnwrittenEdits()
{
    std::lock_guard lock(unwrittenLock_);
    std::vector<UnwrittenEdit> taken;
    taken.swap(unwrittenEdits_);
    return taken;
}

// Subtracts without going below zero: 3 waiting less 1 settled gives 2, while 0 less 1 stays 0 and
// does not wrap round to a huge unsigned number. That can happen when adoptWaitingEdits has moved
// the count away meanwhile. A failed exchange reloads now, so each try uses the current value.
void SQLConnection::settleEdits(size_t runs)
{
    size_t now = waitingEdits_.load(std::memory_order_acquire);
    while (!waitingEdits_.compare_exchange_weak(now, now > runs ? now - runs : 0, std::memory_order_acq_rel))
    {
    }
}

size_t SQLConnection::waitingEditCount() const
{
    return waitingEdits_.load(std::memory_order_acquire);
}

void SQLConnection::adoptWaitingEdits(SQLConnection& previous)
{
    if (&previous == this)
        return;
    std::vector<UnwrittenEdit> runs = previous.takeUnwrittenEdits();
    // Moves the whole counter and not just the number of entries found, so entries already taken
    // but not yet settled stay counted. The other connection's list lock has been let go by now,
    // so this function holds no two list locks at once.
    const size_t count = previous.waitingEdits_.exchange(0, std::memory_order_acq_rel);
    std::lock_guard lock(unwrittenLock_);
    for (UnwrittenEdit& run : runs)
        unwrittenEdits_.push_back(std::move(run));
    waitingEdits_.fetch_add(count, std::memory_order_acq_rel);
}

void SQLConnection::appendPendingStatements(std::vector<PendingStatement> statements)
{
    for (PendingStatement& statement : statements)
        pendingSql.append(std::move(statement));
}

void SQLConnection::finishExecution()
{
    // The count and the limits below belong to one run. Left standing, a rowLimit would cut short
    // the next run, which may not have asked for one.
    insertedEntities.store(0, std::memory_order_release);
    rowLimit = 0;
    rowOffset = 0;
    suppressCallbacks.store(false, std::memory_order_release);
    SQLConnectionCallbackListener* done = nextListener != nullptr ? nextListener : this;
    // Told before the flags change: during a background run a listener called here still finds the
    // connection executing, and runPendingSql refuses it with kRefusedBusy.
    done->onExecuteDone();
    // Serves one run only; later runs report to the connection itself until another listener is
    // set.
    nextListener = nullptr;
    // A foreground run skips this, because it did not claim idle and nobody polls for its results.
    if (backgroundRunning.load(std::memory_order_acquire))
    {
        resultsReady.store(true, std::memory_order_release);
        idle.store(true, std::memory_order_release);
        backgroundRunning.store(false, std::memory_order_release);
    }
    // Cleared last, because abortAndWait polls this flag and then clears the rows, the limits and
    // nextListener as soon as it falls.
    executing.store(false, std::memory_order_release);
}

int SQLConnection::openBatchTransaction()
{
    // Stays set on the failing returns as well; endBatch is the counterpart that clears it.
    executing.store(true, std::memory_order_release);
    clearResultRows();
    sqlite3* h = handle();
    // Reset first, so that a begin that fails or finds a caller's transaction does not leave
    // commitBatchTransaction ending one this batch did not open.
    batchOpenedTransaction_ = false;
    if (h == nullptr)
        return SQLITE_MISUSE;
    if (sqlite3_get_autocommit(h) == 0)
        return 0;   // inside a caller's transaction: its commit decides
    const int code = exec("BEGIN TRANSACTION;");
    batchOpenedTransaction_ = code == 0;
    return code;
}

void SQLConnection::commitBatchTransaction()
{
    if (!batchOpenedTransaction_)
        return;
    batchOpenedTransaction_ = false;
    sqlite3* h = handle();
    char* error = nullptr;
    const int code = sqlite3_exec(h, "COMMIT TRANSACTION;", sqlRowCallback, runListener(), &error);
    // A COMMIT refused for a lock leaves the transaction open. It is rolled back, or later
    // statements would run inside it unnoticed. If autocommit is on again, SQLite has ended the
    // transaction itself and a ROLLBACK would only fail.
    if (code != 0)
    {
        logError("COMMIT on %s failed (%i): %s\n", path.c_str(), code, error != nullptr ? error : "");
        if (sqlite3_get_autocommit(h) == 0)
            exec("ROLLBACK");
    }
    sqlite3_free(error);
}

int SQLConnection::beginBatch()
{
    // The base opens no transaction and only marks the work as under way, so each statement
    // commits by itself unless a caller has a transaction open.
    executing.store(true, std::memory_order_release);
    return 0;
}

void SQLConnection::endBatch()
{
    // True for a query started by executeQueryAsync, which sets the flag before its worker starts.
    // As in finishExecution, executing falls last.
    if (backgroundRunning.load(std::memory_order_acquire))
    {
        resultsReady.store(true, std::memory_order_release);
        idle.store(true, std::memory_order_release);
        backgroundRunning.store(false, std::memory_order_release);
    }
    executing.store(false, std::memory_order_release);
}

int SQLConnection::abortAndWait()
{
    sqlite3* h = handle();
    if (h == nullptr)
        return 0;
    // Held to the end of the function, so that a statement waiting for another connection's lock
    // gives up and the loop below does not have to outlast that wait.
    InterruptionUnderWay underWay(interruptionsUnderWay);
    sqlite3_interrupt(h);
    // This loop has no upper limit, so it must not be entered from the run it waits for, for
    // instance out of onExecuteDone: executing falls only after that call returns.
    while (executing.load(std::memory_order_acquire))
    {
        abortRequested.store(true, std::memory_order_release);
        sqlite3_interrupt(h);
        sleepMs(kAbortPollMs);
    }
    // From here on the work has ended and the thread is joined, so the rows, the limits and the
    // queue can be cleared without another thread using them.
    waitForQueries();
    stopExecute();
    clearResultRows();
    insertedEntities.store(0, std::memory_order_release);
    rowLimit = 0;
    rowOffset = 0;
    // These statements were queued but had not run. They are lost here, edits among them, and the
    // log line is the only trace of them.
    const size_t dropped = pendingSql.size();
    pendingSql.clear();
    if (dropped > 0)
        logError("Database %s: abort dropped %zu queued statements\n", path.c_str(), dropped);
    nextListener = nullptr;
    suppressCallbacks.store(false, std::memory_order_release);
    return 0;
}

// abortAndWait and interruptAndWait call this after polling the executing flag; the base has
// nothing further to wait for.
void SQLConnection::waitForQueries() {}

void SQLConnection::freeLibraryList(std::vector<MidiLibraryInfo>& list)
{
    list.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory back as well.
    list.shrink_to_fit();
}

int SQLConnection::rebuildFullText()
{
    return 0;
}

std::vector<TagGroupInfo> SQLConnection::getTags()
{
    return {};
}

std::vector<MidiLibraryInfo> SQLConnection::getLibraries()
{
    return {};
}

int SQLConnection::getAddedGrooveCount()
{
    return 0;
}

int SQLConnection::createSchema()
{
    return 0;
}

int SQLConnection::insertDefaultRows()
{
    return 0;
}

void SQLConnection::upgradeSchema() {}

int SQLConnection::createTriggers()
{
    return 0;
}

void SQLConnection::setSortOrder(int column, int descending)
{
    sortColumn = column;
    sortDescending = descending;
}

std::string SQLConnection::orderByClause(bool)
{
    return {};
}

std::string SQLConnection::limitClause()
{
    // The leading blank lets the clause be appended to a statement as it is: 50 gives " LIMIT 50".
    // A limit of 0 or less gives an empty text.
    return rowLimit > 0 ? " LIMIT " + std::to_string(rowLimit) : std::string();
}

// Opening and closing ---------------------------------------------------------

int SQLConnection::open(int readOnly, int kind, bool skipIntegrityCheck)
{
    if (handle() != nullptr)
        close();
    // Read before the open, because opening a writable database creates a missing file. The answer
    // decides later whether the file gets a schema version stamped.
    const bool existed = fileExists(path);
    // Read-only forces kind 1, the flow without schema work. Kind 1 can also come with readOnly 0:
    // the same flow on a handle opened for writing. Kind 2 is writable but leaves out the tables
    // and triggers, while the upgrade and the default rows still run.
    if (readOnly == 1)
        kind = 1;
    if (kind == 1)
        return openReadOnlyFlow(readOnly);
    return openWritableFlow(kind, skipIntegrityCheck, existed);
}

bool SQLConnection::refuseWithoutFullText(const char* kind)
{
    // With the standard query syntax "NOT" and the parentheses of a MATCH text
    // mean something else, and every search would be silently wrong. (FTS4
    // comes with either full-text option.)
    const bool fullText =
        sqlite3_compileoption_used("ENABLE_FTS3") != 0 || sqlite3_compileoption_used("ENABLE_FTS4") != 0;
    if (fullText && sqlite3_compileoption_used("ENABLE_FTS3_PARENTHESIS") != 0)
        return false;
    // True means refused: a handle that was open is closed and the reason is left for lastError.
    if (handle() != nullptr)
        close();
    const std::string reason = "SQLite " + std::string(sqlite3_libversion())
                               + " lacks FTS4 with the enhanced query syntax; " + kind + " " + path
                               + " is not opened";
    logError("%s\n", reason.c_str());
    setLastError(reason);
    return true;
}

void SQLConnection::registerOwnFunctions(sqlite3* h)
{
    // Every connection offers the collation and the aggregate, whichever
    // database it opens.
    if (registerNaturalSortOrder(h) != SQLITE_OK)
        logError("Cannot register the collation naturalSortOrder on %s\n", path.c_str());
    // Either failure is only logged and the open goes on. Statements that name the missing
    // collation or function then fail when they are prepared.
    if (registerWordDistinct(h) != SQLITE_OK)
        logError("Cannot register the function wdistinct on %s\n", path.c_str());
}

int SQLConnection::openReadOnlyFlow(int readOnly)
{
    sqlite3* h = nullptr;
    const int code = groovedb::openHandle(path, readOnly == 1, true, &h, &interruptionsUnderWay);
    // Stored before the code is looked at, so that close() releases a handle that a failed open
    // may have left.
    db.store(h, std::memory_order_release);
    if (code != SQLITE_OK)
    {
        close();
        setOpenError(code, "");
        return code;
    }
    // Done right after opening, since SQLite refuses to change the lookaside memory of a handle
    // while some of it is in use.
    sqlite3_db_config(h, SQLITE_DBCONFIG_LOOKASIDE, nullptr, kLookasideSlotBytes, kLookasideSlots);
    registerOwnFunctions(h);
    std::string message;
    // A read-only handle writes no journal and cannot change the file's mode:
    // on a write-ahead file (the user database) the last statement only fails.
    const std::vector<const char*> pragmas =
        readOnly == 1 ? std::vector<const char*> {"PRAGMA foreign_keys=ON", "PRAGMA temp_store=2"}
                      : std::vector<const char*> {"PRAGMA foreign_keys=ON", "PRAGMA temp_store=2",
                                                  "PRAGMA journal_mode = DELETE"};
    for (const char* pragma : pragmas)
    {
        if (exec(pragma, &message) != SQLITE_OK)
            logError("Database %s: %s failed: %s\n", path.c_str(), pragma, message.c_str());
    }
    checkForeignKeys();
    return 0;
}

int SQLConnection::openWritableFlow(int kind, bool skipIntegrityCheck, bool existed)
{
    sqlite3* h = nullptr;
    int code = groovedb::openHandle(path, false, true, &h, &interruptionsUnderWay);
    db.store(h, std::memory_order_release);
    if (code == SQLITE_OK)
        code = sqlite3_db_config(h, SQLITE_DBCONFIG_LOOKASIDE, nullptr, kLookasideSlotBytes, kLookasideSlots);
    if (code != SQLITE_OK)
    {
        close();
        setOpenError(code, "");
        return code;
    }
    registerOwnFunctions(h);

    if (!skipIntegrityCheck)
    {
        if (!quickCheck())
        {
            close();
            // quickCheck has already set the error text. The code separates a file held by another
            // program, which can be tried again, from a damaged one.
            return checkMetLock() ? SQLITE_BUSY : SQLITE_CORRUPT;
        }
        // Reached only after a passed check, so a check that failed or met a lock leaves the
        // setting as it was.
        if (!registryWrite(1, "IntegrityCheck", "0"))
            logError("Could not write the setting IntegrityCheck\n");
    }
    // The schema, its upgrade and the default rows change nothing in a
    // database that has them, but each statement on its own would be a
    // write transaction with a journal and its syncs (tens of them, most of
    // the time an open takes): one unit for all.
    const bool oneUnit = savepoint(kOpenSchemaSavepoint) == SQLITE_OK;
    if (kind != 2)
    {
        code = createSchema();
        if (code != SQLITE_OK)
        {
            // The savepoint is undone before closing, so a half-made schema does not stay. Without
            // oneUnit there is none to undo, because each statement has committed by itself.
            if (oneUnit)
                abandonSavepoint(kOpenSchemaSavepoint);
            close();
            setOpenError(code, "");
            return code;
        }
    }
    upgradeSchema();
    insertDefaultRows();
    if (kind != 2)
        createTriggers();
    if (oneUnit)
        release(kOpenSchemaSavepoint);
    loadDefaultIds(false);
    // Only a new file is stamped with the current version; an existing one keeps the number it
    // has.
    if (!existed)
        setSchemaVersion();

    // After the schema work, so that a new file's tables and default rows are
    // written before the journal becomes a write-ahead log.
    std::string message;
    for (const char* pragma : {"PRAGMA foreign_keys=ON", "PRAGMA temp_store=1"})
    {
        if (exec(pragma, &message) != SQLITE_OK)
            logError("Database %s: %s failed: %s\n", path.c_str(), pragma, message.c_str());
    }
    // The mode cannot change to a write-ahead log inside a transaction, so the schema savepoint
    // must be released by now. SQLite answers with the mode in force, and a refused change may
    // show only there, hence the comparison.
    const std::string mode = pragmaValue("PRAGMA journal_mode = WAL");
    if (mode != "wal")
        logError("Database %s: journal mode is '%s', not wal\n", path.c_str(), mode.c_str());
    checkForeignKeys();
    return 0;
}

// Answers the first column of the first row as text. A missing handle, a failed prepare, no row
// and NULL all give an empty string, so callers compare with the value they expect.
std::string SQLConnection::pragmaValue(const char* sql)
{
    sqlite3* h = handle();
    if (h == nullptr)
        return {};
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(h, sql, -1, &statement, nullptr) == SQLITE_OK && statement != nullptr
        && sqlite3_step(statement) == SQLITE_ROW)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        value = text != nullptr ? text : "";
    }
    sqlite3_finalize(statement);
    return value;
}

void SQLConnection::checkForeignKeys()
{
    // Every cascade of the groove database depends on it.
    if (pragmaValue("PRAGMA foreign_keys") != "1")
        logError("Database %s: foreign keys are off, deletes will not cascade\n", path.c_str());
}

int SQLConnection::closeHandle()
{
    // The exchange lets just one caller obtain the handle, so two closings at once cannot both
    // close it, and other threads see null from here on.
    sqlite3* h = db.exchange(nullptr, std::memory_order_acq_rel);
    if (h == nullptr)
        return 1;
    const int code = sqlite3_close(h);
    // sqlite3_close leaves the handle open when it answers SQLITE_BUSY. The second call defers the
    // release, while the function still returns SQLITE_BUSY to tell the caller.
    if (code == SQLITE_BUSY)
    {
        // Statements of queries still prepared: the handle goes once the last
        // of them is finalized.
        logError("Database %s closed while queries were still prepared\n", path.c_str());
        sqlite3_close_v2(h);
    }
    return code;
}

int SQLConnection::close()
{
    clearResultRows();
    // Closing rolls back an open transaction, so the names noted for it must go too; a later open
    // would otherwise find savepoints SQLite does not know.
    savepoints_.clear();
    if (handle() == nullptr)
        return 1;
    return closeHandle();
}

SQLConnectionCallbackListener* SQLConnection::setUpdateListener(SQLConnectionCallbackListener* target)
{
    sqlite3* h = handle();
    if (h == nullptr)
        return nullptr;
    // SQLite keeps one update hook per handle, so this replaces the former listener and returns
    // it. With a null target the hook stays installed, but sqlNotifyCallback passes nothing on.
    return static_cast<SQLConnectionCallbackListener*>(installRowChangedHook(h, target));
}

void SQLConnection::setOpenError(int code, const std::string& detail)
{
    std::string reason;
    switch (code)
    {
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        reason = "Could not gain access to file, check file permissions.";
        break;
    case SQLITE_NOMEM:
        reason = "Out of memory.";
        break;
    case SQLITE_BUSY:
        reason = "The file is in use by another program.";
        break;
    case SQLITE_CORRUPT:
        reason = "Database is corrupt.";
        // Only corruption shows the detail: the findings that quickCheck joined together.
        if (!detail.empty())
            reason += "\n" + detail;
        break;
    // The number getSchemaVersion passes when the version query brings no row.
    case 20:
        reason = "Could not determine schema version.";
        break;
    default:
        reason = "Unknown error occured.";
        break;
    }
    setLastError("SQLError(" + std::to_string(code) + "): When opening database in path:\n" + path + "\n" + reason
                 + "\nContact support for help.");
}

std::string SQLConnection::lastError() const
{
    // Returns a copy made under the lock, since a worker's failing statement may replace the text
    // at the same moment.
    std::lock_guard lock(errorLock_);
    return lastError_;
}

void SQLConnection::setLastError(const std::string& text)
{
    std::lock_guard lock(errorLock_);
    lastError_ = text;
}

// Checks, version and schema --------------------------------------------------

bool SQLConnection::quickCheck()
{
    groovedb::LockWaitBudget wait;
    int code = SQLITE_OK;
    do
    {
        // Queued anew in each round, because executePendingSql takes the statement out of the
        // queue even when the run is then refused.
        setPendingSql("PRAGMA quick_check;");
        code = executePendingSql();
    } while (groovedb::isLockRefusal(code) && wait.retryAfterRefusal());
    // Kept for openWritableFlow, which chooses between SQLITE_BUSY and SQLITE_CORRUPT by it.
    checkMetLock_ = groovedb::isLockRefusal(code);
    if (checkMetLock_)
    {
        setOpenError(SQLITE_BUSY, "");
        logError("Database %s: another program held it through the whole integrity check; it is not opened now\n",
                 path.c_str());
        return false;
    }
    // A sound database answers with the single row "ok". Anything else is a list of findings,
    // joined with blanks into one text for the error message.
    std::string joined;
    for (size_t i = 0; i < resultRows.size(); ++i)
    {
        if (i > 0)
            joined += ' ';
        if (!resultRows[i].values.empty())
            joined += resultRows[i].values[0];
    }
    if (joined == "ok")
        return true;
    setOpenError(SQLITE_CORRUPT, joined);
    return false;
}

int SQLConnection::getSchemaVersion()
{
    setPendingSql("PRAGMA user_version;");
    executePendingSql();
    if (resultRows.empty() || resultRows[0].values.empty())
    {
        setOpenError(20, "");
        return -1;
    }
    // Reads digits up to the first other character: "12" goes through 1 to 12, while "-1" stops at
    // once and gives 0. The bound is tested before multiplying, so the largest step is 100000000
    // to 1000000009, which still fits a 32-bit int.
    int version = 0;
    for (char c : resultRows[0].values[0])
    {
        if (c < '0' || c > '9' || version > 100000000)
            break;
        version = version * 10 + (c - '0');
    }
    return version;
}

int SQLConnection::setSchemaVersion()
{
    return exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

int SQLConnection::dropSchema(bool recreateFile)
{
    if (recreateFile)
    {
        // The write-ahead log and its index go with the file: frames left in
        // them would be replayed into the new one.
        close();
        if (fileExists(path) && deleteFile(path) != 0)
            logError("Cannot delete database %s\n", path.c_str());
        for (const char* suffix : {"-wal", "-shm", "-journal"})
        {
            const std::string companion = path + suffix;
            if (fileExists(companion) && deleteFile(companion) != 0)
                logError("Cannot delete %s\n", companion.c_str());
        }
        // Kind 0 creates the file with its tables, default rows and triggers.
        const int code = open(0, 0, false);
        if (code != SQLITE_OK)
            logError("Cannot create database %s again (%i)\n", path.c_str(), code);
        return setSchemaVersion();
    }
    // On this path the file stays and ends up without its objects; nothing here creates the tables
    // again. The vacuum comes after the savepoint has ended, since SQLite does not allow it inside
    // a transaction.
    dropAllObjects();
    vacuum();
    return setSchemaVersion();
}

void SQLConnection::dropAllObjects()
{
    sqlite3* h = handle();
    if (h == nullptr)
        return;
    // Dropping a table would otherwise delete row by row through every cascade.
    exec("PRAGMA foreign_keys=OFF");
    if (savepoint("DropSchema") != SQLITE_OK)
    {
        exec("PRAGMA foreign_keys=ON");
        return;
    }
    // Triggers, views and indexes first, then virtual tables (which take their
    // shadow tables along), then the tables that are left.
    static const char* const kPasses[][2] = {
        {"SELECT name FROM sqlite_master WHERE type='trigger'", "DROP TRIGGER IF EXISTS "},
        {"SELECT name FROM sqlite_master WHERE type='view'", "DROP VIEW IF EXISTS "},
        {"SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_autoindex%'",
         "DROP INDEX IF EXISTS "},
        {"SELECT name FROM sqlite_master WHERE type='table' AND sql LIKE 'CREATE VIRTUAL TABLE%'",
         "DROP TABLE IF EXISTS "},
        {"SELECT name FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence'", "DROP TABLE IF EXISTS "},
    };
    int code = SQLITE_OK;
    std::string message;
    for (const auto& pass : kPasses)
    {
        // The names are read to the end and the statement finalized before anything is dropped,
        // because SQLite refuses to drop a table while a query is still reading. Each pass asks
        // afresh, so the last one no longer sees the shadow tables that went with their virtual
        // tables.
        std::vector<std::string> names;
        sqlite3_stmt* statement = nullptr;
        code = sqlite3_prepare_v2(h, pass[0], -1, &statement, nullptr);
        while (code == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (code != SQLITE_OK)
        {
            message = sqlite3_errmsg(h);
            break;
        }
        for (const std::string& name : names)
        {
            code = exec(pass[1] + quoteIdentifier(name), &message);
            if (code != SQLITE_OK)
                break;
        }
        if (code != SQLITE_OK)
            break;
    }
    if (code != SQLITE_OK)
    {
        logError("Cannot drop the schema of %s (%i): %s\n", path.c_str(), code, message.c_str());
        abandonSavepoint("DropSchema");
    }
    else
    {
        release("DropSchema");
    }
    // Turned on again only after the savepoint has ended, for the same reason it was turned off
    // before it began.
    exec("PRAGMA foreign_keys=ON");
    checkForeignKeys();
}

int SQLConnection::analyze()
{
    const int opened = savepoint("Analyze");
    SQLQuery query("ANALYZE;");
    const int code = query.execute(this, nullptr, nullptr);
    // Released even when ANALYZE failed, so that no transaction stays open. The failure of ANALYZE
    // is reported first, and otherwise that of the savepoint.
    const int released = opened == SQLITE_OK ? release("Analyze") : opened;
    return code != SQLITE_OK ? code : released;
}

// The table can exist without rows, for example after an ANALYZE of an empty database, so a row is
// asked for as well.
bool SQLConnection::hasStatistics()
{
    // The table is made by the first ANALYZE.
    return pragmaValue("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'") == "1"
           && !pragmaValue("SELECT 1 FROM sqlite_stat1 LIMIT 1").empty();
}

// Must be called with no transaction open, since SQLite refuses VACUUM inside one; this is why it
// has no savepoint.
int SQLConnection::vacuum()
{
    return exec("vacuum");
}

int SQLConnection::checkpointLog()
{
    // TRUNCATE copies the log into the database file and then cuts the log file to zero bytes, for
    // which no other connection may still be reading from the log.
    return exec("PRAGMA wal_checkpoint(TRUNCATE);");
}

bool SQLConnection::setJournalModeDelete()
{
    // Leaving the write-ahead log needs the file to itself. SQLite answers with the mode then in
    // force, so only "delete" means that the change took place.
    return pragmaValue("PRAGMA journal_mode = DELETE") == "delete";
}

int SQLConnection::createTable(const std::string& table, const std::vector<std::string>& names,
                               const std::vector<std::string>& types, int count)
{
    // The names ID, Name with the types INTEGER, TEXT give "create table if not exists T(ID
    // INTEGER,Name TEXT);". The loop ends at the shortest of count, names and types. A table that
    // exists keeps its old columns, so a new column needs an upgrade step too. The names go in
    // unquoted and must be the program's own.
    std::string sql = "create table if not exists " + table + "(";
    for (int i = 0; i < count && static_cast<size_t>(i) < names.size() && static_cast<size_t>(i) < types.size(); ++i)
    {
        if (i > 0)
            sql += ",";
        sql += names[i] + " " + types[i];
    }
    sql += ");";
    SQLQuery query(sql);
    return query.execute(this, nullptr, nullptr);
}

MidiLibraryInfo SQLConnection::getLibraryByPath(const std::string& libraryPath) const
{
    // Compares the paths byte by byte, so another spelling of the same path does not match. No
    // match gives a default-made entry.
    for (const MidiLibraryInfo& library : libraries)
    {
        if (library.path == libraryPath)
            return library;
    }
    return {};
}

// Savepoints --------------------------------------------------------------------

int SQLConnection::exec(const std::string& sql, std::string* message)
{
    sqlite3* h = handle();
    if (h == nullptr)
    {
        if (message != nullptr)
            *message = sqlite3_errstr(SQLITE_MISUSE);
        return SQLITE_MISUSE;
    }
    char* error = nullptr;
    const int code = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it. On success the message is emptied, so
    // one string can serve several calls.
    if (message != nullptr)
        *message = code == SQLITE_OK ? "" : (error != nullptr ? error : sqlite3_errmsg(h));
    sqlite3_free(error);
    return code;
}

int SQLConnection::beginWriting()
{
    std::string message;
    // IMMEDIATE takes the write lock at once, so a refusal shows here before any work is done and
    // not at the first write. It fails if a transaction is already open.
    const int code = exec("BEGIN IMMEDIATE", &message);
    if (code != SQLITE_OK)
        setLastError(message);
    return code;
}

int SQLConnection::commitWriting()
{
    std::string message;
    const int code = exec("COMMIT", &message);
    if (code != SQLITE_OK)
    {
        setLastError(message);
        sqlite3* h = handle();
        // A refused COMMIT leaves the transaction open, so it is rolled back and the caller has to
        // begin again from the start.
        if (h != nullptr && sqlite3_get_autocommit(h) == 0)
            exec("ROLLBACK");
    }
    return code;
}

int SQLConnection::savepoint(const char* name)
{
    sqlite3* h = handle();
    // Asked before the SAVEPOINT, which itself turns autocommit off. The answer is kept with the
    // name, because release and abandonSavepoint may roll back the whole transaction only if this
    // savepoint began it.
    const bool startsTransaction = h != nullptr && sqlite3_get_autocommit(h) != 0;
    std::string message;
    const int code = exec(std::string("SAVEPOINT '") + name + "'", &message);
    if (code == SQLITE_OK)
        savepoints_.push_back({name, startsTransaction});
    else
        logError("SAVEPOINT %s on %s failed (%i): %s\n", name, path.c_str(), code, message.c_str());
    return code;
}

// Undoes the changes but leaves the savepoint open, in SQLite and in savepoints_; abandonSavepoint
// therefore releases it afterwards.
int SQLConnection::rollbackTo(const char* name)
{
    std::string message;
    const int code = exec(std::string("ROLLBACK TO SAVEPOINT '") + name + "'", &message);
    if (code != SQLITE_OK)
        logError("ROLLBACK TO %s on %s failed (%i): %s\n", name, path.c_str(), code, message.c_str());
    return code;
}

int SQLConnection::release(const char* name)
{
    std::string message;
    const int code = exec(std::string("RELEASE SAVEPOINT '") + name + "'", &message);
    // Searches from the newest, since SQLite also takes the innermost savepoint of a name. The
    // result is the index plus one, and 0 means the name is not noted.
    size_t at = savepoints_.size();
    while (at > 0 && savepoints_[at - 1].name != name)
        --at;
    if (code != SQLITE_OK)
    {
        logError("RELEASE %s on %s failed (%i): %s\n", name, path.c_str(), code, message.c_str());
        sqlite3* h = handle();
        // Releasing the savepoint that began the transaction is a commit, and a refused one leaves
        // the transaction open. For a nested savepoint nothing is rolled back here, as that would
        // discard the caller's earlier work.
        if (at > 0 && savepoints_[at - 1].startedTransaction && h != nullptr && sqlite3_get_autocommit(h) == 0)
        {
            exec("ROLLBACK");
            logError("The transaction of savepoint %s was rolled back\n", name);
        }
    }
    // Releasing a savepoint also ends those opened after it, so with A, B, C noted, releasing B
    // leaves only A.
    if (at > 0)
        savepoints_.erase(savepoints_.begin() + static_cast<std::ptrdiff_t>(at - 1), savepoints_.end());
    return code;
}

// Undoes a savepoint and ends it. True means its changes are gone; false means that could not be
// achieved here, and the caller must let the enclosing savepoint fail too.
bool SQLConnection::abandonSavepoint(const char* name)
{
    size_t at = savepoints_.size();
    while (at > 0 && savepoints_[at - 1].name != name)
        --at;
    auto forget = [&] {
        if (at > 0)
            savepoints_.erase(savepoints_.begin() + static_cast<std::ptrdiff_t>(at - 1), savepoints_.end());
    };
    sqlite3* h = handle();
    // Autocommit on means that no transaction is open any more: SQLite has rolled it back itself,
    // and the savepoint with it.
    if (h == nullptr || sqlite3_get_autocommit(h) != 0)
    {
        forget();
        return true;
    }
    // An abort keeps interrupting while it waits; a rollback it hits is tried again.
    constexpr int kAttempts = 4;
    // Starts as SQLITE_INTERRUPT only to let the first attempt run; afterwards just another
    // interruption leads to a repeat, four attempts at most.
    int code = SQLITE_INTERRUPT;
    for (int attempt = 0; attempt < kAttempts && code == SQLITE_INTERRUPT; ++attempt)
        code = rollbackTo(name);
    // If the release fails, autocommit being on still shows that the transaction has ended and
    // nothing is left open.
    if (code == SQLITE_OK)
        return release(name) == SQLITE_OK || sqlite3_get_autocommit(h) != 0;
    // Releasing a savepoint whose rollback failed would keep its changes.
    if (at > 0 && savepoints_[at - 1].startedTransaction)
    {
        code = SQLITE_INTERRUPT;
        for (int attempt = 0; attempt < kAttempts && code == SQLITE_INTERRUPT; ++attempt)
            code = exec("ROLLBACK");
        forget();
        return code == SQLITE_OK;
    }
    return false;   // the enclosing savepoint's rollback takes this one along
}

// Pending statements ------------------------------------------------------------

void SQLConnection::setPendingSql(std::string sql)
{
    // Setting replaces whatever was queued, whereas the append functions add to it; statements
    // pushed out this way have not run and are only counted in the log.
    reportReplacedStatements(pendingSql.set(std::move(sql)));
}

void SQLConnection::setPendingStatement(std::string sql, std::vector<std::string> values, uint64_t integerValues)
{
    // Bit i of integerValues marks values[i] as a row id to bind as an integer; the other values
    // are bound as text.
    reportReplacedStatements(pendingSql.setBound(std::move(sql), std::move(values), integerValues));
}

void SQLConnection::reportReplacedStatements(size_t dropped) const
{
    if (dropped > 0)
        logError("Database %s: %zu queued statements were replaced before they ran\n", path.c_str(), dropped);
}

bool SQLConnection::appendDeleteById(const std::string& table, const std::string& id, bool edit)
{
    // The id is checked and then bound as a parameter, while the table name goes into the text as
    // it is and must be one of the program's own. On false nothing has been queued.
    if (!groovedb::isDecimalId(id))
    {
        logError("Not a row id of %s: '%s'\n", table.c_str(), id.c_str());
        return false;
    }
    // Both branches queue the same statement. The edit mark decides whether deferEdits keeps it
    // when a lock stops the run.
    if (edit)
        appendEditStatement("DELETE FROM " + table + " where ID=?;", {id}, kFirstValueInteger);
    else
        pendingSql.appendBound("DELETE FROM " + table + " where ID=?;", {id}, 1);
    return true;
}

void SQLConnection::buildUpdateStatement(std::string table, std::string column, std::string value,
                                         std::string keyColumn, std::string keyValue, bool edit)
{
    // MIDIENTITY, Name, "x", ID, "7" queue "UPDATE MIDIENTITY set Name=? where ID=?;" with the
    // text x and the integer 7. A name or id that does not pass queues nothing and leaves only a
    // log line, as there is no return value.
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column) || !isPlainIdentifier(keyColumn))
    {
        logError("Not a table and column of the groove database: '%s', '%s', '%s'\n", table.c_str(), column.c_str(),
                 keyColumn.c_str());
        return;
    }
    if (!groovedb::isDecimalId(keyValue))
    {
        logError("Not a row id of %s: '%s'\n", table.c_str(), keyValue.c_str());
        return;
    }
    // The value is parameter 1 (a text), the id parameter 2 (an integer).
    std::string sql = "UPDATE " + table + " set " + column + "=? where " + keyColumn + "=?;";
    if (edit)
        appendEditStatement(std::move(sql), {std::move(value), std::move(keyValue)}, kSecondValueInteger);
    else
        appendPendingStatement(std::move(sql), {std::move(value), std::move(keyValue)}, kSecondValueInteger);
}

void SQLConnection::appendLibraryParent(const std::string& libraryId, const std::string& parentKey)
{
    pendingSql.appendBound("INSERT INTO LIBRARY_PARENTS(LibraryID, ParentKey) values(?,?);", {libraryId, parentKey});
}

int SQLConnection::runPlain(const PendingStatement& statement, SQLConnectionCallbackListener* target,
                            std::string& message)
{
    sqlite3* h = handle();
    // Reset for each statement; a stop at the limit in an earlier one would otherwise turn a
    // genuine abort of this one into success.
    rowLimitReached_ = false;
    char* error = nullptr;
    // The text may hold several statements. When a row callback stops one of them, SQLite does not
    // run those after it either.
    int code = sqlite3_exec(h, statement.sql.c_str(), sqlRowCallback, target, &error);
    // collectRow stopped the statement once it held rowLimit rows, or the
    // listener was cancelled: the end the caller asked for, not a failure.
    if (code == SQLITE_ABORT && (rowLimitReached_ || isCancelledRun(target)))
        code = SQLITE_OK;
    if (code != SQLITE_OK)
        message = error != nullptr ? error : sqlite3_errmsg(h);
    sqlite3_free(error);
    return code;
}

int SQLConnection::runBound(const PendingStatement& statement, SQLConnectionCallbackListener* target,
                            std::string& message)
{
    sqlite3* h = handle();
    sqlite3_stmt* prepared = nullptr;
    // The length includes the terminating zero, which spares SQLite a copy of the text. Only the
    // first statement of the text is prepared, unlike in runPlain.
    int code = sqlite3_prepare_v2(h, statement.sql.c_str(), static_cast<int>(statement.sql.size() + 1), &prepared,
                                  nullptr);
    if (code != SQLITE_OK)
    {
        message = sqlite3_errmsg(h);
        return code;
    }
    // A text of only blanks or comments prepares to nothing and counts as success.
    if (prepared == nullptr)
        return SQLITE_OK;
    for (size_t i = 0; i < statement.values.size() && code == SQLITE_OK; ++i)
    {
        const std::string& value = statement.values[i];
        const int parameter = static_cast<int>(i + 1);
        // With integerValues 2, binary 10, values[0] is bound as text and values[1] as an integer.
        // The test i < 64 comes first because shifting a 64-bit value by 64 or more is undefined;
        // later values are thus texts.
        if (i < 64 && (statement.integerValues >> i & 1u) != 0)
        {
            int64_t id = 0;
            // A value that is not a row id ends the statement before it has run, so an id
            // condition is not compared with some stray text.
            if (!groovedb::parseDecimalId(value, id))
            {
                message = "parameter " + std::to_string(parameter) + " is not a row id: '" + value + "'";
                sqlite3_finalize(prepared);
                return SQLITE_MISMATCH;
            }
            code = sqlite3_bind_int64(prepared, parameter, id);
        }
        else
        {
            code = sqlite3_bind_text(prepared, parameter, value.data(), static_cast<int>(value.size()),
                                     SQLITE_TRANSIENT);
        }
    }
    if (code != SQLITE_OK)
    {
        message = sqlite3_errmsg(h);
        sqlite3_finalize(prepared);
        return code;
    }

    rowLimitReached_ = false;
    std::vector<char*> values;
    std::vector<char*> names;
    while ((code = sqlite3_step(prepared)) == SQLITE_ROW)
    {
        const int count = sqlite3_column_count(prepared);
        // Without a listener the rows are still stepped through, so that the statement runs to its
        // end and has its full effect.
        if (target == nullptr || count < 1)
            continue;
        values.resize(static_cast<size_t>(count));
        names.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            // Texts as sqlite3_exec hands them over: SQLite's own conversion.
            values[i] = const_cast<char*>(reinterpret_cast<const char*>(sqlite3_column_text(prepared, i)));
            names[i] = const_cast<char*>(sqlite3_column_name(prepared, i));
        }
        // The pointers hold only until the next step, so a listener has to copy the texts, as
        // collectRow does.
        if (sqlRowCallback(target, count, values.data(), names.data()) != 0)
        {
            // A stop at the row limit or by a cancelled listener is mapped to SQLITE_DONE and so
            // ends as success; any other refusal by the listener is an abort, with its message set
            // here.
            code = rowLimitReached_ || isCancelledRun(target) ? SQLITE_DONE : SQLITE_ABORT;
            if (code == SQLITE_ABORT)
                message = sqlite3_errstr(SQLITE_ABORT);
            break;
        }
    }
    // The message is read before the finalize below, while the handle's last error is still that
    // of this statement.
    if (code == SQLITE_DONE)
        code = SQLITE_OK;
    else if (code != SQLITE_ABORT)
        message = sqlite3_errmsg(h);
    sqlite3_finalize(prepared);
    return code;
}

SQLConnection::RunOutcome SQLConnection::runStatements(std::vector<PendingStatement>& statements,
                                                       SQLConnectionCallbackListener* target, bool unitSavepoints,
                                                       bool logFailures)
{
    // Statements with unit 0 stand for the whole run: the first failure among them ends it.
    // Neighbours with the same nonzero unit succeed or fail together, and a failed unit need not
    // end the run. With wholeRunFailed the caller has to undo everything, which runOnce does
    // through its own savepoint.
    RunOutcome outcome;
    auto report = [&](int code, const std::string& message, const std::string& sql) {
        if (!logFailures)
            return;
        if (logErrors.load(std::memory_order_acquire) && isLoggedSqlError(code, sql, true))
        {
            setLastError(message);
            logSqlError(code, message, sql);
        }
        // Outside the logging test, so that corruption requests an integrity check even while
        // error logging is switched off.
        if (code == SQLITE_CORRUPT)
            markIntegrityCheckNeeded();
    };
    auto runOne = [&](const PendingStatement& statement) {
        std::string message;
        const int code = statement.bound ? runBound(statement, target, message) : runPlain(statement, target, message);
        if (code != SQLITE_OK)
            report(code, message, statement.sql);
        return code;
    };

    sqlite3* h = handle();
    if (h == nullptr)
    {
        outcome.code = SQLITE_MISUSE;
        outcome.wholeRunFailed = true;
        if (!statements.empty())
            report(SQLITE_MISUSE, sqlite3_errstr(SQLITE_MISUSE), statements.front().sql);
        return outcome;
    }

    size_t i = 0;
    while (i < statements.size())
    {
        // With unitSavepoints off each statement is treated as unit 0, so any failure ends the
        // run.
        const int unit = unitSavepoints ? statements[i].unit : 0;
        if (unit == 0)
        {
            const int code = runOne(statements[i]);
            if (code != SQLITE_OK)
            {
                outcome.code = code;
                outcome.wholeRunFailed = true;
                return outcome;
            }
            ++i;
            continue;
        }

        // The units 0, 1, 1, 2 run as the first statement alone, then the second and third
        // together, then the fourth. Only neighbours are joined: the same number further on forms
        // a new unit.
        size_t end = i;
        while (end < statements.size() && statements[end].unit == unit)
            ++end;
        // If this fails, the loop runs none of the unit's statements and the code goes to the
        // failure branches below.
        int code = savepoint(kUnitSavepoint);
        for (size_t k = i; k < end && code == SQLITE_OK; ++k)
            code = runOne(statements[k]);
        if (code == SQLITE_OK)
        {
            code = release(kUnitSavepoint);
            if (code != SQLITE_OK)
            {
                outcome.code = code;
                outcome.wholeRunFailed = true;
                return outcome;
            }
        }
        else if (endsWholeRun(code) || sqlite3_get_autocommit(h) != 0)
        {
            // Either the code concerns more than this unit, or autocommit is on because SQLite
            // rolled the whole transaction back. Units that succeeded before are then gone as
            // well, and going on would write the rest without them.
            abandonSavepoint(kUnitSavepoint);
            outcome.code = code;
            outcome.wholeRunFailed = true;
            return outcome;
        }
        else if (!abandonSavepoint(kUnitSavepoint))
        {
            // The unit's changes could not be undone on their own, and committing the run would
            // keep half of it.
            outcome.code = code;
            outcome.wholeRunFailed = true;
            return outcome;
        }
        else
        {
            // The unit is undone and the run goes on. If the second of three units breaks a
            // constraint, the first and third are committed, failedUnits is 1 and the code is that
            // of the constraint, with wholeRunFailed false. An error code alone therefore does not
            // mean that nothing was written.
            ++outcome.failedUnits;
            if (outcome.code == SQLITE_OK)
                outcome.code = code;
        }
        i = end;
    }
    return outcome;
}

int SQLConnection::runPendingSql(bool inBackground)
{
    // A refusal leaves the queue untouched, and the statements wait there for a later run.
    if (!idle.load(std::memory_order_acquire))
        return kRefusedBusy;
    if (!inBackground)
        return executePendingSql();

    bool wasIdle = true;
    // Claims the connection in one step: of two callers that both passed the test above, one gets
    // false here and is refused.
    if (!idle.compare_exchange_strong(wasIdle, false, std::memory_order_acq_rel))
        return kRefusedBusy;
    // Both flags are set before the thread starts, because finishExecution tests
    // backgroundRunning. A short run could end before a later store, which would then leave the
    // connection marked as running for good.
    resultsReady.store(false, std::memory_order_release);
    backgroundRunning.store(true, std::memory_order_release);

    std::lock_guard lock(threadLock_);
    // The thread of the previous run may still be here although its work has ended; it has to be
    // joined before it is replaced.
    if (executeThread)
    {
        executeThread->requestStop();
        executeThread->join();
        executeThread.reset();
    }
    executeThread = std::make_unique<ExecuteThread>(*this);
    // When the thread does not start, the claim is given back and the statements stay queued. The
    // 0 returned below means only that the run has started; its outcome shows once resultsReady is
    // set.
    if (!executeThread->start())
    {
        executeThread.reset();
        backgroundRunning.store(false, std::memory_order_release);
        idle.store(true, std::memory_order_release);
        return 1;
    }
    return 0;
}

bool SQLConnection::isExecuting() const
{
    // Answered before the lock, so asking during an active background run does not wait for a
    // thread that holds the lock while joining.
    if (backgroundRunning.load(std::memory_order_acquire))
        return true;
    std::lock_guard lock(threadLock_);
    // Covers the short time after a run has cleared its flags while its thread has not returned
    // yet.
    return executeThread && executeThread->state() == Thread::kRunning;
}

void SQLConnection::interruptAndStopExecute()
{
    InterruptionUnderWay underWay(interruptionsUnderWay);
    // The interrupted statement ends with SQLITE_INTERRUPT, which endsWholeRun counts as the end
    // of the run, so the join in stopExecute does not wait for the remaining statements.
    if (sqlite3* h = handle())
        sqlite3_interrupt(h);
    stopExecute();
}

void SQLConnection::interruptAndWait()
{
    // Unlike abortAndWait, this keeps the rows and the queued statements, and it gives up after
    // 500 polls of 10 ms, about five seconds.
    InterruptionUnderWay underWay(interruptionsUnderWay);
    interruptAndStopExecute();
    // An interrupt stops only a statement already running: a worker between
    // two statements is asked again until its batch ends.
    sqlite3* h = handle();
    constexpr int kMostPolls = 500;
    int polls = 0;
    for (; executing.load(std::memory_order_acquire) && polls < kMostPolls; ++polls)
    {
        abortRequested.store(true, std::memory_order_release);
        if (h != nullptr)
            sqlite3_interrupt(h);
        sleepMs(kAbortPollMs);
    }
    if (polls == kMostPolls)
        logError("Database %s: a query did not stop within %d ms of an interrupt\n", path.c_str(),
                 kMostPolls * kAbortPollMs);
    waitForQueries();
    abortRequested.store(false, std::memory_order_release);
}

void SQLConnection::stopExecute()
{
    // The flag is also set for a query on its own worker. This function interrupts nothing, so
    // callers in a hurry interrupt first.
    if (!backgroundRunning.load(std::memory_order_acquire))
        return;
    finishExecuteThread();
    resultsReady.store(true, std::memory_order_release);
    idle.store(true, std::memory_order_release);
    backgroundRunning.store(false, std::memory_order_release);
    // `executing` is left to the run itself: a joined run has cleared it, and
    // a query running on its own worker (executeQueryAsync) clears it when its
    // batch ends, which abortAndWait and the destructor wait for.
}

const std::vector<ResultRow>& SQLConnection::rowsAfter(int code) const
{
    // The background run owns resultRows while it is active.
    static const std::vector<ResultRow> kNoRows;
    // A refused caller gets an empty list and not the rows another thread may be filling. The
    // reference to resultRows holds good only until the next run clears them.
    return code == kRefusedBusy ? kNoRows : resultRows;
}

int SQLConnection::runForeground(const std::string& sql)
{
    // A statement queued while a background run is active would run later,
    // inside someone else's run.
    if (!idle.load(std::memory_order_acquire))
        return kRefusedBusy;
    // This replaces the queue, so statements still waiting there are dropped with a log line; run
    // them before calling this.
    setPendingSql(sql);
    return runPendingSql(false);
}

int SQLConnection::runForeground(const std::string& sql, std::vector<std::string> values, uint64_t integerValues)
{
    if (!idle.load(std::memory_order_acquire))
        return kRefusedBusy;
    setPendingStatement(sql, std::move(values), integerValues);
    return runPendingSql(false);
}

int SQLConnection::createSchemaTables(const std::vector<grooveschema::TableDefinition>& tables)
{
    for (size_t i = 0; i < tables.size(); ++i)
    {
        const auto& table = tables[i];
        const int code = createTable(table.name, table.names, table.types, static_cast<int>(table.names.size()));
        // SQLITE_NOTADB is looked for only at the first table, the first one to touch the file.
        // Other failures do not stop the loop, so the remaining tables are still created.
        if (code == SQLITE_CORRUPT || (i == 0 && code == SQLITE_NOTADB))
            return code;
    }
    for (const char* fullText : grooveschema::kFullTextTables)
    {
        int code = runForeground(std::string("select DISTINCT tbl_name from sqlite_master where tbl_name = '")
                                 + fullText + "';");
        if (code == SQLITE_CORRUPT)
            return code;
        // The statement below has no IF NOT EXISTS, so it runs only when the lookup found no table
        // of that name.
        if (resultRows.empty())
        {
            code = runForeground(std::string("create virtual table ") + fullText + " using fts4();");
            if (code == SQLITE_CORRUPT)
                return code;
        }
    }
    return 0;
}

// Query queue and single queries -------------------------------------------------

void SQLConnection::queueQuery(std::unique_ptr<SQLQuery> query)
{
    if (query)
        queryQueue.push_back(std::move(query));
}

int SQLConnection::executeQueue()
{
    // Set by hand, since the queue does not go through executePendingSql, so that an abort on
    // another thread waits for it.
    executing.store(true, std::memory_order_release);
    const int opened = savepoint("ExecuteQueue");
    int result = opened;
    if (opened == SQLITE_OK)
    {
        for (auto& query : queryQueue)
        {
            const int code = query->execute(this, nullptr, nullptr);
            // The first failure ends the loop and later undoes the queries before it, so the queue
            // is written whole or not at all.
            if (code != SQLITE_OK && code != SQLITE_DONE)
            {
                result = code;
                break;
            }
        }
    }
    // Emptied on every path: queries that failed, or were not reached, are not tried again and
    // have to be queued anew.
    queryQueue.clear();
    executing.store(false, std::memory_order_release);
    if (opened != SQLITE_OK)
        return opened;
    if (result != SQLITE_OK)
    {
        // Released after the rollback too: a savepoint left open would keep its
        // transaction open until some later COMMIT.
        abandonSavepoint("ExecuteQueue");
        return result;
    }
    return release("ExecuteQueue");
}

int SQLConnection::runQuery(SQLQuery* query)
{
    if (query == nullptr)
        return 1;
    // Runs on the caller's thread, and the batch calls mark it as executing meanwhile. The rows
    // are added to resultRows, which the base beginBatch does not clear.
    beginBatch();
    const int code = query->execute(this, &resultRows, runListener());
    endBatch();
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

int SQLConnection::executeQuery(SQLQuery* query, std::vector<ResultRow>* rows)
{
    if (query == nullptr)
        return 1;
    // Leaves beginBatch and endBatch to the caller and passes SQLITE_DONE on as it is, where
    // runQuery turns it into SQLITE_OK.
    return query->execute(this, rows, runListener());
}

bool SQLConnection::executeQueryAsync(SQLQuery* query, std::vector<ResultRow>* rows)
{
    if (query == nullptr)
        return false;
    // Set before the worker starts, so that an abort or a destructor that
    // comes first still waits for it.
    backgroundRunning.store(true, std::memory_order_release);
    executing.store(true, std::memory_order_release);
    // The worker goes on after this returns, so the query and the rows must stay alive until its
    // batch has ended.
    if (query->executeAsync(this, rows, runListener()))
        return true;
    // No worker means no endBatch, so the flags are taken back here, or an abort would wait
    // without end.
    backgroundRunning.store(false, std::memory_order_release);
    executing.store(false, std::memory_order_release);
    return false;
}

int SQLConnection::dropSortIndexes()
{
    const int opened = savepoint("SAVE_SORT_INDEX");
    if (opened != SQLITE_OK)
        return opened;
    // Created by the sort-index rebuild; dropped before mass inserts.
    constexpr int kSortIndexCount = 30;
    // Goes through all the numbers from 0 to 29, those without an index today included, so that
    // indexes from an older list disappear too; IF EXISTS lets the gaps pass.
    for (int n = 0; n < kSortIndexCount; ++n)
    {
        SQLQuery query("DROP INDEX IF EXISTS IX_SORTINDEX" + std::to_string(n));
        query.execute(this, nullptr, nullptr);
    }
    return release("SAVE_SORT_INDEX");
}

int SQLConnection::createSortIndexes()
{
    const int opened = savepoint("CREATE_SORT_INDEX");
    if (opened != SQLITE_OK)
        return opened;
    // One query object is given each statement in turn, and the savepoint turns the whole list
    // into a single commit.
    SQLQuery query("");
    for (const SortIndex& index : kSortIndexes)
    {
        // The entry {4, "MIDIENTITY", "Tempo"} gives "CREATE INDEX IF NOT EXISTS IX_SORTINDEX4 ON
        // MIDIENTITY(Tempo);". An index that exists under that name is kept even if its entry now
        // names another column, so a changed entry needs dropSortIndexes first.
        query.setSql("CREATE INDEX IF NOT EXISTS IX_SORTINDEX" + std::to_string(index.number) + " ON " + index.table
                     + "(" + index.column + ");");
        // The query layer keeps quiet about index statements; with IF NOT
        // EXISTS a failure here is a real one.
        const int code = query.execute(this, nullptr, nullptr);
        // One failed index does not stop the others: sorting works without it, only more slowly.
        // The function's result is that of the release.
        if (code != SQLITE_OK)
            logError("Cannot create sort index IX_SORTINDEX%d on %s (%i): %s\n", index.number, path.c_str(), code,
                     lastError().c_str());
    }
    return release("CREATE_SORT_INDEX");
}
