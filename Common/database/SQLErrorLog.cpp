/*
 * Filters failed SQL statements, writes those worth reporting to the error log and leaves a
 * registry setting that asks for an integrity check.
 */
#include "database/SQLErrorLog.h"

#include <string>

#include "foundation/Log.h"
#include "foundation/Registry.h"

namespace {

// Longest piece of a statement written to the log in one call (characters).
constexpr size_t kLogPieceLength = 4000;

}  // namespace

bool isLoggedSqlError(int code, std::string_view sql, bool logOutOfMemory)
{
    if (code == 5 || code == 6 || code == 9 || code == 19 || (code == 7 && !logOutOfMemory))
        return false;
    for (std::string_view quiet : {"drop index", "create index", "drop table"})
    {
        if (sql.find(quiet) != std::string_view::npos)
            return false;
    }
    return true;
}

void logSqlError(int code, std::string_view message, std::string_view sql)
{
    // A string_view need not end in a null character, which %s relies on, so the text is copied
    // first.
    const std::string text(message);
    logError("SQL_ERROR (%i): %s\n", code, text.c_str());
    if (sql.size() < kLogPieceLength)
    {
        const std::string whole(sql);
        logError("In query: %s\n", whole.c_str());
        return;
    }
    logError("In query: \n");
    // A statement of 9000 characters is written as pieces of 4000, 4000 and 1000; substr shortens
    // the last one by itself.
    for (size_t at = 0; at < sql.size(); at += kLogPieceLength)
    {
        const std::string piece(sql.substr(at, kLogPieceLength));
        // Passed as an argument, so a percent sign in the SQL is not read as a format.
        logError("%s", piece.c_str());
    }
    logError("\n");
}

void markIntegrityCheckNeeded()
{
    if (!registryWrite(1, "IntegrityCheck", "1"))
        logError("Could not write the setting IntegrityCheck\n");
}
