// The derived search data of a groove database: the full-text documents in
// ent_fts, their distinct texts in rel_fts, the value ranges and the kit
// counts, rebuilt in full or for some grooves, each time in one pending run
// of the connection, and the statements that bring them up to date for one
// library's grooves inside a merge.
#pragma once

#include <string>
#include <vector>

#include "database/FullTextRefresh.h"
#include "database/PendingSql.h"

class SQLConnection;

class GrooveSearchData
{
public:
    explicit GrooveSearchData(SQLConnection& connection) : connection_(connection) {}

    // Empties and refills ent_fts, rel_fts, RANGES and KITCOUNT in one
    // pending run: readers keep the old data until it commits, and a failure
    // leaves it as it was. Answers the run's result (kRefusedBusy while a
    // background run is active, nothing run).
    int rebuild();
    // Writes the documents of the named grooves again (a groove that no longer
    // exists loses its document) and recomputes RANGES, KITCOUNT and rel_fts,
    // all in one pending run. Answers the run's result.
    int refresh(FullTextRefresh changes);

    // The search data of the library with that path around the replacement
    // of its grooves: before, its distinct documents leave rel_fts (each
    // names its library, which no other library's documents do); after, the
    // documents, distinct documents and kit counts of its new grooves, and
    // the value ranges again. The deleted grooves' documents and kit counts
    // go with them.
    static PendingStatement libraryDistinctDocumentsRemoval(const std::string& libraryPath);
    static std::vector<PendingStatement> librarySearchDataStatements(const std::string& libraryPath);

private:
    // Runs the pending statements in the foreground with the row-change
    // callbacks held back (at once given back when the run was refused).
    int runQuietly();

    SQLConnection& connection_;
};
