// A worker that runs one piece of database work of a connection inside a
// batch (beginBatch, the work, endBatch): a background search, or one
// execution of a prepared query (SQLQuery::executeAsync).
#pragma once

#include <functional>

#include "foundation/Thread.h"

class SQLBatch;

class SQLTaskThread : public Thread
{
public:
    // name: the thread's name in debuggers and process listings.
    SQLTaskThread(SQLBatch& connection, const char* name, std::function<void()> work);
    ~SQLTaskThread() override;

protected:
    int run() override;

private:
    SQLBatch& connection_;
    std::function<void()> work_;
};
