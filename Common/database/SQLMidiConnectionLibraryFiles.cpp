// Groove database files of one library and this database: merging one from
// outside into this one (the whole file, a library's database; one library
// of another groove database; the replacement of an installed library's
// copy), and writing one library of this database into a file of its own in
// the form the merge reads. A file from outside is checked before it is
// attached, attached read-only through a URI, and its rows are copied in one
// savepoint, so that a failure at any statement leaves this database as it
// was.
#include <sqlite3.h>

#include "database/GrooveRows.h"
#include "database/GrooveSearchData.h"
#include "database/LibraryDatabaseCheck.h"
#include "database/LibraryExportSql.h"
#include "database/LibraryMergeSql.h"
#include "database/LibraryRowsSql.h"
#include "foundation/Log.h"
#include "database/SQLErrorLog.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLiteSafety.h"

namespace {

// The rules of a groove database from outside.
const SQLConnection::MergeRules kGrooveRules {"Groove database", groovedb::inspectGrooveSchema};

}  // namespace

bool SQLMidiConnection::mergeLibraryDatabase(const char* sourcePath)
{
    const std::string source = sourcePath != nullptr ? sourcePath : "";
    if (mergeRefused("merge", source))
        return false;
    std::vector<MidiLibraryInfo> sourceLibraries;
    if (!beginMerge(kGrooveRules, source, nullptr, sourceLibraries))
        return false;
    logFoldersLeftBehind(source);
    std::vector<PendingStatement> statements;
    for (const std::string& sql : groovedb::wholeMergeStatements())
        statements.push_back(plainStatement(sql));
    return finishMerge(readSource(statements));
}

bool SQLMidiConnection::copyLibraryFrom(std::string libraryPath, const SQLMidiConnection& source)
{
    const std::string sourcePath = source.getDatabasePath();
    if (mergeRefused("copy a library of", sourcePath))
        return false;
    if (sourcePath == path)
    {
        logError("Cannot copy library %s of %s into the same database\n", libraryPath.c_str(), path.c_str());
        return false;
    }
    std::vector<MidiLibraryInfo> sourceLibraries;
    if (!beginMerge(kGrooveRules, sourcePath, nullptr, sourceLibraries))
        return false;
    std::vector<PendingStatement> statements;
    for (const std::string& sql : groovedb::libraryCopyStatements())
        statements.push_back(boundStatement(sql, {libraryPath}));
    return finishMerge(readSource(statements));
}

void SQLMidiConnection::logFoldersLeftBehind(const std::string& databasePath)
{
    // Folders that name places anywhere on the disk stay behind with their
    // grooves; the user learns why those grooves are missing.
    sqlite3* h = handle();
    if (!groovedb::trustSchema(h, false))
        return;
    sqlite3_stmt* count = nullptr;
    long long left = 0;
    if (sqlite3_prepare_v2(h, groovedb::foldersLeftBehindQuery().c_str(), -1, &count, nullptr) == SQLITE_OK
        && sqlite3_step(count) == SQLITE_ROW)
        left = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    groovedb::trustSchema(h, true);
    if (left > 0)
        logError("Library database %s: %lld folder(s) name places outside the MIDI folders; they and their grooves "
                 "are left behind\n",
                 databasePath.c_str(), left);
}

bool SQLMidiConnection::replaceLibraryFromDatabase(const std::string& databasePath, const std::string& libraryPath,
                                                   bool updateSearchData)
{
    if (mergeRefused("merge", databasePath))
        return false;
    if (libraryPath.empty())
    {
        logError("Cannot merge %s: no library path given\n", databasePath.c_str());
        return false;
    }
    std::vector<MidiLibraryInfo> sourceLibraries;
    if (!beginMerge(kGrooveRules, databasePath, &libraryPath, sourceLibraries))
        return false;
    logFoldersLeftBehind(databasePath);

    // The old copy goes with its grooves (the cascades and the delete
    // trigger take their rows and documents along).
    std::vector<PendingStatement> merge;
    for (const std::string& sql : groovedb::wholeMergeStatements())
        merge.push_back(plainStatement(sql));
    std::vector<PendingStatement> removal;
    if (updateSearchData)
        removal.push_back(GrooveSearchData::libraryDistinctDocumentsRemoval(libraryPath));
    removal.push_back(boundStatement("DELETE FROM main.LIBRARY where Path=?;", {libraryPath}));
    const bool ok = runMergeStatements(removal) && readSource(merge)
                    && runMergeStatements(groovedb::libraryUpsertStatements(
                        libraryPath, sourceLibraries.front().version, libraryDisplayName(libraryPath, false)))
                    && (!updateSearchData
                        || runMergeStatements(GrooveSearchData::librarySearchDataStatements(libraryPath)));
    return finishMerge(ok);
}

LibraryExportResult SQLMidiConnection::exportLibraryDatabase(const std::string& targetPath,
                                                             const std::string& libraryPath)
{
    LibraryExportResult result;
    auto fail = [&](std::string problem) {
        result.problem = std::move(problem);
        logError("Library '%s' was not exported to %s: %s\n", libraryPath.c_str(), targetPath.c_str(),
                 result.problem.c_str());
        return result;
    };
    if (handle() == nullptr)
        return fail("the database is not open");
    if (!idle.load(std::memory_order_acquire))
        return fail("the connection is busy");
    const std::string count = groovedb::firstValue(rowsAfter(
        runForeground("select count(MIDIENTITY.ID) from LIBRARY left join MIDIENTITY on(MIDIENTITY.LibraryID ="
                      " LIBRARY.ID) where LIBRARY.Path = ? group by LIBRARY.ID",
                      {libraryPath})));
    if (count.empty())
        return fail("no library has that path");

    ExportPlan plan;
    SQLMidiConnectionHelper* helper = services;
    plan.createFile = [helper](const std::string& temporary) {
        SQLMidiConnection target(temporary, helper);
        if (target.open(0, 0, true) != SQLITE_OK)
            return target.lastError();
        target.setJournalModeDelete();
        target.close();
        return std::string();
    };
    plan.statements = groovedb::libraryExportStatements(libraryPath);
    plan.countSql = "select count(*) from B.MIDIENTITY";
    plan.expectedCount = count;
    plan.rowKind = "grooves";
    const std::string problem = writeExportFile(targetPath, plan);
    if (!problem.empty())
        return fail(problem);
    result.ok = true;
    result.grooves = std::stoi(count);
    return result;
}
