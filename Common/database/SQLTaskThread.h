// A worker that runs one piece of database work of a connection inside a
// batch (beginBatch, the work, endBatch), as SQLQueryExecuteThread runs one
// query.
#pragma once

#include <functional>

#include "foundation/Thread.h"

class SQLConnection;

class SQLTaskThread : public Thread
{
public:
    SQLTaskThread(SQLConnection& connection, std::function<void()> work);
    ~SQLTaskThread() override;

protected:
    int run() override;

private:
    SQLConnection& connection_;
    std::function<void()> work_;
};
