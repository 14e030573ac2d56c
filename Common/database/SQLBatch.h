// The batch a connection's work runs inside when a worker of its own does it
// (SQLTaskThread): begun before the work, ended after it.
#pragma once

class SQLBatch
{
public:
    // Begins the connection's execution around the work (an override may
    // open a transaction); SQLite's result.
    virtual int beginBatch() = 0;
    // Ends it, committing what beginBatch opened.
    virtual void endBatch() = 0;

protected:
    ~SQLBatch() = default;
};
