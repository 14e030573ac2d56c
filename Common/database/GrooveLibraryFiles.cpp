/*
 * Merges and the export are sequences of SQL statements handed to DatabaseMergeSteps. A merge
 * first asks mergeRefused, then beginMerge checks and attaches the source, and from there on the
 * outcome of the statements goes to finishMerge, whether they succeeded or not. The three merges
 * differ in the statements they queue and in what they remove beforehand. The export runs the
 * other way: it counts the library's grooves here, then lets writeExportFile fill a new file and
 * compare its count with that number.
 */
#include "database/GrooveLibraryFiles.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

#include "database/DatabaseMergeSteps.h"
#include "database/ForegroundRows.h"
#include "database/GrooveDatabaseRecords.h"
#include "database/GrooveRows.h"
#include "database/GrooveSearchData.h"
#include "database/LibraryDatabaseCheck.h"
#include "database/LibraryDisplayNames.h"
#include "database/LibraryExportSql.h"
#include "database/LibraryMergeSql.h"
#include "database/LibraryRowsSql.h"
#include "database/MidiLibraryInfo.h"
#include "database/PendingSql.h"
#include "foundation/Log.h"
#include "database/SQLiteSafety.h"

namespace {

// The rules of a groove database from outside.
const DatabaseMergeSteps::MergeRules kGrooveRules {"Groove database", groovedb::inspectGrooveSchema};

}  // namespace

// Everything but createExportFile is kept by reference, so the referred objects must outlive this
// one. A change of handle, idle flag or path by their owner is seen at the next call.
GrooveLibraryFiles::GrooveLibraryFiles(DatabaseMergeSteps& steps, ForegroundRows& runs, const std::atomic<sqlite3*>& db,
                                       const std::atomic<bool>& idle, const std::string& path,
                                       LibraryDisplayNames& displayNames, CreateFile createExportFile)
    : steps_(steps),
      runs_(runs),
      db_(db),
      idle_(idle),
      path_(path),
      displayNames_(displayNames),
      createExportFile_(std::move(createExportFile))
{
}

bool GrooveLibraryFiles::mergeLibraryDatabase(const char* sourcePath)
{
    const std::string source = sourcePath != nullptr ? sourcePath : "";
    if (steps_.mergeRefused("merge", source))
        return false;
    std::vector<MidiLibraryInfo> sourceLibraries;
    // When beginMerge fails, finishMerge is not called; once it has returned true, the function
    // must end through finishMerge, even after a failed statement.
    if (!steps_.beginMerge(kGrooveRules, source, nullptr, sourceLibraries))
        return false;
    logFoldersLeftBehind(source);
    std::vector<PendingStatement> statements;
    for (const std::string& sql : groovedb::wholeMergeStatements())
        statements.push_back(plainStatement(sql));
    return steps_.finishMerge(steps_.readSource(statements));
}

// Unlike the whole-file merge, each statement here is bound to libraryPath, so one library is
// selected from a source that may hold several.
bool GrooveLibraryFiles::copyLibraryFrom(const std::string& libraryPath, const std::string& sourcePath)
{
    if (steps_.mergeRefused("copy a library of", sourcePath))
        return false;
    // An exact text comparison with this connection's own path, made before anything is attached.
    if (sourcePath == path_)
    {
        logError("Cannot copy library %s of %s into the same database\n", libraryPath.c_str(), path_.c_str());
        return false;
    }
    std::vector<MidiLibraryInfo> sourceLibraries;
    if (!steps_.beginMerge(kGrooveRules, sourcePath, nullptr, sourceLibraries))
        return false;
    std::vector<PendingStatement> statements;
    for (const std::string& sql : groovedb::libraryCopyStatements())
        statements.push_back(boundStatement(sql, {libraryPath}));
    return steps_.finishMerge(steps_.readSource(statements));
}

// Only reports: a failed query leaves the count at 0, logs nothing and does not stop the merge.
// The query depends on the attached source, so it must run between beginMerge and finishMerge.
void GrooveLibraryFiles::logFoldersLeftBehind(const std::string& databasePath)
{
    // Folders that name places anywhere on the disk stay behind with their
    // grooves; the user learns why those grooves are missing.
    sqlite3* h = db_.load(std::memory_order_acquire);
    if (!groovedb::trustSchema(h, false))
        return;
    sqlite3_stmt* count = nullptr;
    long long left = 0;
    if (sqlite3_prepare_v2(h, groovedb::foldersLeftBehindQuery().c_str(), -1, &count, nullptr) == SQLITE_OK
        && sqlite3_step(count) == SQLITE_ROW)
        left = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    // Restores the setting that was switched off for the count, so the merge statements that
    // follow run with it on again.
    groovedb::trustSchema(h, true);
    if (left > 0)
        logError("Library database %s: %lld folder(s) name places outside the MIDI folders; they and their grooves "
                 "are left behind\n",
                 databasePath.c_str(), left);
}

bool GrooveLibraryFiles::replaceLibraryFromDatabase(const std::string& databasePath, const std::string& libraryPath,
                                                    bool updateSearchData)
{
    if (steps_.mergeRefused("merge", databasePath))
        return false;
    if (libraryPath.empty())
    {
        logError("Cannot merge %s: no library path given\n", databasePath.c_str());
        return false;
    }
    std::vector<MidiLibraryInfo> sourceLibraries;
    if (!steps_.beginMerge(kGrooveRules, databasePath, &libraryPath, sourceLibraries))
        return false;
    logFoldersLeftBehind(databasePath);

    // The old copy goes with its grooves (the cascades and the delete
    // trigger take their rows and documents along).
    std::vector<PendingStatement> merge;
    for (const std::string& sql : groovedb::wholeMergeStatements())
        merge.push_back(plainStatement(sql));
    std::vector<PendingStatement> removal;
    // The removal of the search documents is queued ahead of the DELETE, while the library's row
    // and grooves are still there.
    if (updateSearchData)
        removal.push_back(GrooveSearchData::libraryDistinctDocumentsRemoval(libraryPath));
    removal.push_back(boundStatement("DELETE FROM main.LIBRARY where Path=?;", {libraryPath}));
    // The order matters: the old copy goes first, the source rows come in, then the library row
    // gets its version and display name, and search data is built last from the rows now present.
    // The first failure skips the rest, and finishMerge still receives false. front() needs at
    // least one row in sourceLibraries, so it must not be reached before beginMerge has succeeded.
    const bool ok = steps_.runMergeStatements(removal) && steps_.readSource(merge)
                    && steps_.runMergeStatements(groovedb::libraryUpsertStatements(
                        libraryPath, sourceLibraries.front().version, displayNames_.displayName(libraryPath, false)))
                    && (!updateSearchData
                        || steps_.runMergeStatements(GrooveSearchData::librarySearchDataStatements(libraryPath)));
    return steps_.finishMerge(ok);
}

LibraryExportResult GrooveLibraryFiles::exportLibraryDatabase(const std::string& targetPath,
                                                              const std::string& libraryPath)
{
    LibraryExportResult result;
    // Records the problem in result, logs it and returns a copy, so each failing check can end the
    // function in one statement.
    auto fail = [&](std::string problem) {
        result.problem = std::move(problem);
        logError("Library '%s' was not exported to %s: %s\n", libraryPath.c_str(), targetPath.c_str(),
                 result.problem.c_str());
        return result;
    };
    if (db_.load(std::memory_order_acquire) == nullptr)
        return fail("the database is not open");
    if (!idle_.load(std::memory_order_acquire))
        return fail("the connection is busy");
    // The left join with group by tells an empty library from an unknown path: a library without
    // grooves yields one row with 0, because count skips the null ID, while an unknown path yields
    // no row and so an empty string.
    const std::string count = groovedb::firstValue(
        runs_.foregroundRows("select count(MIDIENTITY.ID) from LIBRARY left join MIDIENTITY on(MIDIENTITY.LibraryID ="
                             " LIBRARY.ID) where LIBRARY.Path = ? group by LIBRARY.ID",
                             {libraryPath}, 0));
    if (count.empty())
        return fail("no library has that path");

    // The grooves counted above become the expected count for the written file: with 120 grooves
    // in the library, the query on B must also give 120.
    DatabaseMergeSteps::ExportPlan plan;
    plan.createFile = createExportFile_;
    plan.statements = groovedb::libraryExportStatements(libraryPath);
    plan.countSql = "select count(*) from B.MIDIENTITY";
    plan.expectedCount = count;
    plan.rowKind = "grooves";
    const std::string problem = steps_.writeExportFile(targetPath, plan);
    if (!problem.empty())
        return fail(problem);
    result.ok = true;
    result.grooves = std::stoi(count);
    return result;
}
