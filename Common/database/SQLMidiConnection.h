// The connection of every groove database file (the user database, the online
// catalogue database and each library's database): pending runs inside one
// transaction, batches for background queries, an abort that waits for the
// running work, and a second connection on the same file with the same state.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "GrooveDatabaseRecords.h"
#include "MidiEntityInfo.h"
#include "SQLConnection.h"

class SQLMidiConnectionHelper;
class SQLQuery;

class SQLMidiConnection : public SQLConnection
{
public:
    // services (the editor's) is not owned and may be null.
    SQLMidiConnection(std::string path, SQLMidiConnectionHelper* services);
    // Waits for running work like abortAndWait; closes a handle left open.
    ~SQLMidiConnection() override;

    // abortAndWait, the cached and queued queries deleted, then the handle closed.
    int close() override;
    // A new connection on the same file, opened with (0, kind, true), with this
    // connection's state; null (with a log line) when it cannot be opened.
    std::unique_ptr<SQLConnection> clone(int kind) override;
    std::unique_ptr<SQLMidiConnection> cloneConnection(int kind);
    void copyStateFrom(const SQLMidiConnection& source);

    // Runs the pending statements in one transaction. A failure outside a unit
    // rolls the whole run back; a failing unit is rolled back alone and
    // counted (lastFailedUnitCount). Answers the first failure's code.
    int executePendingSql() override;
    // "BEGIN TRANSACTION;" unless one is open already; its result.
    int beginBatch() override;
    // Commits what beginBatch opened (rolled back when the commit fails), then
    // ends the execution.
    void endBatch() override;
    // Interrupts the running statement and waits, polling every 10 ms, until
    // the running batch or run has ended; then drops the queued statements.
    int abortAndWait() override;

    int createSchema() override;
    int insertDefaultRows() override;
    int createTriggers() override;

    SQLMidiConnectionHelper* helper() const { return services; }

    // State copied into clones.
    MidiEntityInfo defaultGroove;
    std::string anyGenreId;
    std::string beatTagId;
    std::string fillTagId;
    std::string endingTagId;
    std::string straightTagId;
    std::string swingTagId;
    std::string halfTimeTagId;
    std::string normalTimeTagId;
    std::string doubleTimeTagId;
    std::string softHitsTagId;
    std::string mediumHitsTagId;
    std::string hardHitsTagId;
    std::string shuffleTagId;
    std::array<std::string, 12> timeSigIdByName;    // "2/4" … "12/8"
    std::array<std::string, 8> resolutionIdByName;  // "1/4" … "1/32 Triplet"
    std::vector<KitPieceInfo> kitPieceCache;
    FilterIdSets allFilterIds;

    // Long-lived prepared queries, deleted by close.
    std::unique_ptr<SQLQuery> searchQuery;
    std::unique_ptr<SQLQuery> entityIdByFileQuery;
    std::unique_ptr<SQLQuery> tagIdsByFileQuery;

    std::atomic<bool> abortRequested {false};   // long operations stop between grooves
    std::atomic<int> addedGrooveCount {0};
    bool searchQueryStale = false;

protected:
    // Resets what describes one execution and publishes its end; `executing`
    // goes last, after which the worker no longer touches the connection.
    void finishExecution();
    void deleteCachedQueries();

private:
    int runForeground(const std::string& sql);

    SQLMidiConnectionHelper* services;
    bool batchOpenedTransaction_ = false;
};
