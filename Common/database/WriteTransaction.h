// Statements written in one transaction that holds the file's write lock
// from its start: the transaction begun and committed, the statements queued
// and run inside it, the handle it runs on (SQLite tells there whether it
// ended the transaction itself) and the connection closed afterwards.
#pragma once

#include <vector>

#include "database/PendingSql.h"

struct sqlite3;

class WriteTransaction
{
public:
    // BEGIN IMMEDIATE, the lock waited for as the calling thread may.
    virtual int beginWriting() = 0;
    // A commit that fails rolls the transaction back. SQLite's code.
    virtual int commitWriting() = 0;
    // Queues statements as they are (edits stay edits).
    virtual void appendPendingStatements(std::vector<PendingStatement> statements) = 0;
    // Runs the queued statements; the first failure's code.
    virtual int executePendingSql() = 0;
    virtual sqlite3* handle() const = 0;
    virtual int close() = 0;

protected:
    ~WriteTransaction() = default;
};
