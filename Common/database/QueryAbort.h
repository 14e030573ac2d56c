// The stop of a connection's work before what it searches changes: the
// running statement is interrupted and the running batch or run waited for;
// the queued statements and the buffered rows are dropped. The provider's
// steps that only stop a connection hold it without the connection's other
// work.
#pragma once

class QueryAbort
{
public:
    virtual int abortAndWait() = 0;

protected:
    ~QueryAbort() = default;
};
