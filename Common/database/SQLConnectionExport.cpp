// Writing part of a database into a file of its own: built beside the
// target in one transaction through an attached schema, checked, made
// durable and renamed over the target, so that the target is never half
// written, whatever happens to the process.
#include <sqlite3.h>

#include <unistd.h>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "database/SQLConnection.h"
#include "database/SQLiteSafety.h"

namespace {

// The first column of every row of a statement on the handle; false when it
// failed.
bool readColumn(sqlite3* db, const char* sql, std::vector<std::string>& out)
{
    // Null from the start, so the finalize below holds for every path: a failed prepare leaves it
    // null, and finalizing null does nothing.
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    // One variable carries both results. Each row sets it back to SQLITE_OK to go round again, so
    // the loop ends on SQLITE_DONE or on the error, and a failed prepare never enters it.
    while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        out.emplace_back(text != nullptr ? text : "");
        code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return code == SQLITE_DONE;
}

// The empty suffix stands for the file itself. The companions must go too: SQLite would take a
// journal or write-ahead log left behind for that of a later file with the same name.
void removeWithCompanions(const std::string& file)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    {
        const std::string name = file + suffix;
        if (fileExists(name))
            deleteFile(name);
    }
}

}  // namespace

// Answers an empty string on success, otherwise the reason as text. The first problem found is the
// one reported; later steps only clean up after it.
std::string SQLConnection::writeExportFile(const std::string& targetPath, const ExportPlan& plan)
{
    sqlite3* h = handle();
    if (h == nullptr)
        return "the database is not open";
    // With a transaction already open, releasing the savepoint below would not commit, and the
    // attached file could not be detached.
    if (!idle.load(std::memory_order_acquire) || sqlite3_get_autocommit(h) == 0)
        return "the connection is busy";

    // The process id keeps two processes exporting to one target apart: target a.db in process 412
    // gives a.db.export-412.
    const std::string temporary = targetPath + ".export-" + std::to_string(static_cast<long>(getpid()));
    removeWithCompanions(temporary);
    std::string problem = plan.createFile(temporary);
    if (!problem.empty())
    {
        removeWithCompanions(temporary);
        return "the new file cannot be created: " + problem;
    }

    // Nothing returns between here and finishExecution, so the mark is taken back on failures too.
    executing.store(true, std::memory_order_release);
    sqlite3_stmt* attach = nullptr;
    // In a file: URI a '?' or '#' in the path would begin the query or the fragment, hence the
    // encoding.
    const std::string uri = "file:" + groovedb::percentEncode(temporary);
    int code = sqlite3_prepare_v2(h, "ATTACH DATABASE ? AS B", -1, &attach, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_bind_text(attach, 1, uri.data(), static_cast<int>(uri.size()), SQLITE_TRANSIENT);
    if (code == SQLITE_OK)
        code = sqlite3_step(attach) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(h);
    if (code != SQLITE_OK)
        problem = std::string("cannot attach the new file: ") + sqlite3_errmsg(h);
    sqlite3_finalize(attach);
    // Remembered separately, because code is reused by the steps that follow.
    const bool attached = code == SQLITE_OK;

    if (problem.empty())
    {
        code = savepoint("ExportLibrary");
        if (code == SQLITE_OK)
        {
            std::string message;
            for (const PendingStatement& statement : plan.statements)
            {
                code = runStatement(statement, nullptr, message);
                if (code != SQLITE_OK)
                {
                    problem = "writing it failed (" + std::to_string(code) + "): " + message;
                    break;
                }
            }
            if (code == SQLITE_OK)
                code = release("ExportLibrary");
            else
                abandonSavepoint("ExportLibrary");
            // Reached without a problem only when the release itself failed; a failed statement
            // has left its own message.
            if (code != SQLITE_OK && problem.empty())
                problem = "its commit failed (" + std::to_string(code) + ")";
        }
        else
        {
            problem = "no transaction could be opened";
        }
    }
    if (problem.empty())
    {
        std::vector<std::string> verdict;
        std::vector<std::string> violations;
        std::vector<std::string> written;
        // A sound database answers with the single row "ok", foreign_key_check gives a row per
        // violation and so none when all hold, and the count is compared as text.
        if (!readColumn(h, "PRAGMA B.integrity_check", verdict) || verdict != std::vector<std::string> {"ok"})
            problem = "its integrity check fails";
        else if (!readColumn(h, "PRAGMA B.foreign_key_check", violations) || !violations.empty())
            problem = "its foreign keys do not hold";
        else if (!readColumn(h, plan.countSql, written) || written.size() != 1 || written[0] != plan.expectedCount)
            problem = "it holds " + (written.empty() ? std::string("?") : written[0]) + " " + plan.rowKind + ", not "
                    + plan.expectedCount;
    }
    // Done after a failure as well, and before the rename, so that this connection no longer holds
    // the file under its temporary name.
    if (attached)
    {
        std::string message;
        if (exec("DETACH DATABASE B;", &message) != SQLITE_OK && problem.empty())
            problem = "cannot detach the new file: " + message;
    }
    clearResultRows();
    finishExecution();
    // Durable before it takes the target's name; the target stays as it was
    // when that fails.
    if (problem.empty() && !finishReplacement(temporary, targetPath, true))
        problem = "it cannot be renamed over the target";
    if (!problem.empty())
        removeWithCompanions(temporary);
    return problem;
}
