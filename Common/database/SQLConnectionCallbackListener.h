// Receiver of result rows, of row changes and of the end of an execution.
#pragma once

#include <atomic>
#include <cstdint>

class SQLConnectionCallbackListener
{
public:
    virtual ~SQLConnectionCallbackListener() = default;

    // A row of a prepared query (SQLQuery::execute). values[i] is null for NULL
    // and BLOB columns. The arrays live only until the next row.
    virtual int onRow(int columnCount, const char* const* values, const char* const* names) = 0;
    // A row of a pending-statement run. The first argument is always null; a
    // non-zero answer aborts the statement.
    virtual int collectRow(void* unused, int columnCount, char** values, char** names) = 0;
    // SQLite's row-change notification: operation 9 delete, 18 insert, 23 update.
    virtual int onRowChanged(int operation, const char* database, const char* table, int64_t rowId) = 0;
    // Called once when a pending-statement run or a batch ends.
    virtual void onExecuteDone() {}

    // While set, neither collectRow nor onRowChanged reaches this listener.
    // Set by the thread that starts a run, cleared by the run's end (possibly
    // on a worker thread).
    std::atomic<bool> suppressCallbacks {false};
};
