/*
 * Runs one query on its own thread, between the connection's beginBatch and endBatch.
 */
#include "database/SQLQueryExecuteThread.h"

#include "database/SQLConnection.h"
#include "database/SQLQuery.h"

SQLQueryExecuteThread::SQLQueryExecuteThread(SQLConnection* connection, std::vector<ResultRow>* rows,
                                             SQLConnectionCallbackListener* listener, SQLQuery* query)
    : connection_(connection), rows_(rows), listener_(listener), query_(query)
{
    setName("sql query");
}

SQLQueryExecuteThread::~SQLQueryExecuteThread()
{
    // Joins here because run() reads this class's members, which no longer exist once the base
    // destructor runs.
    stopAndJoin();
}

int SQLQueryExecuteThread::run()
{
    connection_->beginBatch();
    query_->execute(connection_, rows_, listener_);
    connection_->endBatch();
    return 1;
}
