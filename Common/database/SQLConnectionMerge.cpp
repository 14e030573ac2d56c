// The merge of a database file from outside into a connection's database:
// the file is attached read-only through a URI, the attached copy is checked
// (integrity, tables, library rows), and its rows are copied in one
// savepoint, so that a failure at any statement leaves this database as it
// was.
#include <sqlite3.h>

#include "database/LibraryDatabaseCheck.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/Thread.h"
#include "database/SQLConnection.h"
#include "database/SQLErrorLog.h"
#include "database/SQLiteSafety.h"

namespace {

// The savepoint every merge runs in.
constexpr const char* kMergeSavepoint = "LibraryMerge";

// The page cache of the main database while a merge runs (KiB): replacing a
// library deletes and inserts its grooves across every index of a large
// database, which SQLite's default of 2 MB keeps reading again.
constexpr const char* kMergeCacheSize = "PRAGMA main.cache_size = -16384;";

bool isCorruption(int code)
{
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// A full disk, a file-size limit or a failed write.
bool isDiskTrouble(int code)
{
    return (code & 0xFF) == SQLITE_FULL || (code & 0xFF) == SQLITE_IOERR;
}

}  // namespace

bool SQLConnection::mergeRefused(const char* what, const std::string& sourcePath)
{
    sqlite3* h = handle();
    const char* reason = nullptr;
    if (h == nullptr)
        reason = "the database is not open";
    else if (!idle.load(std::memory_order_acquire) || backgroundRunning.load(std::memory_order_acquire))
        reason = "a background run is active";
    else if (sqlite3_get_autocommit(h) == 0)
        reason = "a transaction is open";
    else if (sourceAttached_ || mergeSavepointOpen_)
        reason = "another merge is under way";
    if (reason == nullptr)
        return false;
    logError("Cannot %s %s into %s: %s\n", what, sourcePath.c_str(), path.c_str(), reason);
    return true;
}

bool SQLConnection::beginMerge(const MergeRules& rules, const std::string& sourcePath,
                               const std::string* expectedLibraryPath, std::vector<MidiLibraryInfo>& sourceLibraries)
{
    executing.store(true, std::memory_order_release);
    mergeSource_ = sourcePath;
    mergeKind_ = rules.kind;
    mergeFailure_ = 0;
    mergeDeadline_ = std::make_unique<groovedb::StatementDeadline>(handle(), mergeTimeLimitSeconds);

    // ATTACH cannot run inside a transaction; it runs before the savepoint.
    sqlite3* h = handle();
    cacheSizeBeforeMerge_ = pragmaValue("PRAGMA main.cache_size");
    if (!cacheSizeBeforeMerge_.empty())
        exec(kMergeCacheSize);
    // No value read from B may be larger than a file from outside may hold;
    // the check has measured them, this holds should the file change.
    valueLimitBeforeMerge_ = sqlite3_limit(h, SQLITE_LIMIT_LENGTH, groovedb::kOutsideValueBytes);
    sqlite3_stmt* attach = nullptr;
    const std::string uri = groovedb::readOnlyUri(sourcePath);
    int code = sqlite3_prepare_v2(h, "ATTACH DATABASE ? AS B", -1, &attach, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_bind_text(attach, 1, uri.data(), static_cast<int>(uri.size()), SQLITE_TRANSIENT);
    if (code == SQLITE_OK)
        code = sqlite3_step(attach) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(h);
    const std::string message = sqlite3_errmsg(h);
    sqlite3_finalize(attach);
    if (code != SQLITE_OK && mergeStopped())
    {
        logError("%s %s is not merged now: the merge was stopped before it began\n", rules.kind, sourcePath.c_str());
        mergeFailure_ = code;
        finishMerge(false);
        return false;
    }
    if (code != SQLITE_OK)
    {
        logError("%s %s is not merged: it cannot be attached (%i): %s\n", rules.kind, sourcePath.c_str(), code,
                 message.c_str());
        mergeFailure_ = code;
        finishMerge(false);
        return false;
    }
    sourceAttached_ = true;

    // The checks read what is attached, under the merge's time limit: a
    // file checked at its path first could change before it is attached.
    groovedb::trustSchema(h, false);
    groovedb::LibraryDatabaseCheck check = groovedb::checkSchemaIntegrity(h, "B");
    if (check.fit)
        check = rules.inspect(h, "B", expectedLibraryPath);
    // An interrupted check says nothing about the file: a stop (the instance
    // closing) or another thread's interruption is not a failed check.
    if (mergeStopped())
    {
        check.fit = false;
        check.problem = "its check was stopped before it ended (the merge runs again at the next scan)";
        check.sqliteCode = SQLITE_INTERRUPT;
    }
    else if (mergeDeadline_->expired())
    {
        check.fit = false;
        check.problem = "its check took longer than the merge's time limit";
        check.sqliteCode = SQLITE_INTERRUPT;
    }
    groovedb::trustSchema(h, true);
    if (!check.fit)
    {
        logError("%s %s is not merged: %s\n", rules.kind, sourcePath.c_str(), check.problem.c_str());
        mergeFailure_ = check.sqliteCode;
        finishMerge(false);
        return false;
    }
    sourceLibraries = std::move(check.libraries);

    code = savepoint(kMergeSavepoint);
    if (code != SQLITE_OK)
    {
        mergeFailure_ = code;
        finishMerge(false);
        return false;
    }
    mergeSavepointOpen_ = true;
    return true;
}

bool SQLConnection::mergeStopped() const
{
    return (mergeDeadline_ && mergeDeadline_->stopped()) || Thread::currentStopRequested();
}

bool SQLConnection::readSource(const std::vector<PendingStatement>& statements)
{
    sqlite3* h = handle();
    if (!groovedb::trustSchema(h, false))
        return false;
    const bool ok = runMergeStatements(statements);
    groovedb::trustSchema(h, true);
    return ok;
}

bool SQLConnection::runMergeStatements(const std::vector<PendingStatement>& statements)
{
    for (const PendingStatement& statement : statements)
    {
        std::string message;
        const int code = runStatement(statement, this, message);
        if (code == SQLITE_OK)
            continue;
        mergeFailure_ = code;
        if (logErrors.load(std::memory_order_acquire) && isLoggedSqlError(code, statement.sql, true))
        {
            setLastError(message);
            logSqlError(code, message, statement.sql);
        }
        return false;
    }
    return true;
}

bool SQLConnection::finishMerge(bool ok)
{
    const bool timedOut = mergeDeadline_ && mergeDeadline_->expired();
    if (ok && mergeSavepointOpen_)
    {
        mergeSavepointOpen_ = false;
        const int code = release(kMergeSavepoint);
        if (code != SQLITE_OK)
        {
            // release has rolled the transaction back.
            mergeFailure_ = code;
            ok = false;
        }
    }
    else
    {
        ok = false;
    }
    if (!ok)
        abortMerge();
    lastMergeInterrupted_ = !ok && !timedOut && !mergeStopped() && (mergeFailure_ & 0xFF) == SQLITE_INTERRUPT;
    detachSource();
    mergeDeadline_.reset();
    if (valueLimitBeforeMerge_ >= 0)
    {
        sqlite3_limit(handle(), SQLITE_LIMIT_LENGTH, valueLimitBeforeMerge_);
        valueLimitBeforeMerge_ = -1;
    }
    // The smaller cache gives the merge's pages back.
    if (!cacheSizeBeforeMerge_.empty())
    {
        exec("PRAGMA main.cache_size = " + std::to_string(parseInt(cacheSizeBeforeMerge_)) + ";");
        cacheSizeBeforeMerge_.clear();
    }
    if (!ok)
    {
        // A merge that ran out of disk leaves its rolled-back frames in the
        // write-ahead log, as large as the merge got, and they would keep
        // the space the next start needs. Nothing in them is committed.
        if (isDiskTrouble(mergeFailure_))
        {
            std::string message;
            if (exec("PRAGMA main.wal_checkpoint(TRUNCATE);", &message) != SQLITE_OK)
                logError("Cannot empty the write-ahead log of %s after the failed merge: %s\n", path.c_str(),
                         message.c_str());
        }
        if (timedOut)
            logError("Merging %s took longer than %g seconds\n", mergeSource_.c_str(), mergeTimeLimitSeconds);
        if (isCorruption(mergeFailure_))
        {
            // Only a damaged database of our own asks for the integrity check
            // at the next start; a damaged file from outside is just refused.
            std::string verdict;
            sqlite3_stmt* check = nullptr;
            if (sqlite3_prepare_v2(handle(), "PRAGMA main.quick_check", -1, &check, nullptr) == SQLITE_OK)
            {
                while (sqlite3_step(check) == SQLITE_ROW)
                {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
                    verdict += text != nullptr ? text : "";
                }
            }
            sqlite3_finalize(check);
            if (verdict != "ok")
                markIntegrityCheckNeeded();
            else
                logError("%s %s is damaged\n", mergeKind_, mergeSource_.c_str());
        }
        // A stop has said so already, and the next scan merges it.
        if (!mergeStopped())
            logError("%s %s was not merged into %s; nothing of it was kept\n", mergeKind_, mergeSource_.c_str(),
                     path.c_str());
    }
    mergeSource_.clear();
    finishExecution();
    return ok;
}

void SQLConnection::abortMerge()
{
    if (mergeSavepointOpen_)
    {
        mergeSavepointOpen_ = false;
        // The deadline would stop the rollback too.
        mergeDeadline_.reset();
        if (!abandonSavepoint(kMergeSavepoint))
            logError("The merge into %s could not be rolled back\n", path.c_str());
    }
    detachSource();
}

void SQLConnection::detachSource()
{
    if (!sourceAttached_)
        return;
    std::string message;
    const int code = exec("DETACH DATABASE B;", &message);
    if (code != SQLITE_OK)
        logError("Cannot detach the merged database from %s (%i): %s\n", path.c_str(), code, message.c_str());
    else
        sourceAttached_ = false;
}
