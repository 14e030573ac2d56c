// The batch a connection's work runs inside when a worker of its own does it
// (SQLTaskThread): begun before the work, ended after it.
#pragma once

class SQLBatch
{
public:
    // Marks the connection executing and opens a transaction unless one is
    // open already; SQLite's result.
    virtual int beginBatch() = 0;
    // Commits what beginBatch opened and ends the execution.
    virtual void endBatch() = 0;

protected:
    ~SQLBatch() = default;
};
