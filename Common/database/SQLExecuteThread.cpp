#include "database/SQLExecuteThread.h"

#include "database/SQLConnection.h"

SQLExecuteThread::SQLExecuteThread(SQLConnection& connection) : connection_(connection)
{
    setName("sql execute");
}

SQLExecuteThread::~SQLExecuteThread()
{
    stopAndJoin();
}

int SQLExecuteThread::run()
{
    connection_.executePendingSql();
    return 1;
}
