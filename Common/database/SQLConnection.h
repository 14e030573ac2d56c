// One SQLite database file: its read-only and writable open flows, the
// integrity check, the schema hooks and version, savepoints, the pending
// statements run in the foreground or on a worker, the buffered result rows
// and the interruption of running work.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/MidiLibraryInfo.h"
#include "database/TagGroupInfo.h"
#include "database/DatabaseMergeSteps.h"
#include "database/GrooveSchema.h"
#include "database/PendingSql.h"
#include "database/QueryCancellation.h"
#include "database/QueuedUpdates.h"
#include "database/SQLBatch.h"
#include "database/SQLiteSafety.h"
#include "database/ResultRow.h"
#include "database/ResultSortOrder.h"
#include "database/SQLConnectionCallbackListener.h"
#include "database/UnwrittenEdits.h"
#include "database/WriteTransaction.h"

struct sqlite3;
class SQLQuery;

class SQLConnection : public SQLConnectionCallbackListener, public ResultSortOrder, public QueryCancellation,
                      public SQLBatch, public virtual UnwrittenEdits, public virtual WriteTransaction,
                      public virtual QueuedUpdates, protected DatabaseMergeSteps
{
public:
    // Result of runPendingSql while a background run is active: the statements
    // stay queued for the next run.
    static constexpr int kRefusedBusy = 4;
    // The schema version every groove database is written with.
    static constexpr int kSchemaVersion = 4;

    // Opens nothing. Rows go to listener, or to the connection itself.
    explicit SQLConnection(std::string path, SQLConnectionCallbackListener* listener = nullptr);
    // Joins a background run. Closes a handle its owner left open.
    ~SQLConnection() override;
    SQLConnection(const SQLConnection&) = delete;
    SQLConnection& operator=(const SQLConnection&) = delete;

    // Rows of SQLQuery::execute: buffered in resultRows with their names.
    int onRow(int columnCount, const char* const* values, const char* const* names) override;
    // Rows of a pending run: buffered in resultRows, at most rowLimit of them
    // when rowLimit > 0 (the statement is stopped at the next row).
    int collectRow(void* unused, int columnCount, char** values, char** names) override;
    int onRowChanged(int operation, const char* database, const char* table, int64_t rowId) override;

    // A second connection on the same file with this one's state; null here
    // and when it cannot be opened.
    virtual std::unique_ptr<SQLConnection> clone(int kind);
    virtual void loadDefaultIds(bool librariesOnly);
    // Runs the pending statements in one transaction. A failure outside a unit
    // rolls the whole run back; a failing unit is rolled back alone and
    // counted (lastFailedUnitCount). Answers the first failure's code. A run
    // that another connection's lock refuses is tried again within the
    // calling thread's wait (SQLiteLockWait.h); when it is still refused,
    // its edits (appendEditStatement) are kept for a later run
    // (takeUnwrittenEdits) and SQLITE_BUSY is answered. While edits wait,
    // the edits of later runs are kept behind them unrun (SQLITE_BUSY when
    // the rest of the run succeeded): they are written in the user's order.
    int executePendingSql() override;
    // readOnly 1: read-only file and flow. kind 1: read-only flow on a
    // read-write handle; 2: writable flow without schema and triggers; 0: the
    // full writable flow. 0 on success, else an SQLite code with lastError
    // holding the open error text; the connection is closed again. Every
    // opened handle offers the collation "naturalSortOrder" and the
    // aggregate "wdistinct".
    virtual int open(int readOnly, int kind, bool skipIntegrityCheck);
    // True, with a log line, lastError set and the connection closed, when
    // SQLite lacks FTS4 with the enhanced query syntax (NOT, OR and
    // parentheses) that every search of kind ("groove database") is written in.
    bool refuseWithoutFullText(const char* kind);
    // Installs the update hook; answers the previous listener.
    virtual SQLConnectionCallbackListener* setUpdateListener(SQLConnectionCallbackListener* target);
    // sqlite3_close's result, or 1 when nothing was open.
    int close() override;
    // "PRAGMA quick_check"; false with the open error text of code 11. A check
    // that another program's lock keeps out, after the thread's wait, is no
    // verdict on the file: false, with checkMetLock() true and SQLite's
    // SQLITE_BUSY as the open error.
    virtual bool quickCheck();
    bool checkMetLock() const { return checkMetLock_; }
    int beginBatch() override;
    void endBatch() override;
    // The database's user_version; -1 with the code-20 text when unreadable.
    virtual int getSchemaVersion();
    // Without recreateFile every object is dropped in one transaction;
    // with it the file (and its "-wal", "-shm" and "-journal") is deleted and
    // opened again. Answers setSchemaVersion's result.
    virtual int dropSchema(bool recreateFile);
    virtual int setSchemaVersion();
    virtual int analyze();
    // Whether the database holds the planner's statistics (ANALYZE ran).
    bool hasStatistics();
    virtual int vacuum();
    // Copies the write-ahead log into the file and truncates it: after a
    // scan it would otherwise keep tens of megabytes on disk until the next
    // open. Readers of an older snapshot leave part of it (no error then).
    int checkpointLog();
    // A transaction that holds the file's write lock from its start (BEGIN
    // IMMEDIATE), so that its statements meet no other writer; the lock is
    // waited for as the calling thread may. Pending runs inside it nest.
    int beginWriting() override;
    // Ends it; a commit that fails rolls it back. SQLite's code.
    int commitWriting() override;
    virtual int savepoint(const char* name);
    virtual int rollbackTo(const char* name);
    // A failed RELEASE of the savepoint that opened the transaction rolls the
    // transaction back, so that no later COMMIT takes its changes along.
    virtual int release(const char* name);
    // Rolls back to a savepoint and releases it; when SQLite already rolled
    // the whole transaction back (an interruption, a full disk) only forgets
    // it. False when the rollback failed and only an enclosing savepoint's
    // rollback can undo its changes.
    bool abandonSavepoint(const char* name);
    // One statement as the pending run in the foreground, its rows left in
    // resultRows. While a background run is active nothing is queued or run:
    // kRefusedBusy.
    int runForeground(const std::string& sql);
    int runForeground(const std::string& sql, std::vector<std::string> values, uint64_t integerValues = 0);
    // The rows of a foreground run that answered code: none when it was
    // refused (resultRows then belongs to the background run).
    const std::vector<ResultRow>& rowsAfter(int code) const;
    // kRefusedBusy while a background run is active (the statements stay
    // queued); else executePendingSql's result (foreground), or 0 when the
    // worker started and 1 when it did not (background).
    int runPendingSql(bool inBackground) override;
    // Interrupts the running statement and waits, polling every 10 ms, until
    // the running batch or run has ended; then drops the queued statements
    // (with a log line), the rows and the listener override.
    virtual int abortAndWait();
    virtual void freeLibraryList(std::vector<MidiLibraryInfo>& list);
    // Rebuilds the derived search data; the base has none (0).
    virtual int rebuildFullText();
    virtual std::vector<TagGroupInfo> getTags();
    virtual std::vector<MidiLibraryInfo> getLibraries();
    virtual int getAddedGrooveCount();
    virtual int createSchema();
    virtual int insertDefaultRows();
    virtual void upgradeSchema();
    virtual int createTriggers();
    // The order of result queries (orderByClause).
    void setSortOrder(int column, int descending) override;
    int getSortColumn() const override { return sortColumn; }
    int getSortDescending() const override { return sortDescending; }
    // The ORDER BY piece of result queries; the base orders nothing.
    virtual std::string orderByClause(bool withRanking);
    // " LIMIT n" while rowLimit > 0, else empty.
    virtual std::string limitClause();

    bool isExecuting() const;
    void setCancelled(bool cancelled) override { cancelled_.store(cancelled, std::memory_order_release); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // sqlite3_interrupt, then stopExecute. The handle must stay open until
    // this returns.
    void interruptAndStopExecute();
    // interruptAndStopExecute, then waits until a query on a worker of its
    // own (a background search) has ended: afterwards nothing else uses the
    // connection. Queued statements stay. Never from that worker itself.
    void interruptAndWait();
    // Ends a background run: joins its worker and marks the connection idle
    // with results ready.
    void stopExecute();
    void setResultsReady(bool ready) { resultsReady.store(ready, std::memory_order_release); }
    void clearResultRows() { resultRows.clear(); }
    MidiLibraryInfo getLibraryByPath(const std::string& libraryPath) const;
    // "create table if not exists name(n0 t0,n1 t1,...);"; constraints travel
    // as further columns. SQLQuery's result.
    int createTable(const std::string& table, const std::vector<std::string>& names,
                    const std::vector<std::string>& types, int count);
    bool setJournalModeDelete();
    void setOpenError(int code, const std::string& detail);

    // Pending statements. setPendingSql replaces what is queued (with a log
    // line when that drops statements no run has taken yet).
    void setPendingSql(std::string sql);
    void appendPendingSql(std::string sql) { pendingSql.append(std::move(sql)); }
    // Replaces what is queued (like setPendingSql) by one statement with its
    // values bound as parameters.
    void setPendingStatement(std::string sql, std::vector<std::string> values, uint64_t integerValues = 0);
    // integerValues: bit i binds values[i], a decimal id, as an integer.
    void appendPendingStatement(std::string sql, std::vector<std::string> values, uint64_t integerValues = 0)
    {
        pendingSql.appendBound(std::move(sql), std::move(values), integerValues);
    }
    // A statement that carries an edit of the user's (documentId: the groove
    // whose search document it changes, 0 for none).
    void appendEditStatement(std::string sql, std::vector<std::string> values, uint64_t integerValues = 0,
                             int64_t documentId = 0)
    {
        pendingSql.append(editStatement(std::move(sql), std::move(values), integerValues, documentId));
    }
    // Queues statements as they are (edits stay edits).
    void appendPendingStatements(std::vector<PendingStatement> statements) override;
    // The edits of runs that were kept from being written, one entry per
    // run, in the user's order; the owner takes them to write them later on
    // a connection of its own. They count as waiting until the owner
    // settles them (written, or given up with a log line). Any thread.
    std::vector<UnwrittenEdit> takeUnwrittenEdits() override;
    void settleEdits(size_t runs) override;
    // Runs kept here or taken and not yet settled.
    size_t waitingEditCount() const override;
    // A connection that replaces another on the same file takes over what
    // waits there.
    void adoptWaitingEdits(SQLConnection& previous);
    void beginPendingUnit() { pendingSql.beginUnit(); }
    void endPendingUnit() { pendingSql.endUnit(); }
    size_t pendingStatementCount() const { return pendingSql.size(); }
    // Queues the delete of the row with that id, bound as an integer; an id
    // that is not a decimal integer is logged and queues nothing (false). The
    // table is a name of the program's own. edit: the user's
    // (appendEditStatement).
    bool appendDeleteById(const std::string& table, const std::string& id, bool edit = false);
    // appendDeleteById on LIBRARY; the library's grooves go with it when the
    // pending statements run.
    void deleteLibraryById(const std::string& id) { appendDeleteById("LIBRARY", id); }
    // Queues the update of one column of the row whose key column equals the
    // id (bound as an integer; an id that is no decimal integer is logged and
    // queues nothing). Table and column names are the program's own (plain
    // identifiers, else refused). edit: the change is the user's (kept when a
    // lock refuses its run).
    void buildUpdateStatement(std::string table, std::string column, std::string value, std::string keyColumn,
                              std::string keyValue, bool edit = false) override;
    // Queues an insert into LIBRARY_PARENTS with both values bound.
    void appendLibraryParent(const std::string& libraryId, const std::string& parentKey);
    // Rolls back what an unfinished merge wrote and detaches B.
    void abortMerge();
    // Bound on the time of one merge's check and of its statements.
    double mergeTimeLimitSeconds = 600.0;
    // The last merge failed only because another thread interrupted this
    // connection (a query of the editor being cancelled): it judged nothing
    // of the file, and may run again.
    bool lastMergeInterrupted() const { return lastMergeInterrupted_; }

    // Units of the last run that failed and were rolled back on their own.
    int lastFailedUnitCount() const { return failedUnits.load(std::memory_order_acquire); }

    // Prepared queries that run together in one savepoint.
    void queueQuery(std::unique_ptr<SQLQuery> query);
    size_t queuedQueryCount() const { return queryQueue.size(); }
    // Runs the queue until the first failure; a failure rolls back what ran
    // and releases the savepoint. Every queued query is deleted.
    int executeQueue();
    // One query inside a batch; rows to resultRows through the listener.
    int runQuery(SQLQuery* query);
    int executeQuery(SQLQuery* query, std::vector<ResultRow>* rows);
    bool executeQueryAsync(SQLQuery* query, std::vector<ResultRow>* rows);
    // Drops IX_SORTINDEX0 .. IX_SORTINDEX29 in savepoint "SAVE_SORT_INDEX";
    // answers the release's result.
    int dropSortIndexes();
    // Creates the sort indexes that do not exist yet (numbers 0 to 29 without
    // 12 and the redundant ones) in savepoint "CREATE_SORT_INDEX"; a failure
    // is logged. Answers the release's result.
    int createSortIndexes();
    // Sort indexes that earlier versions made and that only repeat a key of
    // their table: PATHS(Path) and MIDIENTITY(FilenameID) lead a unique key,
    // KITCOUNT(EntID) is its primary key, REL_ENT_KITS(EntID) and
    // REL_ENT_TAGS(EntID) lead theirs. Opening a groove database for writing
    // drops them; a database that has them still works with every version.
    static constexpr int kRedundantSortIndexes[] = {10, 13, 15, 26, 28};

    sqlite3* handle() const override { return db.load(std::memory_order_acquire); }
    const std::string& filePath() const override { return path; }
    std::string lastError() const override;
    void setLastError(const std::string& text);

    // Members the groove database's operations set before a run and read after.
    int sortColumn = -1;        // -1: none
    int sortDescending = 1;     // 0 ascending
    SQLConnectionCallbackListener* listener;
    SQLConnectionCallbackListener* nextListener = nullptr;   // the next execution only
    std::vector<MidiLibraryInfo> libraries;
    std::vector<ResultRow> resultRows;
    std::atomic<bool> backgroundRunning {false};
    int rowLimit = 0;           // 0: none
    int rowOffset = 0;
    std::atomic<int> insertedEntities {0};
    // Groove rows written through this connection, and the count at which
    // the writer expects to be done (-1: none); kept by the change listener.
    std::atomic<int64_t> changeCounter {0};
    std::atomic<int64_t> expectedChangeCount {-1};
    std::atomic<bool> executing {false};
    std::atomic<bool> resultsReady {false};
    std::atomic<bool> idle {true};
    std::atomic<bool> logErrors {true};
    std::atomic<bool> abortRequested {false};   // long operations stop between rows
    bool collectColumnNames = false;

protected:
    // The collation "naturalSortOrder" and the aggregate "wdistinct" on a
    // new handle; every kind of connection calls it once it has one.
    void registerOwnFunctions(sqlite3* h);
    // The outcome of running a list of pending statements.
    struct RunOutcome
    {
        int code = 0;               // first failure; 0 when everything ran
        bool wholeRunFailed = false;   // a failure outside a unit (or an interruption)
        int failedUnits = 0;
    };

    // Runs the statements in order with rows going to target. With unit
    // savepoints each unit is rolled back on its own when it fails and the
    // run goes on; any other failure ends the run. Failures are logged when
    // logFailures and logErrors allow it.
    RunOutcome runStatements(std::vector<PendingStatement>& statements, SQLConnectionCallbackListener* target,
                             bool unitSavepoints, bool logFailures);
    // One attempt of a pending run inside its savepoint: committed, or
    // rolled back whole when it failed outside a unit.
    RunOutcome runOnce(std::vector<PendingStatement>& statements);
    // The run, tried again while a lock refuses it and the thread's wait
    // lasts; the edits of a run still refused are kept.
    RunOutcome runKeepingEdits(std::vector<PendingStatement>& statements);
    // Moves the edits out of the statements into a kept run; false when
    // there were none.
    bool deferEdits(std::vector<PendingStatement>& statements);
    SQLConnectionCallbackListener* runListener() const { return nextListener != nullptr ? nextListener : listener; }
    // sqlite3_exec without rows; the message of a failure in message.
    int exec(const std::string& sql, std::string* message = nullptr);
    // One pending statement on the handle, rows to target; SQLite's code,
    // with the failure's text in message. Nothing is logged.
    int runStatement(const PendingStatement& statement, SQLConnectionCallbackListener* target, std::string& message)
    {
        return statement.bound ? runBound(statement, target, message) : runPlain(statement, target, message);
    }
    int runPlain(const PendingStatement& statement, SQLConnectionCallbackListener* target, std::string& message);
    int runBound(const PendingStatement& statement, SQLConnectionCallbackListener* target, std::string& message);
    // Creates the tables (stopping at a corrupt database, or a file that is
    // no database at the first table) and the full-text tables ent_fts and
    // rel_fts; 0, 11 or 26.
    int createSchemaTables(const std::vector<grooveschema::TableDefinition>& tables);
    // Waits for the connection's own prepared queries running on workers.
    virtual void waitForQueries();
    // Resets what describes one execution and publishes its end; `executing`
    // goes last, after which the worker no longer touches the connection.
    virtual void finishExecution();
    // The start of a batch: marks the connection executing, drops the last
    // rows and opens a transaction unless a caller has one open; its result.
    int openBatchTransaction();
    // Commits what openBatchTransaction opened (rolled back when the commit
    // fails).
    void commitBatchTransaction();
    // The running batch opened the transaction the connection is in.
    bool inOwnBatchTransaction() const { return batchOpenedTransaction_; }

    // The steps of merging a database file from outside and of writing part
    // of this database into a file of its own (DatabaseMergeSteps.h).
    std::string writeExportFile(const std::string& targetPath, const ExportPlan& plan) override;
    bool mergeRefused(const char* what, const std::string& sourcePath) override;
    bool beginMerge(const MergeRules& rules, const std::string& sourcePath, const std::string* expectedLibraryPath,
                    std::vector<MidiLibraryInfo>& sourceLibraries) override;
    // The merge's statements were stopped because its thread is asked to stop
    // (the instance closing): the source was not judged.
    bool mergeStopped() const;
    bool runMergeStatements(const std::vector<PendingStatement>& statements) override;
    bool readSource(const std::vector<PendingStatement>& statements) override;
    bool finishMerge(bool ok) override;
    void detachSource();

    // Joins and deletes the background worker. Derived classes call it in
    // their destructors: the worker calls their executePendingSql.
    void finishExecuteThread();
    // Closes the handle, falling back to a deferred close when statements are
    // still open.
    int closeHandle();

    std::atomic<sqlite3*> db {nullptr};
    // Interruptions of this connection's work under way (abortAndWait and
    // the others): a statement waiting for a lock meanwhile gives up.
    std::atomic<int> interruptionsUnderWay {0};
    PendingSql pendingSql;
    std::vector<std::unique_ptr<SQLQuery>> queryQueue;
    std::string path;
    std::atomic<int> failedUnits {0};

private:
    bool checkMetLock_ = false;
    // The merge under way: its source and rules, whether B is attached,
    // whether the savepoint is open, its first failure code and its deadline.
    std::string mergeSource_;
    const char* mergeKind_ = "Database";
    bool sourceAttached_ = false;
    bool mergeSavepointOpen_ = false;
    int mergeFailure_ = 0;
    bool lastMergeInterrupted_ = false;
    std::unique_ptr<groovedb::StatementDeadline> mergeDeadline_;
    int valueLimitBeforeMerge_ = -1;   // the handle's own bound on one value while B is attached
    std::string cacheSizeBeforeMerge_;   // the main database's PRAGMA cache_size outside merges; empty: unknown
    bool batchOpenedTransaction_ = false;

    int openReadOnlyFlow(int readOnly);
    int openWritableFlow(int kind, bool skipIntegrityCheck, bool existed);
    // Runs a pragma and answers the first column of its first row.
    std::string pragmaValue(const char* sql);
    void checkForeignKeys();
    void dropAllObjects();
    void reportReplacedStatements(size_t dropped) const;

    struct OpenSavepoint
    {
        std::string name;
        bool startedTransaction;
    };
    std::vector<OpenSavepoint> savepoints_;
    // The worker of a background run (runPendingSql).
    class ExecuteThread;
    mutable std::mutex threadLock_;   // guards executeThread
    std::atomic<bool> cancelled_ {false};
    std::unique_ptr<ExecuteThread> executeThread;
    mutable std::mutex errorLock_;
    std::string lastError_;
    bool rowLimitReached_ = false;   // collectRow stopped a statement at rowLimit
    mutable std::mutex unwrittenLock_;   // guards unwrittenEdits_
    std::vector<UnwrittenEdit> unwrittenEdits_;
    std::atomic<size_t> waitingEdits_ {0};
};
