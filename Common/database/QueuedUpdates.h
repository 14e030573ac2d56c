// The row updates a connection queues among its pending statements and the
// run that writes them: what the tag editor needs of a database to rename
// tags and groups and to report a run that failed or was kept back.
#pragma once

#include <string>

class QueuedUpdates
{
public:
    // Result of a run whose user edits another program's lock kept back
    // (SQLite's SQLITE_BUSY): they stay queued and are written by a later run
    // or the provider's retries once the file is free.
    static constexpr int kEditsKept = 5;

    // Queues the update of one column of the row whose key column equals the
    // id (SQLConnection.h says how names and ids are checked).
    virtual void buildUpdateStatement(std::string table, std::string column, std::string value,
                                      std::string keyColumn, std::string keyValue, bool edit = false) = 0;
    // Runs the pending statements in the foreground or on a worker of the
    // connection's own; 0 on success.
    virtual int runPendingSql(bool inBackground) = 0;
    // The text of the last failure.
    virtual std::string lastError() const = 0;

protected:
    ~QueuedUpdates() = default;
};
