// The worker of one background run of a connection's pending statements.
#pragma once

#include "foundation/Thread.h"

class SQLConnection;

class SQLExecuteThread : public Thread
{
public:
    explicit SQLExecuteThread(SQLConnection& connection);
    ~SQLExecuteThread() override;

protected:
    // Runs the connection's executePendingSql and answers 1. The stop request
    // is not looked at: a join waits until the run ends (interrupt the
    // connection to end it sooner).
    int run() override;

private:
    SQLConnection& connection_;
};
