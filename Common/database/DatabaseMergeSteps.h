// The steps of merging a database file from outside into a connection's
// database and of writing part of it into a file of its own, for the code
// that assembles one kind of merge or export from them. The file is
// attached read-only through a URI as schema B, the attached copy passes
// "PRAGMA quick_check" and the rules' inspection, and its rows are copied in
// one savepoint, so that a failure at any statement leaves the database as
// it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "database/PendingSql.h"

struct MidiLibraryInfo;
struct sqlite3;
namespace groovedb {
struct LibraryDatabaseCheck;
}

class DatabaseMergeSteps
{
public:
    // kind names the database in log lines ("Groove database").
    struct MergeRules
    {
        const char* kind;
        groovedb::LibraryDatabaseCheck (*inspect)(sqlite3* db, const std::string& schema,
                                                  const std::string* expectedLibraryPath);
    };
    // Writing part of the database into a file of its own (writeExportFile).
    struct ExportPlan
    {
        // Creates the empty database at the temporary path; a problem text,
        // empty on success.
        std::function<std::string(const std::string& temporary)> createFile;
        // Run in order in one transaction with the new file attached as B.
        std::vector<PendingStatement> statements;
        // One row, one column: what the file must hold afterwards...
        const char* countSql = "";
        // ...equal to this text, and what it counts, for the report.
        std::string expectedCount;
        const char* rowKind = "rows";
    };

    // False, with a log line, while the connection is closed, busy, inside a
    // transaction or merging.
    virtual bool mergeRefused(const char* what, const std::string& sourcePath) = 0;
    // Attaches the file as B, checks the attached copy and opens the merge
    // savepoint; false (everything undone, logged) when any step fails.
    virtual bool beginMerge(const MergeRules& rules, const std::string& sourcePath,
                            const std::string* expectedLibraryPath, std::vector<MidiLibraryInfo>& sourceLibraries) = 0;
    // Runs the statements in order inside the merge; false at the first failure.
    virtual bool runMergeStatements(const std::vector<PendingStatement>& statements) = 0;
    // The same for statements that read the attached file: its schema is
    // not trusted meanwhile.
    virtual bool readSource(const std::vector<PendingStatement>& statements) = 0;
    // Releases (ok) or rolls back the merge savepoint, detaches B and ends
    // the execution; true when the merge was committed.
    virtual bool finishMerge(bool ok) = 0;
    // Builds the file beside targetPath, runs the plan's statements in one
    // transaction, checks the file (integrity, foreign keys, the count),
    // makes it durable and renames it over targetPath. The problem text, empty
    // on success; targetPath is untouched unless everything succeeded.
    virtual std::string writeExportFile(const std::string& targetPath, const ExportPlan& plan) = 0;

protected:
    ~DatabaseMergeSteps() = default;
};
