// A worker that runs one piece of database work of a connection inside a
// batch (beginBatch, the work, endBatch): a background search, or one
// execution of a prepared query (SQLQuery::executeAsync).
#pragma once

#include <functional>

#include "foundation/Thread.h"

class SQLConnection;

class SQLTaskThread : public Thread
{
public:
    // name: the thread's name in debuggers and process listings.
    SQLTaskThread(SQLConnection& connection, const char* name, std::function<void()> work);
    ~SQLTaskThread() override;

protected:
    int run() override;

private:
    SQLConnection& connection_;
    std::function<void()> work_;
};
