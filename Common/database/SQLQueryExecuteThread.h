// The worker of SQLQuery::executeAsync: one execution inside a batch.
#pragma once

#include <vector>

#include "database/ResultRow.h"
#include "foundation/Thread.h"

class SQLConnection;
class SQLConnectionCallbackListener;
class SQLQuery;

class SQLQueryExecuteThread : public Thread
{
public:
    SQLQueryExecuteThread(SQLConnection* connection, std::vector<ResultRow>* rows,
                          SQLConnectionCallbackListener* listener, SQLQuery* query);
    ~SQLQueryExecuteThread() override;

protected:
    // beginBatch, SQLQuery::execute, endBatch; answers 1.
    int run() override;

private:
    // None of these four pointers is deleted here, so what they point at must outlive the run. For
    // query_ the owning SQLQuery sees to that: its destructor waits for the worker.
    SQLConnection* connection_;
    std::vector<ResultRow>* rows_;
    SQLConnectionCallbackListener* listener_;
    SQLQuery* query_;
};
