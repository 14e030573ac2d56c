#include "database/SQLExecuteThread.h"

#include "database/SQLConnection.h"
#include "database/SQLiteLockWait.h"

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
    // Nobody waits on a background run; a stop or an abort ends its wait.
    groovedb::LockWaitScope wait(groovedb::kWorkerLockWaitMs);
    connection_.executePendingSql();
    return 1;
}
