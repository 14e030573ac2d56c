/*
 * Holds the work until the thread runs; the destructor joins first, so run() never uses work_
 * after its destruction.
 */
#include "database/SQLTaskThread.h"

#include "database/SQLBatch.h"

SQLTaskThread::SQLTaskThread(SQLBatch& connection, const char* name, std::function<void()> work)
    : connection_(connection), work_(std::move(work))
{
    setName(name);
}

SQLTaskThread::~SQLTaskThread()
{
    stopAndJoin();
}

int SQLTaskThread::run()
{
    connection_.beginBatch();
    work_();
    connection_.endBatch();
    return 1;
}
