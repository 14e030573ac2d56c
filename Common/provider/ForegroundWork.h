// Work of the groove database provider's own on a connection that also runs
// the browser's searches: the search's listener does not hear of it (its end
// would read as a finished search) and a finished search's cancel flag, which
// holds back rows, does not hold back the work's lookups. Both come back
// afterwards. On the thread that owns the connection.
#pragma once

#include "database/SQLConnection.h"

class ForegroundWork
{
public:
    explicit ForegroundWork(SQLConnection& connection)
        : connection_(connection), listener_(connection.nextListener), cancelled_(connection.isCancelled())
    {
        connection_.nextListener = nullptr;
        connection_.setCancelled(false);
    }
    ~ForegroundWork()
    {
        connection_.nextListener = listener_;
        connection_.setCancelled(cancelled_);
    }
    ForegroundWork(const ForegroundWork&) = delete;
    ForegroundWork& operator=(const ForegroundWork&) = delete;

private:
    SQLConnection& connection_;
    SQLConnectionCallbackListener* listener_;
    bool cancelled_;
};
